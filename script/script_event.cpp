// Registrations, the registries of handlers, running timers and posted events, delivery and
// timer steps.
#include "script/script_event.h"

#include <deque>
#include <map>
#include <vector>

#include "script/script.h"
#include "script/script_environment.h"

// The process-wide registries. Handlers and timers are keyed by a serial number given at
// construction, so every walk visits them in registration order. They hold plain pointers:
// a registration takes itself out before it goes.
struct NbScriptEventRegistries {
    std::map<int32_t, std::map<uint64_t, NbScriptEvent*>> HandlersByKind;
    std::map<uint64_t, NbScriptEvent*> RunningTimers;
    std::deque<NbEventMessage> PostedEvents;
    int PostedDeliveryDepth = 0;
    uint64_t NextSerial = 1;

    static NbScriptEventRegistries& Get()
    {
        // Never destroyed: registrations of scripts that outlive static destruction still
        // take themselves out of it.
        static auto* registries = new NbScriptEventRegistries;
        return *registries;
    }
    static uint64_t SerialOf(const NbScriptEvent& e) { return e.Serial; }
};

namespace {

using Snapshot = std::vector<std::shared_ptr<NbScriptEvent>>;

Snapshot TakeSnapshot(const std::map<uint64_t, NbScriptEvent*>& set)
{
    Snapshot snapshot;
    snapshot.reserve(set.size());
    for (const auto& [serial, registration] : set) {
        if (auto held = registration->weak_from_this().lock())
            snapshot.push_back(std::move(held));
    }
    return snapshot;
}

// Counts posted deliveries in progress, also when a handler's call unwinds.
class PostedDeliveryGuard {
public:
    PostedDeliveryGuard() { ++NbScriptEventRegistries::Get().PostedDeliveryDepth; }
    ~PostedDeliveryGuard() { --NbScriptEventRegistries::Get().PostedDeliveryDepth; }
    PostedDeliveryGuard(const PostedDeliveryGuard&) = delete;
    PostedDeliveryGuard& operator=(const PostedDeliveryGuard&) = delete;
};

// Whether a game state lets a script's handlers and timers run.
bool ScriptMayRun(const NbScript& script)
{
    const NbScriptEnvironment& environment = GetScriptEnvironment();
    if (environment.IsPaused())
        return &script == environment.PauseScript();
    return environment.IsRunning();
}

} // namespace

NbScriptEvent::NbScriptEvent()
    : Serial(NbScriptEventRegistries::Get().NextSerial++)
{
}

NbScriptEvent::~NbScriptEvent()
{
    Stop();
    SetEventKind(0);
}

void NbScriptEvent::SetEventKind(int32_t kind)
{
    auto& registries = NbScriptEventRegistries::Get();
    if (EventKind != 0) {
        const auto found = registries.HandlersByKind.find(EventKind);
        if (found != registries.HandlersByKind.end())
            found->second.erase(Serial);
    }
    EventKind = kind;
    if (EventKind != 0)
        registries.HandlersByKind[EventKind][Serial] = this;
    RunningInterval = 0;
    Stopped = true;
}

cell NbScriptEvent::Invoke(uint32_t other, int32_t parameter, cell value1, cell value2, cell value3)
{
    if (Deleted || !Script || IsTimer)
        return 0;
    if (!ScriptMayRun(*Script))
        return 0;
    // A handler whose owner entity was deleted is not called (the engine and the pause
    // script's null owner always pass).
    if (!GetScriptEnvironment().IsPaused()) {
        const NbScriptOwner* owner = Script->GetOwner();
        if (owner && !owner->IsActiveScriptOwner())
            return 0;
    }
    // The call may destroy the script, and with it this registration; nothing here is
    // touched after it.
    return Script->CallPublic(
        PublicIndex, static_cast<cell>(other), parameter, value1, value2, value3);
}

