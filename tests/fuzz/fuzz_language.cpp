// Language databases from arbitrary bytes, then every marker of every text expanded.
#include <cstddef>
#include <cstdint>

#include <wx/init.h>
#include <wx/mstream.h>

#include "core/app_core.h"
#include "core/localisation.h"

// Runs once before any input; the static core lasts the whole run and answers every message with
// wxOK.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wxInitialize();
    static NbAppCore core;
    core.SetMessageHandler([](const wxString&, const wxString&, long) { return wxOK; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    wxMemoryInputStream stream(data, size);
    NbLocalisation table;
    if (!ReadLanguageTexts(stream, NbCodePage::Windows1251, table.Texts))
        return 0;
    int translated = 0;
    for (const auto& [marker, text] : table.Texts) {
        // At most 16 texts are expanded, so an input with many entries still finishes quickly.
        if (++translated > 16)
            break;
        table.TranslateMarkers(text.Text);
        // Markers come from the bytes too, so they are expanded as texts as well.
        table.TranslateMarkers(marker);
    }
    return 0;
}
