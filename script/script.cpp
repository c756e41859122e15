// Loading a script onto its machine, its owner, and the calls into it with their fault
// reports; deferred destruction of a script that is still in use.
#include "script/script.h"

#include <cassert>
#include <cstring>
#include <string>
#include <unordered_set>

#include <wx/stream.h>

#include "core/app_core.h"
#include "core/data_files.h"
#include "core/data_names.h"
#include "core/fault.h"
#include "core/latin1_text.h"
#include "core/termination.h"
#include "script/debug_trace.h"
#include "script/native_table.h"
#include "script/script_event.h"

namespace {

constexpr uint16_t kAmxMagic = 0xF1E0;
// The host reads the file header first: size, magic and stp are all it needs of it.
constexpr size_t kHeaderBytes = 56;
constexpr size_t kReadChunk = 64 * 1024;

std::unordered_set<const NbScript*>& LiveScripts()
{
    static auto* live = new std::unordered_set<const NbScript*>; // outlives every script
    return *live;
}

uint32_t ReadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return *amx_Align32(&v);
}

uint16_t ReadU16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return *amx_Align16(&v);
}

// Reads up to `count` bytes; fewer when the stream ends first.
void ReadAvailable(wxInputStream& stream, std::vector<uint8_t>& into, size_t count)
{
    while (count > 0 && stream.CanRead()) {
        const size_t chunk = std::min(count, kReadChunk);
        const size_t at = into.size();
        into.resize(at + chunk);
        stream.Read(into.data() + at, chunk);
        const size_t got = stream.LastRead();
        into.resize(at + got);
        if (got == 0)
            break;
        count -= got;
    }
}

void ReportLoadProblem(const std::string& fileName, const std::string& why)
{
    if (HasAppCore() && !fileName.empty())
        GetAppCore().ReportLoadProblem("script", NormaliseDataName(fileName), why);
}

// The machine's look into a run that goes on: a run still going a while after the program
// was asked to end is stopped; now and then the probe looks for a close of the window,
// which the toolkit cannot deliver while a script holds the thread. The while is for the
// handlers that every close runs (level stop, deletions): they finish their work as on
// any close, and only a run that would hold the close for good is cut.
int PollForTermination()
{
    constexpr unsigned ProbeEvery = 16;
    constexpr int64_t RunsMayFinishMs = 1000;
    static unsigned polls = 0;
    if (!NbTerminationRequested() && ++polls % ProbeEvery == 0)
        NbCheckTermination();
    if (NbTerminationRequested() && NbTerminationRequestAgeMs() >= RunsMayFinishMs)
        return AMX_ERR_INTERRUPT;
    return AMX_ERR_NONE;
}

void Show(const std::string& text)
{
    if (HasAppCore())
        GetAppCore().ShowMessage(NbFromLatin1(text), "Message", wxOK | wxCENTRE);
}

} // namespace

NbScript::NbScript()
{
    amx_SetPoll(PollForTermination);
    LiveScripts().insert(this);
    amx_SetUserData(&Amx, NbScriptUserDataScript, this);
    amx_SetUserData(&Amx, NbScriptUserDataOwner, nullptr);
}

NbScript::~NbScript()
{
    // A script on the stack cannot be deferred: it must not go while in use.
    assert(UseDepth == 0 && "script destroyed while in use");
    Loaded = false;
    Detach();
    LiveScripts().erase(this);
}

void NbScript::operator delete(NbScript* script, std::destroying_delete_t)
{
    if (script->UseDepth > 0) {
        script->Detach();
        script->FreeWhenUnused = true;
        return;
    }
    script->~NbScript();
    ::operator delete(script);
}

NbScriptUse::NbScriptUse(NbScript& script)
    : Script(script)
{
    ++Script.UseDepth;
}

NbScriptUse::~NbScriptUse()
{
    if (--Script.UseDepth == 0 && Script.FreeWhenUnused) {
        NbScript* script = &Script;
        script->~NbScript();
        ::operator delete(script);
    }
}

void NbScript::Detach()
{
    // Registrations may still sit in a delivery's or the timer pass's snapshot: leave each
    // deleted, out of every set and without a script, so no walk calls into this one again.
    for (const auto& registration : Registrations) {
        registration->Deleted = true;
        registration->Stop();
        registration->SetEventKind(0);
        registration->Script = nullptr;
    }
    Registrations.clear();
    Owner = nullptr;
    amx_SetUserData(&Amx, NbScriptUserDataOwner, nullptr);
    Detached = true;
}

NbScript* NbScript::FromAmx(AMX* amx)
{
    void* data = nullptr;
    if (!amx || amx_GetUserData(amx, NbScriptUserDataScript, &data) != AMX_ERR_NONE || !data)
        return nullptr;
    auto* script = static_cast<NbScript*>(data);
    if (!LiveScripts().contains(script) || &script->Amx != amx)
        return nullptr;
    return script;
}

