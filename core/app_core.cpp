// The application core: settings fields, data-file access and the message function.
#include "core/app_core.h"

#include <cassert>
#include <cstdio>

#include <wx/msgdlg.h>
#include <wx/wfstream.h>

#include "core/data_names.h"
#include "core/latin1_text.h"
#include "core/termination.h"

namespace {
NbAppCore* CurrentCore = nullptr;

void WriteToStandardError(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}
} // namespace

NbAppCore::NbAppCore()
{
    assert(CurrentCore == nullptr && "one application core at a time");
    CurrentCore = this;
}

NbAppCore::~NbAppCore()
{
    if (CurrentCore == this)
        CurrentCore = nullptr;
}

NbAppCore& GetAppCore()
{
    assert(CurrentCore != nullptr);
    return *CurrentCore;
}

bool HasAppCore()
{
    return CurrentCore != nullptr;
}

int NbAppCore::ShowMessage(const wxString& text, const wxString& caption, long style)
{
    // A box is read by whoever sits at the screen; its text also goes where a terminal or a
    // log keeps it. Once the program is asked to end, a box would only hold the close.
    WriteToStandardError(NbToLatin1(text) + "\n");
    if (NbTerminationRequested())
        return wxCANCEL;
    if (Messages)
        return Messages(text, caption, style);
    return wxMessageBox(text, caption, style);
}

void NbAppCore::SetMessageHandler(MessageHandler handler)
{
    Messages = std::move(handler);
}

namespace {
std::string ProblemLine(const std::string& what, const std::string& file, const std::string& why)
{
    return "nbengine: " + what + " " + file + ": " + why + "\n";
}
} // namespace

void NbAppCore::ReportLoadProblem(
    const std::string& what, const std::string& file, const std::string& why)
{
    if (!ReportedFiles.insert(file).second)
        return;
    const std::string line = ProblemLine(what, file, why);
    if (Diagnostics)
        Diagnostics(line);
    else
        WriteToStandardError(line);
}

void NbAppCore::SetDiagnosticHandler(DiagnosticHandler handler)
{
    Diagnostics = std::move(handler);
}

void NbReportLoadProblem(const std::string& what, const std::string& file, const std::string& why)
{
    if (HasAppCore())
        GetAppCore().ReportLoadProblem(what, file, why);
    else
        WriteToStandardError(ProblemLine(what, file, why));
}

namespace {
// A new stream over a cached file, or null with what kept it from being found.
wxInputStream* StreamOver(const NbCachedFile& file, NbDataFileState& state)
{
    state = file.Found ? NbDataFileState::Found
        : file.Damaged ? NbDataFileState::Damaged
                       : NbDataFileState::Missing;
    return file.Found ? NewDataStream(file) : nullptr;
}
} // namespace

wxInputStream* NbAppCore::OpenDataFile(const std::string& name, NbDataFileState* state)
{
    NbDataFileState unasked = NbDataFileState::Missing;
    NbDataFileState& told = state != nullptr ? *state : unasked;
    told = NbDataFileState::Missing;
    // No data file has a longer name: it is neither folded nor remembered as missing.
    if (!NbFitsDataName(name))
        return nullptr;
    std::string key = NormaliseDataName(name);
    if (!IsConfinedDataName(key))
        return nullptr;
    auto cached = FileCache.find(key);
    if (cached != FileCache.end())
        return StreamOver(cached->second, told);

    NbCachedFile file;
    bool damaged = false;
    std::string named; // how a file that cannot be read is named
    auto entry = PackStream ? PackIndex.find(key) : PackIndex.end();
    if (entry != PackIndex.end()) {
        // The pack wins over a loose file of the same name, even when its entry is damaged.
        damaged = !ReadPackEntry(*PackStream, PackDataBase, entry->second, file);
        named = key + " (" + PackFileName + ")";
    } else if (std::optional<std::string> path = LooseFiles.Resolve(key)) {
        // A file that cannot be read whole is not passed off as a good one, nor as a
        // missing one.
        damaged = !ReadLooseFile(*path, file);
        named = key;
    }
    if (damaged && NbTerminationRequested()) {
        // Cut short on the way out: neither missing nor damaged, and not remembered.
        told = NbDataFileState::Cut;
        return nullptr;
    }
    if (damaged) {
        file = NbCachedFile {};
        file.Damaged = true;
        ReportUnreadableFile(named);
    }
    auto stored = FileCache.insert_or_assign(std::move(key), std::move(file)).first;
    return StreamOver(stored->second, told);
}

void NbAppCore::ReleaseDataFile(wxInputStream* stream, const std::string& name, bool drop)
{
    delete stream;
    if (drop && NbFitsDataName(name))
        FileCache.erase(NormaliseDataName(name));
}

void NbAppCore::ClearFileCache()
{
    FileCache.clear();
    LooseFiles.Forget();
}

bool NbAppCore::ReadPackIndex()
{
    ClosePack();
    if (PackFileName.empty())
        return false;
    std::FILE* handle = std::fopen(PackFileName.c_str(), "rb");
    if (handle == nullptr) {
        ReportUnreadableFile(PackFileName);
        return false;
    }
    auto stream = std::make_unique<wxFFileInputStream>(handle); // closes the handle
    NbPackIndex index;
    uint32_t dataBase = 0;
    if (!ParsePackIndex(*stream, index, dataBase)) {
        ReportUnreadableFile(PackFileName);
        return false;
    }
    if (index.empty())
        ReportLoadProblem(
            "data pack", PackFileName, "its index lists no files; every file is read loose");
    PackIndex = std::move(index);
    PackDataBase = dataBase;
    PackStream = std::move(stream);
    return true;
}

void NbAppCore::ClosePack()
{
    PackIndex.clear();
    PackStream.reset();
    PackDataBase = 0;
}

void NbAppCore::ReportUnreadableFile(const std::string& name)
{
    ReportLoadProblem("data file", name, "damaged or cannot be read");
}