bool NbScriptEvent::Start(int32_t milliseconds, bool oneShot)
{
    if (!IsTimer || Deleted)
        return true;
    Interval = milliseconds;
    OneShot = oneShot ? 1 : 0;
    Stopped = false;
    if (milliseconds != 0) {
        RunningInterval = milliseconds;
        Accumulated = 0;
    }
    NbScriptEventRegistries::Get().RunningTimers[Serial] = this;
    return true;
}

void NbScriptEvent::Stop()
{
    RunningInterval = 0;
    if (!Stopped) {
        Stopped = true;
        if (IsTimer)
            NbScriptEventRegistries::Get().RunningTimers.erase(Serial);
    }
}

void NbScriptEvent::Tick(int32_t elapsed)
{
    if (Stopped || Deleted || RunningInterval == 0 || !IsTimer)
        return;
    // Adds as the game's own 32-bit counter would, without the undefined overflow.
    Accumulated
        = static_cast<int32_t>(static_cast<uint32_t>(Accumulated) + static_cast<uint32_t>(elapsed));
    if (!Script || Interval == 0) {
        Stop();
        return;
    }
    if (Accumulated < Interval)
        return;
    // A timer that may not run now (the game is paused) keeps what it accumulated and
    // fires at the first pass that lets it; a one-shot one too, or a pause at the wrong
    // moment would lose its only call for good.
    if (!ScriptMayRun(*Script))
        return;
    if (OneShot) {
        Stop();
        Deleted = true;
    }
    const std::shared_ptr<NbScriptEvent> keep = weak_from_this().lock();
    Script->CallPublic(PublicIndex, Accumulated, 0, 0, 0, 0);
    Accumulated = 0;
}

bool PassesEventFilters(const NbScriptEvent& handler, uint32_t other, int32_t parameter)
{
    if (handler.EntityFilter == 0 && handler.ParameterFilter == 0)
        return true;
    return other == handler.EntityFilter || parameter == handler.ParameterFilter;
}

void DispatchEvent(const NbEventMessage& message)
{
    auto& registries = NbScriptEventRegistries::Get();
    const auto found = registries.HandlersByKind.find(message.Kind);
    if (found == registries.HandlersByKind.end())
        return;
    const Snapshot snapshot = TakeSnapshot(found->second);
    const NbScriptEnvironment& environment = GetScriptEnvironment();
    const bool pausedAtStart = environment.IsPaused();
    const bool distanceTest = message.MaxDx != -1 && message.MaxDy != -1;

    for (const auto& handler : snapshot) {
        if (!handler->Script)
            continue;
        if (handler->Deleted) {
            handler->SetEventKind(0);
            continue;
        }
        const NbScript& script = *handler->Script;
        const uint32_t owner = script.GetOwnerHandle();
        bool deliver = true;
        if (message.Target != 0) {
            deliver = owner == message.Target;
        } else if (distanceTest) {
            // Signed differences: an other entity left of or above the owner always passes.
            // Only entities have positions; the engine (level script owner) and none do not.
            int32_t ownerX, ownerY, otherX, otherY;
            if (environment.EntityPosition(owner, ownerX, ownerY)
                && environment.EntityPosition(message.Other, otherX, otherY)) {
                const int64_t dx = int64_t(otherX) - ownerX;
                const int64_t dy = int64_t(otherY) - ownerY;
                deliver = dx <= message.MaxDx && dy <= message.MaxDy;
            }
        }
        if (deliver && PassesEventFilters(*handler, message.Other, message.Parameter)) {
            if (handler->Invoke(message.Other, message.Parameter, message.Value1, message.Value2,
                    message.Value3)
                != 0)
                return;
        }
        // A handler that paused or resumed the game ends the delivery.
        if (environment.IsPaused() != pausedAtStart)
            return;
    }
}

void FireEvent(const NbEventMessage& message)
{
    DispatchEvent(message);
}

void PostEvent(const NbEventMessage& message)
{
    auto& registries = NbScriptEventRegistries::Get();
    registries.PostedEvents.push_back(message);
    if (registries.PostedDeliveryDepth != 0)
        return;
    while (!registries.PostedEvents.empty()) {
        PostedDeliveryGuard depth;
        const NbEventMessage message = registries.PostedEvents.front();
        registries.PostedEvents.pop_front();
        DispatchEvent(message);
    }
}