int NbScript::LoadScript(const std::string& fileName)
{
    LastError = AMX_ERR_NOTFOUND;
    NbDataFile file(fileName, NbDataFile::Keep);
    if (!file) {
        // A file that is there but cannot be read has been named as damaged already.
        if (file.IsMissing())
            ReportLoadProblem(fileName, "not found in the data pack or the data folder");
        return AMX_ERR_NOTFOUND;
    }
    FileName = fileName;
    LastError = LoadScriptFromStream(*file);
    if (!Loaded)
        ReportLoadProblem(fileName,
            "not a compiled script this engine can run (machine error " + std::to_string(LastError)
                + "); none of it runs");
    else if (HasUnboundNatives)
        ReportLoadProblem(fileName, "calls a native that no table binds; none of its publics run");
    return LastError;
}

int NbScript::LoadScriptFromStream(wxInputStream& stream)
{
    // Reloading replaces the machine's program: not while one of its publics runs on it.
    if (UseDepth > 0)
        return LastError = AMX_ERR_INIT;
    LastError = AMX_ERR_NONE;
    Loaded = false;
    RanMain = false;

    std::vector<uint8_t> image;
    ReadAvailable(stream, image, kHeaderBytes);
    if (image.size() < kHeaderBytes)
        return LastError = AMX_ERR_FORMAT;
    const uint32_t size = ReadU32(image.data());
    const uint16_t magic = ReadU16(image.data() + 4);
    const uint32_t stp = ReadU32(image.data() + 24);
    if (magic != kAmxMagic) {
        ImageSize = 0;
        return LastError = AMX_ERR_FORMAT;
    }
    ImageSize = static_cast<int32_t>(stp);
    // The file must hold its whole header and every byte its size field claims, and the
    // memory it asks for must hold the file.
    if (size < kHeaderBytes || size > stp)
        return LastError = AMX_ERR_FORMAT;
    ReadAvailable(stream, image, size - kHeaderBytes);
    if (image.size() != size)
        return LastError = AMX_ERR_FORMAT;
    return LoadImage(image);
}

int NbScript::LoadImage(const std::vector<uint8_t>& image)
{
    Amx = AMX {};
    Publics.clear();
    PublicNames.clear();
    amx_SetUserData(&Amx, NbScriptUserDataScript, this);
    amx_SetUserData(&Amx, NbScriptUserDataOwner, nullptr);
    amx_SetDebugHook(&Amx, ScriptDebugHook);

    LastError = amx_Init(&Amx, image.data(), image.size());
    if (LastError != AMX_ERR_NONE)
        return LastError;

    // A native that no table binds is not an error of the load: the machine refuses each
    // call of such a script with 19 instead.
    LastError = amx_Register(&Amx, amx_FloatNatives, -1);
    LastError = amx_Register(&Amx, amx_CoreNatives, -1);
    for (const AMX_NATIVE_INFO* table : GetScriptNativeTables())
        LastError = amx_Register(&Amx, table, -1);
    HasUnboundNatives = LastError == AMX_ERR_NOTFOUND;

    Loaded = true;
    WriteUserData();

    int count = 0;
    amx_NumPublics(&Amx, &count);
    PublicNames.resize(static_cast<size_t>(count));
    for (int i = count - 1; i >= 0; --i) {
        char name[AMX_NAME_MAX + 1] = {};
        if (amx_GetPublic(&Amx, i, name) == AMX_ERR_NONE) {
            PublicNames[static_cast<size_t>(i)] = name;
            Publics[name] = i;
        }
    }
    return LastError;
}

void NbScript::WriteUserData()
{
    LastError = amx_SetUserData(&Amx, NbScriptUserDataScript, this);
    LastError = amx_SetUserData(&Amx, NbScriptUserDataOwner, Owner);
}

void NbScript::SetOwner(NbScriptOwner* owner)
{
    if (Detached)
        return;
    Owner = owner;
    if (Loaded)
        WriteUserData();
}

uint32_t NbScript::GetOwnerHandle() const
{
    return Owner ? Owner->ScriptOwnerHandle() : 0;
}

int32_t NbScript::FindPublic(const std::string& name) const
{
    const auto found = Publics.find(name);
    return found == Publics.end() ? -1 : found->second;
}

cell NbScript::CallPublic(int32_t index, cell a1, cell a2, cell a3, cell a4, cell a5)
{
    if (!Loaded) {
        LastError = AMX_ERR_INIT;
        return LastResult;
    }
    cell result;
    {
        NbScriptUse use(*this);
        WriteUserData();
        LastError = AMX_ERR_NONE;
        LastResult = 0;
        const bool known = index >= 0 && static_cast<size_t>(index) < PublicNames.size();
        try {
            NbRunningScriptCode mark(known ? PublicNames[static_cast<size_t>(index)].c_str() : "");
            LastError = amx_Exec(&Amx, &LastResult, index, 5, a1, a2, a3, a4, a5);
            if (LastError == AMX_ERR_DIVIDE)
                ReportCallFault(NbFaultDivideByZero, index);
            else if (LastError == AMX_ERR_INTERRUPT)
                ReportCallFault(NbFaultTerminationRequest, index);
        } catch (const NbFault& fault) {
            ReportCallFault(fault.Code, index);
        }
        result = LastResult;
    }
    return result; // the script may be gone: its last use ended above
}

