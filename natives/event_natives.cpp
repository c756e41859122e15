// Event and script natives. Each but UserLogTrace runs in the native frame; the calling
// script is the one the machine's user data names, and a machine that no live script runs
// gets the failure value.
#include "natives/event_natives.h"

#include "script/native_frame.h"
#include "script/script.h"
#include "script/script_environment.h"
#include "script/script_event.h"
#include "world/entity.h"
#include "world/entity_registry.h"

cell NbScript_StartTimer(AMX* amx, const cell* params)
{
    return NbNativeFrame("NbScript_StartTimer", -1, [&]() -> cell {
        const NbNativeArgs args(amx, params);
        const std::string name = NbScript_GetStringParam(amx, args[3]);
        NbScript* script = NbNativeScript(amx);
        if (!script)
            return -1;
        return script->StartTimer(args[1], args[2] != 0, name);
    });
}

cell NbScript_AddCommandEvent(AMX* amx, const cell* params)
{
    return NbNativeFrame("NbScript_AddCommandEvent", -1, [&]() -> cell {
        const NbNativeArgs args(amx, params);
        const std::string name = NbScript_GetStringParam(amx, args[2]);
        NbScript* script = NbNativeScript(amx);
        if (!script)
            return -1;
        return script->AddCommandEvent(args[1], name, args.Handle(3), args[4]);
    });
}

cell NbScript_RemoveEvent(AMX* amx, const cell* params)
{
    return NbNativeFrame("NbScript_RemoveEvent", 0, [&]() -> cell {
        const NbNativeArgs args(amx, params);
        const std::string name = NbScript_GetStringParam(amx, args[2]);
        if (NbScript* script = NbNativeScript(amx))
            script->RemoveEvent(args[1], name);
        return 0;
    });
}

cell NbScript_PostUserEvent(AMX* amx, const cell* params)
{
    return NbNativeFrame("NbScript_PostUserEvent", 0, [&]() -> cell {
        const NbNativeArgs args(amx, params);
        const NbScript* script = NbNativeScript(amx);
        if (!script)
            return 0;
        // kind, parameter, value1, target, value2, value3, max dx, max dy; the sender is
        // the calling script's owner.
        PostEvent(args[1], args.Handle(4), args[2], script->GetOwnerHandle(), args[3], args[5],
            args[6], args[7], args[8]);
        return 0;
    });
}

cell NbScript_CallUserEvent(AMX* amx, const cell* params)
{
    return NbNativeFrame("NbScript_CallUserEvent", 0, [&]() -> cell {
        const NbNativeArgs args(amx, params);
        const NbScript* script = NbNativeScript(amx);
        if (!script)
            return 0;
        const uint32_t sender = script->GetOwnerHandle();
        const uint32_t target = args.Handle(4);
        if (target == 0) {
            FireEvent(args[1], 0, args[2], sender, args[3], args[5], args[6], args[7], args[8]);
            return 0;
        }
        // To one entity: its script's own handlers, called directly, while a level runs and
        // the game is not paused.
        const NbScriptEnvironment& environment = GetScriptEnvironment();
        const NbEntity* entity = GetEntityRegistry().Resolve(target);
        if (!environment.IsRunning() || !entity || !entity->Script || environment.IsPaused())
            return 0;
        entity->Script->CallUserEvent(args[1], target, args[2], sender, args[3], args[5], args[6]);
        return 0;
    });
}

cell NbScript_SetEntityScript(AMX* amx, const cell* params)
{
    return NbNativeFrame("NbScript_SetEntityScript", 0, [&]() -> cell {
        const NbNativeArgs args(amx, params);
        NbEntity* entity = GetEntityRegistry().Resolve(args.Handle(1));
        if (!entity)
            return 0;
        const std::string fileName = NbScript_GetStringParam(amx, args[2]);
        // The old script goes (after its running public returns, when it is the caller);
        // an empty name leaves the entity without one.
        entity->SetScript(fileName);
        NbScript* script = entity->Script;
        if (!script)
            return 0;
        // "main" runs at once, level running or not; nothing is touched after it.
        return script->RunPublic("", 0);
    });
}

cell NbScript_UserLogTrace(AMX*, const cell*)
{
    return 0;
}
