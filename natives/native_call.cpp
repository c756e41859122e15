// The call object: arguments, the live objects behind them, and results written inside
// script memory.
#include "natives/native_call.h"

#include "engine/engine.h"
#include "script/script.h"
#include "world/animate_entity.h"
#include "world/entity.h"
#include "world/entity_registry.h"
#include "world/interface_entity.h"

// The macro fixes Failure once per native, so every early out in a body answers the same value the
// frame answers after a fault.
NbNativeCall::NbNativeCall(AMX* amx, const cell* params, cell failure)
    : Amx(amx)
    , Failure(failure)
    , Args(amx, params)
{
}

std::string NbNativeCall::String(int index) const
{
    return NbScript_GetStringParam(Amx, Args[index]);
}

NbEntity* NbNativeCall::Entity(int index) const
{
    // Each call resolves afresh, so a handle freed by an earlier script call yields null here.
    return GetEntityRegistry().Resolve(Args.Handle(index));
}

NbAnimateEntity* NbNativeCall::Animate(int index) const
{
    NbEntity* entity = Entity(index);
    // Interface entities are animated entities too (kind 1 or 2).
    const bool animated
        = entity && (entity->Kind == NbEntityKindAnimate || entity->Kind == NbEntityKindInterface);
    // The cast is made only after the kind check, which is what makes the downcast valid.
    return animated ? static_cast<NbAnimateEntity*>(entity) : nullptr;
}

NbInterfaceEntity* NbNativeCall::Interface(int index) const
{
    NbEntity* entity = Entity(index);
    return entity && entity->Kind == NbEntityKindInterface ? static_cast<NbInterfaceEntity*>(entity)
                                                           : nullptr;
}

NbScript* NbNativeCall::Script() const
{
    return NbNativeScript(Amx);
}

uint32_t NbNativeCall::Self() const
{
    return NbNativeSelf(Amx);
}

NbEngine* NbNativeCall::Engine() const
{
    return GetCurrentEngine();
}

NbGame* NbNativeCall::Game() const
{
    NbEngine* engine = GetCurrentEngine();
    // Null both when no engine exists and when the engine holds no game.
    return engine ? engine->Game : nullptr;
}

int32_t NbNativeCall::SetString(int index, std::string_view text) const
{
    return NbSetStringResult(Amx, Args[index], text);
}

bool NbNativeCall::SetRef(int index, cell value) const
{
    return NbSetReferenceCell(Amx, Args[index], value);
}

bool NbNativeCall::SetRefFloat(int index, float value) const
{
    // The float's bits are copied into the cell, as NbFloatResult does for answers.
    return NbSetReferenceCell(Amx, Args[index], NbFloatToCell(value));
}

bool NbNativeCall::IsWritable(int index) const
{
    cell* target = nullptr;
    // Only asks the machine for the address; nothing is written, and a null target counts as not
    // writable.
    return amx_GetAddr(Amx, Args[index], &target) == AMX_ERR_NONE && target;
}