int NbScript::CallNested(int32_t index, std::initializer_list<cell> arguments)
{
    const bool known = index >= 0 && static_cast<size_t>(index) < PublicNames.size();
    if (!Loaded || Detached || !known || arguments.size() > 2)
        return AMX_ERR_INIT;
    NbScriptUse use(*this);
    NbRunningScriptCode mark(PublicNames[static_cast<size_t>(index)].c_str());
    const cell* cells = arguments.begin();
    cell result = 0;
    switch (arguments.size()) {
    case 0:
        return amx_Exec(&Amx, &result, index, 0);
    case 1:
        return amx_Exec(&Amx, &result, index, 1, cells[0]);
    default:
        return amx_Exec(&Amx, &result, index, 2, cells[0], cells[1]);
    }
}

int32_t NbScript::RunPublic(const std::string& name, int32_t argument)
{
    if (!Loaded) {
        LastError = AMX_ERR_INIT;
        return LastResult;
    }
    const cell arguments[1] = { argument };
    return RunNamedPublic(name, arguments, argument == 0 ? 0 : 1);
}

int32_t NbScript::RunPublic(const std::string& name, cell argument1, cell argument2)
{
    if (!Loaded || argument1 == 0 || argument2 == 0) {
        LastError = AMX_ERR_INIT;
        return LastResult;
    }
    const cell arguments[2] = { argument1, argument2 };
    // "main" takes no arguments.
    return RunNamedPublic(name, arguments, name.empty() ? 0 : 2);
}

int32_t NbScript::RunNamedPublic(const std::string& name, const cell* arguments, int count)
{
    int32_t result;
    {
        NbScriptUse use(*this);
        WriteUserData();
        LastError = AMX_ERR_NONE;
        const int32_t index = name.empty() ? -1 : FindPublic(name);
        if (name.empty())
            RanMain = true;
        if (name.empty() || index >= 0) {
            try {
                NbRunningScriptCode mark(
                    index < 0 ? "main" : PublicNames[static_cast<size_t>(index)].c_str());
                LastError = count == 0 ? amx_Exec(&Amx, &LastResult, index, 0)
                    : count == 1
                    ? amx_Exec(&Amx, &LastResult, index, 1, arguments[0])
                    : amx_Exec(&Amx, &LastResult, index, 2, arguments[0], arguments[1]);
                // The machine checks divisors itself where a processor would trap, and it
                // stops a run once the program is asked to end, where a signal would have
                // thrown: the player sees the fault text all the same. Other machine
                // errors are kept in the last error only.
                if (LastError == AMX_ERR_DIVIDE)
                    ReportRunFault(NbFaultDivideByZero, name);
                else if (LastError == AMX_ERR_INTERRUPT)
                    ReportRunFault(NbFaultTerminationRequest, name);
            } catch (const NbFault& fault) {
                ReportRunFault(fault.Code, name);
            }
        }
        result = LastResult;
    }
    return result;
}

void NbScript::ReportCallFault(int code, int32_t index)
{
    char publicName[256] = {};
    amx_GetPublic(&Amx, index, publicName);
    std::string text = "Fatal Script Error: ";
    switch (code) {
    case NbFaultAccessViolation:
    case NbFaultDivideByZero:
    case NbFaultTerminationRequest:
        text += std::string(NbFaultName(code)) + " at " + FileName + " :: " + std::to_string(index);
        break;
    case NbFaultIllegalInstruction:
    case NbFaultAbnormalTermination:
        text += std::string(NbFaultName(code)) + " at Call";
        break;
    default:
        text += FileName + " :: " + publicName;
        break;
    }
    Show(text);
}

void NbScript::ReportRunFault(int code, const std::string& name)
{
    // The texts differ by a blank and by how "main" is named; scripts' players have seen
    // them as they are. A run cut by a termination request is our machine's own check, and
    // names its script and public as the other faults the machine detects do.
    const std::string publicName = name.empty() ? "main" : name;
    std::string text = "Fatal Script Error: ";
    switch (code) {
    case NbFaultAccessViolation:
    case NbFaultDivideByZero:
    case NbFaultTerminationRequest:
        text += std::string(NbFaultName(code)) + " at " + FileName + " :: " + publicName;
        break;
    case NbFaultIllegalInstruction:
    case NbFaultAbnormalTermination:
        text += std::string(NbFaultName(code)) + " at  " + FileName + " :: " + name;
        break;
    default:
        text += FileName + " :: " + publicName;
        break;
    }
    Show(text);
}
