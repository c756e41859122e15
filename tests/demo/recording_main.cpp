// nbengine_recording: the program exactly as nbengine, except that its message boxes are
// written to the standard error stream ("message box: CAPTION: TEXT", one line each) and
// answered with OK instead of being shown, so that tests can read what the program said
// without a dialog stopping it.
#include <cstdio>

#include "core/latin1_text.h"
#include "shell/app.h"

// Outside an anonymous namespace: the toolkit's app macro defines wxGetApp() for it, which
// would otherwise be an unused function of this file alone.
class NbRecordingApp : public NbApp {
public:
    NbRecordingApp()
    {
        SetMessageHandler([](const wxString& text, const wxString& caption, long) {
            std::string line = "message box: " + NbToLatin1(caption) + ": " + NbToLatin1(text);
            for (char& c : line)
                if (c == '\n')
                    c = ' ';
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
            return wxOK;
        });
    }
};

wxIMPLEMENT_APP(NbRecordingApp);
