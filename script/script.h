// A compiled script on an AMX machine of its own: loading through the data files, the
// owner ("self" for natives), the publics, calls into the script with their fault reports,
// the script's event handlers and timers, and the tables its debug information fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/amx/amx.h"
#include "script/script_owner.h"

class NbScriptEvent;
class wxInputStream;

// The user-data tags of every script's machine: the `NbScript` that runs it, and its owner.
constexpr long NbScriptUserDataScript = 1;
constexpr long NbScriptUserDataOwner = 2;

class NbScript {
public:
    NbScript();
    virtual ~NbScript();
    NbScript(const NbScript&) = delete;
    NbScript& operator=(const NbScript&) = delete;

    // Holders destroy their script with `delete`, which may happen while one of its publics
    // runs (a handler gives its own entity a new script) or while a delivery holds its
    // handlers. Such a script is detached at once (no owner, every registration deleted and
    // out of every set) and freed when its outermost call returns.
    void operator delete(NbScript* script, std::destroying_delete_t);

    // Loads the script file of that name through the data files. Returns the machine's
    // error code, also kept as the last error: 0 loaded, 19 no such file, 17 a damaged file
    // (wrong magic, header or sizes that the bytes present do not bear out), or what the
    // machine answers. A script that fails to load stays unloaded and runs nothing.
    int LoadScript(const std::string& fileName);
    // Loads from a stream positioned at the file's header.
    int LoadScriptFromStream(wxInputStream& stream);

    // The owner: an entity for an entity script, the engine for the level script, null for
    // the pause script. The owner must destroy the script before it goes.
    void SetOwner(NbScriptOwner* owner);
    NbScriptOwner* GetOwner() const { return Owner; }
    // The owner's handle (the sender of script-raised events, "self" for natives); 0 for none.
    uint32_t GetOwnerHandle() const;

    AMX* GetAmx() { return &Amx; }

    // Runs the public with that index with five argument cells (event handlers: other,
    // parameter, value1, value2, value3; timers: milliseconds, 0, 0, 0, 0). Returns its
    // result, 0 when it did not run to its end.
    cell CallPublic(int32_t index, cell a1, cell a2, cell a3, cell a4, cell a5);
    // Runs a public by name, "main" for the empty name, with no argument cell when
    // `argument` is 0 and with that one cell otherwise. A name the script does not export
    // runs nothing. Returns the last result.
    int32_t RunPublic(const std::string& name, int32_t argument = 0);
    // Runs only when both cells are non-zero (else last error 22); passes both to a named
    // public, none to "main".
    int32_t RunPublic(const std::string& name, cell argument1, cell argument2);

    // Runs the public with that index nested inside a native that this script's own
    // machine is running (the iteration natives' per-item call), with up to two argument
    // cells; the result is dropped. The script is marked in use for the call; unlike
    // CallPublic it rewrites no user data and catches no fault, so a fault ends the
    // calling native. Answers the machine's code; 22 and nothing run once the script is
    // unloaded or detached (its holder destroyed it during an earlier call), and for an
    // index that names no public.
    int CallNested(int32_t index, std::initializer_list<cell> arguments);

    bool IsLoaded() const { return Loaded; }
    // True once "main" of the loaded program has been run (a load starts afresh): a level's
    // first start runs it only for scripts whose holder did not run it already.
    bool HasRunMain() const { return RanMain; }
    int GetLastError() const { return LastError; }
    cell GetLastResult() const { return LastResult; }
    const std::string& GetFileName() const { return FileName; }
    // Bytes of memory the loaded image asked for (the header's stp); 0 after a bad magic.
    int32_t GetImageSize() const { return ImageSize; }
    // Index of the public of exactly that name, -1 when the script has none.
    int32_t FindPublic(const std::string& name) const;
    const std::map<std::string, int32_t>& GetPublics() const { return Publics; }

    // Event handlers and timers. Each returns the new registration's index in
    // GetRegistrations(), or -1 when the script has no public of that name.
    int32_t AddCommandEvent(int32_t kind, const std::string& publicName, uint32_t entityFilter,
        int32_t parameterFilter);
    int32_t StartTimer(int32_t interval, bool oneShot, const std::string& publicName);
    // Flags as deleted this script's handlers of that public registered for kind `value`
    // and its timers of that public with interval `value`.
    void RemoveEvent(int32_t value, const std::string& publicName);
    // Calls this script's own handlers of the kind that pass their filters, in
    // registration order, without target or distance test; results are ignored.
    void CallUserEvent(int32_t kind, uint32_t target, int32_t parameter, uint32_t other,
        cell value1, cell value2, cell value3);
    // In registration order; the level's start and stop walk them.
    const std::vector<std::shared_ptr<NbScriptEvent>>& GetRegistrations() const
    {
        return Registrations;
    }

    // The debug hook's work for this script (see script/debug_trace.cpp).
    int DebugTrace(AMX* amx);
    const std::map<int32_t, std::string>& GetFunctionNames() const { return FunctionNames; }
    const std::map<int32_t, std::string>& GetSourceFiles() const { return SourceFiles; }
    const std::map<int32_t, std::string>& GetLocalSymbols() const { return LocalSymbols; }
    const std::map<int32_t, std::string>& GetGlobalSymbols() const { return GlobalSymbols; }

    // The script whose machine this is, or null when `amx` belongs to no live script.
    static NbScript* FromAmx(AMX* amx);

    // True while a call into the script, or a walk over its handlers, is in progress.
    bool IsInUse() const { return UseDepth > 0; }
    // True once its holder destroyed it while it was in use; it is freed when the use ends.
    bool IsDetached() const { return Detached; }

private:
    friend class NbScriptUse;

    int LoadImage(const std::vector<uint8_t>& image);
    void WriteUserData();
    // The shared body of the RunPublic forms: up to two argument cells.
    int32_t RunNamedPublic(const std::string& name, const cell* arguments, int count);
    void Detach();
    void ReportCallFault(int code, int32_t index);
    void ReportRunFault(int code, const std::string& name);

    std::string FileName;
    bool Loaded = false;
    bool RanMain = false;
    // The last load left a native that no table binds: the machine refuses every call.
    bool HasUnboundNatives = false;
    NbScriptOwner* Owner = nullptr;
    int LastError = 0;
    int32_t ImageSize = 0;
    std::vector<std::shared_ptr<NbScriptEvent>> Registrations;
    std::map<int32_t, std::string> FunctionNames;
    std::map<int32_t, std::string> SourceFiles;
    std::map<int32_t, std::string> LocalSymbols;
    std::map<int32_t, std::string> GlobalSymbols;
    std::map<std::string, int32_t> Publics;
    // Index -> name; the running-code mark points into these while a public runs.
    std::vector<std::string> PublicNames;
    AMX Amx;
    cell LastResult = 0;

    int UseDepth = 0;
    bool Detached = false;
    bool FreeWhenUnused = false;
};

// Marks a script as in use for the life of a scope. When the script was destroyed meanwhile,
// the last mark to go frees it: nothing may touch the script after its mark has gone.
class NbScriptUse {
public:
    explicit NbScriptUse(NbScript& script);
    ~NbScriptUse();
    NbScriptUse(const NbScriptUse&) = delete;
    NbScriptUse& operator=(const NbScriptUse&) = delete;

private:
    NbScript& Script;
};
