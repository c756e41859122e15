// How a native is written. Every native family (one `<family>_natives.cpp` each) writes
// its natives with NB_NATIVE, reads its arguments through the call object, and ends its
// file with its table of rows; natives/native_table.cpp installs every family's table.
//
//     NB_NATIVE(GetFlipX, 0)                  // framed; 0 is what a fault answers
//     {
//         NbEntity* entity = call.Entity(1);  // live entity or null: never an address
//         if (!entity)
//             return call.Failure;
//         return entity->FlipX;
//     }
//     NB_NATIVE_UNFRAMED(GetEntityID, 0) { ... }  // a fault ends the calling public
//
//     const AMX_NATIVE_INFO NbEntityLookupNatives[] = { NB_NATIVE_ROW(GetEntityID), ...,
//         NB_NATIVE_END };
//
// The macro defines `NbScript_<Name>`, names the frame after that function (so a fault
// text always names the function that ran), and states the failure value once: bodies
// answer `call.Failure` for their own early outs. Script handles are resolved through the
// entity registry; strings and references are written only inside script memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/amx/amx.h"
#include "script/native_frame.h"

class NbAnimateEntity;
class NbEngine;
class NbEntity;
class NbGame;
class NbInterfaceEntity;
class NbScript;

class NbNativeCall {
public:
    NbNativeCall(AMX* amx, const cell* params, cell failure);

    AMX* const Amx;
    // What the native answers when it cannot act (and after a fault, when framed).
    const cell Failure;

    // Arguments, numbered from 1 in declaration order; one the script did not pass reads 0.
    int Count() const { return Args.Count(); }
    cell Int(int index) const { return Args[index]; }
    bool Flag(int index) const { return Args[index] != 0; }
    float Float(int index) const { return Args.Float(index); }
    uint32_t Handle(int index) const { return Args.Handle(index); }
    // A string argument, one byte per character; an address the machine rejects reads "".
    std::string String(int index) const;
    // The live entity an argument names; null for 0, a stale or a forged handle. The kind
    // forms are also null for an entity of another kind: Animate takes kinds 1 and 2
    // (interface entities are animated too), Interface kind 2 only.
    NbEntity* Entity(int index) const;
    NbAnimateEntity* Animate(int index) const;
    NbInterfaceEntity* Interface(int index) const;

    // The script running the machine (null when no live script does), and its owner's
    // handle ("self": an entity's, the engine's for the level script, 0 for the pause
    // script).
    NbScript* Script() const;
    uint32_t Self() const;
    // The engine and game the natives act on; null when none exists.
    NbEngine* Engine() const;
    NbGame* Game() const;

    // Results through arguments. A string result is written unpacked and cut at the end
    // of script memory; answers the characters written. A reference that does not
    // resolve is not written (false).
    int32_t SetString(int index, std::string_view text) const;
    bool SetRef(int index, cell value) const;
    bool SetRefFloat(int index, float value) const;
    // Whether an argument names a cell the native may write.
    bool IsWritable(int index) const;

private:
    NbNativeArgs Args;
};

// Float results are bit copies, as float arguments are.
inline cell NbFloatResult(float value)
{
    return NbFloatToCell(value);
}

#define NB_NATIVE_DECLARE_(Name)                                                                   \
    cell NbScript_##Name(AMX* amx, const cell* params);                                            \
    static cell NbNativeBody_##Name(const NbNativeCall& call)

// A native with the native frame: a fault inside it is shown naming NbScript_<Name> and
// the native answers `failure`; the calling public goes on.
#define NB_NATIVE(Name, failure)                                                                   \
    NB_NATIVE_DECLARE_(Name);                                                                      \
    cell NbScript_##Name(AMX* amx, const cell* params)                                             \
    {                                                                                              \
        return NbNativeFrame("NbScript_" #Name, (failure),                                         \
            [&]() -> cell { return NbNativeBody_##Name(NbNativeCall(amx, params, (failure))); });  \
    }                                                                                              \
    static cell NbNativeBody_##Name([[maybe_unused]] const NbNativeCall& call)

// A native without a frame of its own: a fault passes to the script call in progress,
// which ends the public. `failure` is still what the body answers when it cannot act.
#define NB_NATIVE_UNFRAMED(Name, failure)                                                          \
    NB_NATIVE_DECLARE_(Name);                                                                      \
    cell NbScript_##Name(AMX* amx, const cell* params)                                             \
    {                                                                                              \
        return NbNativeBody_##Name(NbNativeCall(amx, params, (failure)));                          \
    }                                                                                              \
    static cell NbNativeBody_##Name([[maybe_unused]] const NbNativeCall& call)

// A table row binding the script name Name to NbScript_<Name>, and the row ending a table.
#define NB_NATIVE_ROW(Name)                                                                        \
    {                                                                                              \
#Name, NbScript_##Name                                                                     \
    }
#define NB_NATIVE_END                                                                              \
    {                                                                                              \
        nullptr, nullptr                                                                           \
    }
