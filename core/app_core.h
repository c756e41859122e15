// The application object as the engine's lower layers see it: the engine settings, the
// data files and the one message function, without the toolkit application around it.
// NbApp derives from it; tests build one on the stack as their context.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <wx/defs.h>
#include <wx/string.h>

#include "core/data_files.h"

class wxInputStream;
class wxWindow;

class NbAppCore {
public:
    NbAppCore();
    virtual ~NbAppCore();
    NbAppCore(const NbAppCore&) = delete;
    NbAppCore& operator=(const NbAppCore&) = delete;

    // Engine settings, read from "GameEngine.cnf" at start-up; the values here are the
    // start-up defaults.
    float AppVersion = 1.0f;
    int32_t StartX = 0;
    int32_t StartY = 0;
    int32_t SizeX = 800;
    int32_t SizeY = 600;
    int32_t EditorMode = 0;
    int32_t FullScreen = 0;
    uint8_t CacheAnims = 0;
    uint8_t RenderMask = 0;
    uint8_t EntityMaskSwitch = 1;
    uint8_t TileMaskSwitch = 1;
    std::string AppTitle;
    std::string PackFileName;
    uint8_t TraceScriptDebug = 0;
    uint8_t AssertToFile = 0;
    std::string TraceLine;
    uint8_t Suspended = 0;
    uint8_t Drawing = 0;
    uint8_t FinalVersion = 0;

    // Data files. Every loader reads its files by name through OpenDataFile: the bytes come
    // from the cache, else from the data pack, else from a loose file under the working
    // directory; a name found nowhere is remembered as missing. Names are normalised
    // (NormaliseDataName) and never reach outside the game's data.
    //
    // OpenDataFile gives a new stream over the whole file, or null; the caller hands it back
    // with ReleaseDataFile (NbDataFile does both). `drop` forgets the cached bytes of the
    // name, also when the stream is null. `state`, when given, tells a missing file from
    // one that is there but cannot be read, which is named once as damaged here.
    wxInputStream* OpenDataFile(const std::string& name, NbDataFileState* state = nullptr);
    void ReleaseDataFile(wxInputStream* stream, const std::string& name, bool drop);
    // Forgets every cached file, miss and folder listing; run before a level is loaded.
    void ClearFileCache();

    // Opens the pack named by PackFileName and reads its index (a step of start-up). With no
    // name every file is loose. A pack that cannot be opened or whose index cannot be read
    // whole is reported and not used. Returns true when a pack is open.
    bool ReadPackIndex();
    // Forgets the index and closes the pack (a step of shut-down).
    void ClosePack();

    NbPackIndex PackIndex;
    std::unique_ptr<wxInputStream> PackStream;
    uint32_t PackDataBase = 0;
    NbFileCache FileCache;
    NbLooseFiles LooseFiles;

    // Reports a file that is damaged or cannot be read, as a load problem (no box: play
    // goes on without the file, and a box would hold the game and its close).
    void ReportUnreadableFile(const std::string& name);

    // One line on standard error when something the game names cannot be loaded and play
    // goes on without it (nothing else would tell the game's maker): what it is, which
    // file, and why, e.g. "nbengine: start level levels/castle.level: not found in the data
    // pack or the data folder". Each file is named once; no message box is shown.
    void ReportLoadProblem(
        const std::string& what, const std::string& file, const std::string& why);
    bool HasReportedLoadProblem(const std::string& file) const
    {
        return ReportedFiles.contains(file);
    }
    // Where those lines go instead of standard error (tests record them).
    using DiagnosticHandler = std::function<void(const std::string& line)>;
    void SetDiagnosticHandler(DiagnosticHandler handler);

    // The one message function: every modal message box of the engine goes through it.
    // Returns the toolkit's answer (wxOK, wxYES, ...). Tests install a recorder. The text
    // also goes to standard error, and once a termination request has come no box is shown
    // and the answer is wxCANCEL.
    using MessageHandler
        = std::function<int(const wxString& text, const wxString& caption, long style)>;
    int ShowMessage(
        const wxString& text, const wxString& caption = "Message", long style = wxOK | wxCENTRE);
    void SetMessageHandler(MessageHandler handler);

    // What the shell provides to the layers below it; null while there is no window.
    virtual wxWindow* CanvasWindow() const { return nullptr; }

private:
    MessageHandler Messages;
    DiagnosticHandler Diagnostics;
    std::set<std::string> ReportedFiles;
};

// ReportLoadProblem of the current application core; without one the line is written
// every time.
void NbReportLoadProblem(const std::string& what, const std::string& file, const std::string& why);

// The current application core: the NbApp of the program, or the one a test built.
NbAppCore& GetAppCore();
bool HasAppCore();