void StepScriptTimers(
    int32_t elapsed, const std::function<NbTimerAdmission(const NbScriptEvent&)>& admit)
{
    auto& registries = NbScriptEventRegistries::Get();
    const Snapshot snapshot = TakeSnapshot(registries.RunningTimers);
    for (const auto& timer : snapshot) {
        const uint64_t serial = NbScriptEventRegistries::SerialOf(*timer);
        if (timer->Stopped || timer->Deleted) {
            registries.RunningTimers.erase(serial);
            continue;
        }
        if (admit) {
            const NbTimerAdmission admission = admit(*timer);
            if (admission == NbTimerAdmission::Skip)
                continue;
            if (admission == NbTimerAdmission::Remove) {
                registries.RunningTimers.erase(serial);
                continue;
            }
        }
        timer->Tick(elapsed);
    }
}

void NbScript::CallUserEvent(int32_t kind, uint32_t target, int32_t parameter, uint32_t other,
    cell value1, cell value2, cell value3)
{
    // Handlers registered meanwhile are not visited; a handler may destroy this script, which
    // then empties its registrations and is freed when this use ends.
    NbScriptUse use(*this);
    const size_t count = Registrations.size();
    for (size_t i = 0; i < count && i < Registrations.size(); ++i) {
        const std::shared_ptr<NbScriptEvent> handler = Registrations[i];
        if (handler->EventKind == kind && PassesEventFilters(*handler, other, parameter))
            handler->Invoke(other, parameter, value1, value2, value3);
    }
}

int32_t NbScript::AddCommandEvent(
    int32_t kind, const std::string& publicName, uint32_t entityFilter, int32_t parameterFilter)
{
    const int32_t index = FindPublic(publicName);
    if (index < 0 || Detached)
        return -1;
    auto handler = std::make_shared<NbScriptEvent>();
    handler->Script = this;
    handler->PublicName = publicName;
    handler->SetEventKind(kind);
    handler->PublicIndex = index;
    handler->EntityFilter = entityFilter;
    handler->ParameterFilter = parameterFilter;
    Registrations.push_back(std::move(handler));
    return static_cast<int32_t>(Registrations.size() - 1);
}

int32_t NbScript::StartTimer(int32_t interval, bool oneShot, const std::string& publicName)
{
    const int32_t index = FindPublic(publicName);
    if (index < 0 || Detached)
        return -1;
    auto timer = std::make_shared<NbScriptEvent>();
    timer->Script = this;
    timer->PublicName = publicName;
    timer->Interval = interval;
    timer->PublicIndex = index;
    timer->IsTimer = true;
    timer->OneShot = oneShot ? 1 : 0;
    timer->ParameterFilter = static_cast<int32_t>(GetOwnerHandle());
    Registrations.push_back(timer);
    timer->Start(interval, oneShot);
    return static_cast<int32_t>(Registrations.size() - 1);
}

void NbScript::RemoveEvent(int32_t value, const std::string& publicName)
{
    for (const auto& registration : Registrations) {
        if (registration->PublicName != publicName)
            continue;
        const int32_t key
            = registration->IsTimer ? registration->Interval : registration->EventKind;
        if (key == value)
            registration->Deleted = true;
    }
}

bool IsInScriptTimerSet(const NbScriptEvent& timer)
{
    return NbScriptEventRegistries::Get().RunningTimers.contains(
        NbScriptEventRegistries::SerialOf(timer));
}

size_t CountScriptTimers()
{
    return NbScriptEventRegistries::Get().RunningTimers.size();
}

size_t CountEventHandlers(int32_t kind)
{
    const auto& byKind = NbScriptEventRegistries::Get().HandlersByKind;
    const auto found = byKind.find(kind);
    return found == byKind.end() ? 0 : found->second.size();
}

size_t CountPostedEvents()
{
    return NbScriptEventRegistries::Get().PostedEvents.size();
}
