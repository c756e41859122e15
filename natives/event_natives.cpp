// Events and timers of the calling script, user events, entity scripts. A machine that no
// live script runs gets the failure value.
#include "natives/native_call.h"
#include "natives/native_families.h"
#include "script/script.h"
#include "script/script_environment.h"
#include "script/script_event.h"
#include "world/entity.h"

NB_NATIVE(StartTimer, -1)
{
    const std::string name = call.String(3);
    NbScript* script = call.Script();
    if (!script)
        return call.Failure;
    return script->StartTimer(call.Int(1), call.Flag(2), name);
}

NB_NATIVE(AddCommandEvent, -1)
{
    const std::string name = call.String(2);
    NbScript* script = call.Script();
    if (!script)
        return call.Failure;
    return script->AddCommandEvent(call.Int(1), name, call.Handle(3), call.Int(4));
}

NB_NATIVE(RemoveEvent, 0)
{
    const std::string name = call.String(2);
    if (NbScript* script = call.Script())
        script->RemoveEvent(call.Int(1), name);
    return 0;
}

// Arguments: kind, parameter, value1, target, value2, value3, max dx, max dy. The sender
// (other) is the calling script's owner.
static NbEventMessage UserEventMessage(const NbNativeCall& call, const NbScript& script)
{
    return { .Kind = call.Int(1),
        .Target = call.Handle(4),
        .Parameter = call.Int(2),
        .Other = script.GetOwnerHandle(),
        .Value1 = call.Int(3),
        .Value2 = call.Int(5),
        .Value3 = call.Int(6),
        .MaxDx = call.Int(7),
        .MaxDy = call.Int(8) };
}

NB_NATIVE(PostUserEvent, 0)
{
    if (const NbScript* script = call.Script())
        PostEvent(UserEventMessage(call, *script));
    return 0;
}

NB_NATIVE(CallUserEvent, 0)
{
    const NbScript* script = call.Script();
    if (!script)
        return 0;
    NbEventMessage message = UserEventMessage(call, *script);
    if (message.Target == 0) {
        FireEvent(message);
        return 0;
    }
    // To one entity: its script's own handlers, called directly, while a level runs and
    // the game is not paused.
    const NbScriptEnvironment& environment = GetScriptEnvironment();
    const NbEntity* entity = call.Entity(4);
    if (!environment.IsRunning() || !entity || !entity->Script || environment.IsPaused())
        return 0;
    entity->Script->CallUserEvent(message.Kind, message.Target, message.Parameter, message.Other,
        message.Value1, message.Value2, message.Value3);
    return 0;
}

NB_NATIVE(SetEntityScript, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return 0;
    // The old script goes (after its running public returns, when it is the caller); an
    // empty name leaves the entity without one.
    entity->SetScript(call.String(2));
    NbScript* script = entity->Script;
    if (!script)
        return 0;
    // "main" runs at once, level running or not; nothing is touched after it.
    return script->RunPublic("", 0);
}

NB_NATIVE_UNFRAMED(UserLogTrace, 0)
{
    return 0;
}

const AMX_NATIVE_INFO NbEventNatives[] = {
    NB_NATIVE_ROW(StartTimer),
    NB_NATIVE_ROW(AddCommandEvent),
    NB_NATIVE_ROW(RemoveEvent),
    NB_NATIVE_ROW(PostUserEvent),
    NB_NATIVE_ROW(CallUserEvent),
    NB_NATIVE_ROW(UserLogTrace),
    NB_NATIVE_ROW(SetEntityScript),
    NB_NATIVE_END,
};
