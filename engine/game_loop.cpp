// The game loop: the engine timer's notification runs passes until the level stops. Each
// pass measures its time, turns the joystick and the direction keys into events, ticks the
// animated entities and the script timers, deletes what scripts deactivated, runs the
// fade-in, time-out and fade-out, draws a frame, lets the window events in and switches
// level when asked to.
#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <wx/evtloop.h>

#include "core/app_core.h"
#include "core/fault.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "platform/joystick/joystick.h"
#include "script/script.h"
#include "script/script_event.h"
#include "world/animate_entity.h"
#include "world/camera.h"
#include "world/entity.h"
#include "world/entity_registry.h"
#include "world/spatial_index.h"
#include "world/texture.h"

namespace {

// Ticks wait until this much time has gathered.
constexpr int32_t MinTickMs = 10;
// A pass that took longer than this (up to the end of drawing) makes the next count
// LongPassCountMs instead of its measured time.
constexpr int64_t LongPassMs = 150;
constexpr int32_t LongPassCountMs = 100;
constexpr int32_t PadButtons = 10;
// How soon the loop tries again to start when a modal dialog is open.
constexpr int RetryMs = 20;
// An entity without an image covers this many pixels each way.
constexpr int32_t NoImageSize = 3;

void FireInputEvent(int32_t kind, int32_t parameter)
{
    FireEvent({ .Kind = kind, .Parameter = parameter });
}

// The rectangle the view shows, in world pixels. Its corner is the camera's position less
// half the canvas, in 64 bits as the render pass and the conversions place it: a camera at
// the edge of the 32-bit world shows what lies there, never the other edge.
struct LoopView {
    int64_t X = 0;
    int64_t Y = 0;
    int64_t Width = 0;
    int64_t Height = 0;
};

// Whether the entity's rectangle (its image's size at its position) shares a pixel with
// the view rectangle.
bool OverlapsView(const NbEntity& entity, const LoopView& view)
{
    const int64_t x = entity.GetPosX();
    const int64_t y = entity.GetPosY();
    const int64_t width = entity.Image != nullptr ? entity.Image->Width : NoImageSize;
    const int64_t height = entity.Image != nullptr ? entity.Image->Height : NoImageSize;
    const int64_t left = std::max(x, view.X);
    const int64_t right = std::min(x + width, view.X + view.Width);
    const int64_t top = std::max(y, view.Y);
    const int64_t bottom = std::min(y + height, view.Y + view.Height);
    return right > left && bottom > top;
}

bool IsAnimatedKind(const NbEntity& entity)
{
    return entity.Kind == NbEntityKindAnimate || entity.Kind == NbEntityKindInterface;
}

NbLoopHost DefaultHost;

} // namespace

// The host

NbLoopHost::~NbLoopHost() = default;

int64_t NbLoopHost::NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Directions

std::optional<int32_t> NbCombineDirection(const NbDirectionFlags& flags)
{
    const int held = flags.Left + flags.Right + flags.Up + flags.Down;
    if (held == 1) {
        if (flags.Up)
            return 0;
        if (flags.Right)
            return 9000;
        if (flags.Down)
            return 18000;
        return 27000;
    }
    if (held == 2) {
        if (flags.Up && flags.Right)
            return 4500;
        if (flags.Right && flags.Down)
            return 13500;
        if (flags.Down && flags.Left)
            return 22500;
        if (flags.Left && flags.Up)
            return 31500;
    }
    return std::nullopt;
}

std::optional<NbDirectionFlags> NbDirectionFlagsOf(int32_t direction)
{
    switch (direction) {
    case 0:
        return NbDirectionFlags { .Up = true };
    case 4500:
        return NbDirectionFlags { .Right = true, .Up = true };
    case 9000:
        return NbDirectionFlags { .Right = true };
    case 13500:
        return NbDirectionFlags { .Right = true, .Down = true };
    case 18000:
        return NbDirectionFlags { .Down = true };
    case 22500:
        return NbDirectionFlags { .Left = true, .Down = true };
    case 27000:
        return NbDirectionFlags { .Left = true };
    case 31500:
        return NbDirectionFlags { .Left = true, .Up = true };
    default:
        return std::nullopt;
    }
}

int32_t NbDirectionEventParameter(int32_t direction)
{
    return NbDirectionFlagsOf(direction) ? direction / 4500 + 1 : 0;
}

// The loop

NbLoopHost& NbEngine::LoopHost() const
{
    return Host != nullptr ? *Host : DefaultHost;
}

int64_t NbEngine::NowMs() const
{
    return LoopHost().NowMs();
}

NbJoystick* NbEngine::UsableJoystick() const
{
    NbJoystick* joystick = LoopHost().Joystick();
    return joystick != nullptr && joystick->IsOk() ? joystick : nullptr;
}

void NbEngine::StartGameLoopTimer()
{
    RunValue = 20;
    wxTimer::Start(20, wxTIMER_ONE_SHOT);
}

void NbEngine::Notify()
{
    wxTimer::Stop();
    // The loop does not return while the level plays. Entered from the event loop of a
    // modal dialog opened before the first notification (Alt+F9 right at start-up), it
    // would keep that dialog from ever returning, and windows deleted in its event
    // dispatch could take the dialog with them: it waits until the dialog has closed.
    const wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (active != nullptr && !active->IsMain()) {
        wxTimer::Start(RetryMs, wxTIMER_ONE_SHOT);
        return;
    }
    RunGameLoop();
}

void NbEngine::RunGameLoop()
{
    // The loop runs once at a time: a notification while it dispatches events returns.
    if (InLoop)
        return;
    struct LoopMark {
        bool& Flag;
        explicit LoopMark(bool& flag)
            : Flag(flag)
        {
            Flag = true;
        }
        ~LoopMark() { Flag = false; }
    } mark(InLoop);

    LongPass = false;
    ViewX = ViewY = 0;
    CarriedMs = 0;
    // A closing window ends the loop even when a level switch in the same pass set the run
    // value again.
    while (RunValue != 0 && CloseRequested == 0) {
        try {
            RunPass();
        } catch (const NbFault& fault) {
            ReportLoopFault(fault.Code);
        }
    }
    EndGameLoop();
}

void NbEngine::ReportLoopFault(int code)
{
    // Codes outside the five give an empty message.
    const bool known = code >= NbFaultAccessViolation && code <= NbFaultAbnormalTermination;
    const std::string text
        = known ? std::string("Fatal Script Error: ") + NbFaultName(code) + " at Notify" : "";
    ShowMessage(text, wxOK | wxCENTRE);
    StopLevel();
    LoopHost().DestroyMainWindow();
}

void NbEngine::EndGameLoop()
{
    const bool editorMode = HasAppCore() && GetAppCore().EditorMode != 0;
    if (NextLevelName.empty() && !editorMode) {
        StopLevel();
        LoopHost().DestroyMainWindow();
    } else if (CloseRequested != 0 && Running != 0) {
        // The program ends with the window; the level does not go on running meanwhile.
        StopLevel();
    }
}

void NbEngine::RunPass()
{
    CurrentScope current(*this);
    NbLoopHost& host = LoopHost();
    const int64_t passStart = host.NowMs();
    NbDirectionFlags joystick;
    int32_t direction = -1;

    PassElapsedMs = LongPass ? LongPassCountMs
                             : static_cast<int32_t>(static_cast<uint32_t>(passStart - TimeBase));
    TimeBase = passStart;
    LongPass = false;
    PassElapsedSeconds = static_cast<float>(PassElapsedMs / 1000.0);

    if (Paused == 0 && PauseScript != nullptr) {
        NbScript* pauseScript = PauseScript;
        PauseScript = nullptr;
        delete pauseScript;
    }

    PollJoystick(joystick, direction);
    // A key combination that means a direction wins over the joystick.
    if (const auto keys
        = NbCombineDirection({ KeyLeft != 0, KeyRight != 0, KeyUp != 0, KeyDown != 0 }))
        direction = *keys;
    if (direction != CurrentDirection)
        ChangeDirection(direction);

    // Passes shorter than a tick hand their time on, so that fast passes (no swap
    // interval) still add up to ticks instead of never ticking.
    const int64_t tickMs = int64_t(CarriedMs) + PassElapsedMs;
    if (tickMs >= MinTickMs) {
        CarriedMs = 0;
        TickPass(
            static_cast<int32_t>(std::min<int64_t>(tickMs, std::numeric_limits<int32_t>::max())));
    } else {
        CarriedMs = static_cast<int32_t>(std::max<int64_t>(tickMs, 0));
    }

    DeleteInactiveEntities();
    RunCountdowns();

    AnyInput = 0;
    if (Game != nullptr)
        Game->Redraw = 1;
    if (host.NowMs() - passStart > LongPassMs)
        LongPass = true;
    host.RenderTick();
    if (host.NowMs() - passStart > LongPassMs)
        LongPass = true;

    // Keys, clicks, paint and closing are handled here, between two passes.
    host.PumpEvents();

    if (NextLevelRequest != 0 && CloseRequested == 0) {
        NextLevelRequest = 0;
        StartNextLevel();
        RunValue = 10;
    }
}

void NbEngine::PollJoystick(NbDirectionFlags& flags, int32_t& direction)
{
    if (NbJoystick* joystick = UsableJoystick()) {
        // Edges of the joystick's own buttons: a game-pad key holding the same button is
        // not released by a joystick button that is merely up.
        const uint32_t buttons = joystick->GetButtonState();
        // Only a button the device reports newly down is a press that cuts the countdowns;
        // one held into a new level makes its events again, but was pressed before it.
        if ((buttons & ~JoystickHeld) != 0)
            TakePress();
        JoystickHeld = buttons;
        for (int32_t n = 1; n <= PadButtons; ++n) {
            const uint32_t bit = 1u << (n - 1);
            const bool held = (buttons & bit) != 0;
            const bool washeld = (JoystickButtons & bit) != 0;
            if (held && !washeld && ButtonDown[n - 1] == 0) {
                ButtonDown[n - 1] = 1;
                FireInputEvent(NBEVENT_ONBUTTONDOWN, n);
            } else if (!held && washeld && ButtonDown[n - 1] != 0) {
                ButtonDown[n - 1] = 0;
                FireInputEvent(NBEVENT_ONBUTTONUP, n);
            }
            JoystickButtons = held ? JoystickButtons | bit : JoystickButtons & ~bit;
        }
    } else {
        JoystickButtons = JoystickHeld = 0;
    }

    if (NbJoystick* joystick = UsableJoystick(); joystick != nullptr && joystick->HasPOV()) {
        const int32_t position = joystick->GetPOVCTSPosition();
        if (const auto hat = NbDirectionFlagsOf(position)) {
            flags = *hat;
            direction = position;
        } else {
            direction = -1;
        }
    }

    if (NbJoystick* joystick = UsableJoystick()) {
        // The middle of each axis's range: axes may run through negative values.
        const int64_t centreX = (int64_t(joystick->GetXMin()) + joystick->GetXMax()) / 2;
        const int64_t centreY = (int64_t(joystick->GetYMin()) + joystick->GetYMax()) / 2;
        const NbStickPosition stick = joystick->GetPosition();
        const int64_t deadX = Game != nullptr ? Game->JoyDeadZone[0] : 1200;
        const int64_t deadY = Game != nullptr ? Game->JoyDeadZone[1] : 1200;
        bool moved = false;
        if (stick.X < centreX - deadX)
            moved = flags.Left = true;
        if (stick.X > centreX + deadX)
            moved = flags.Right = true;
        if (stick.Y < centreY - deadY)
            moved = flags.Up = true;
        if (stick.Y > centreY + deadY)
            moved = flags.Down = true;
        if (moved)
            if (const auto combined = NbCombineDirection(flags))
                direction = *combined;
    }
}

void NbEngine::ChangeDirection(int32_t direction)
{
    if (direction == -1) {
        // Handlers of the release still read the old direction.
        FireInputEvent(NBEVENT_ONDIRECTION, 0);
        CurrentDirection = -1;
        return;
    }
    CurrentDirection = direction;
    FireInputEvent(NBEVENT_ONDIRECTION, NbDirectionEventParameter(direction));
    for (const auto& [id, entity] : SelectedEntities) {
        if (!entity->IsKindOf(NbAnimateEntity::ClassInfo))
            continue;
        auto& animated = static_cast<NbAnimateEntity&>(*entity);
        if (animated.SequenceName.empty())
            animated.SequenceName = animated.GetSequenceName();
    }
}

void NbEngine::TickPass(int32_t elapsedMs)
{
    const NbViewSize size = LoopHost().ViewSize();
    if (Game != nullptr && Game->ActiveCamera != nullptr) {
        ViewX = int64_t { Game->ActiveCamera->GetPosX() } - size.Width / 2;
        ViewY = int64_t { Game->ActiveCamera->GetPosY() } - size.Height / 2;
    }
    const LoopView view { ViewX, ViewY, size.Width, size.Height };
    const float seconds = static_cast<float>(elapsedMs / 1000.0);

    if (Paused == 0) {
        // Ticks run handlers that create and delete entities: walk the handles of the
        // entities there were, and tick only those that still live.
        std::vector<uint32_t> handles;
        handles.reserve(Entities.size());
        for (const auto& [id, entity] : Entities)
            if (IsAnimatedKind(*entity))
                handles.push_back(entity->GetHandle());
        const NbEntityRegistry& registry = GetEntityRegistry();
        for (uint32_t handle : handles) {
            NbEntity* entity = registry.Resolve(handle);
            if (entity == nullptr || entity->GetInterval() == 0 || entity->Active == 0
                || entity->Hidden != 0)
                continue;
            if (entity->Effect == 0 || OverlapsView(*entity, view))
                entity->Tick(seconds);
        }
    }

    StepScriptTimers(elapsedMs, [&view](const NbScriptEvent& timer) {
        // A timer stopped by an earlier one in this walk is no longer running.
        if (!IsInScriptTimerSet(timer))
            return NbTimerAdmission::Skip;
        const NbScript* script = timer.Script;
        const auto* owner
            = script != nullptr ? dynamic_cast<const NbEntity*>(script->GetOwner()) : nullptr;
        if (owner == nullptr || !owner->IsKindOf(NbAnimateEntity::ClassInfo))
            return NbTimerAdmission::Step;
        if (owner->Active == 0)
            return NbTimerAdmission::Remove;
        if (owner->Effect != 0 && !OverlapsView(*owner, view))
            return NbTimerAdmission::Skip;
        return NbTimerAdmission::Step;
    });
}

void NbEngine::DeleteInactiveEntities()
{
    std::vector<int32_t> inactive;
    for (const auto& [id, entity] : Entities)
        if (entity && entity->Active == 0)
            inactive.push_back(id);
    for (int32_t id : inactive) {
        auto found = Entities.find(id);
        if (found == Entities.end() || !found->second || found->second->Active != 0)
            continue;
        NbEntity& entity = *found->second;
        entity.Hidden = 1;
        entity.Stop();
        // Out of the cameras, the selection, the selectors and the frame's list before it
        // goes, so that nothing follows or draws it meanwhile.
        ForgetEntity(entity);
        GetSpatialIndex().Remove(entity);
        std::unique_ptr<NbEntity> doomed = std::move(found->second);
        Entities.erase(found);
        doomed.reset();
    }
}

void NbEngine::RunCountdowns()
{
    float fadeLevel = 0.0f;
    uint8_t fadeOn = 0;
    bool redraw = false;
    // The countdowns are 64-bit; the fade level takes their low 32 bits.
    const auto low32 = [](int64_t value) {
        return static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(value)));
    };
    const bool wereOver = CountdownsOver;
    CountdownsOver = false;
    if (FadeInLeft > 0) {
        FadeInLeft -= PassElapsedMs;
        fadeLevel
            = FadeIn != 0 ? low32(FadeInLeft) / static_cast<float>(int32_t(FadeIn) * 1000) : 0.0f;
        fadeOn = FadeInOverlay ? 1 : 0;
        redraw = true;
    } else if (TimeOutLeft > 0) {
        TimeOutLeft -= PassElapsedMs;
        redraw = true;
    } else if (FadeOutLeft > 0) {
        FadeOutLeft -= PassElapsedMs;
        fadeLevel = FadeOut != 0
            ? 1.0f - low32(FadeOutLeft) / static_cast<float>(int32_t(FadeOut) * 1000)
            : 1.0f;
        fadeOn = FadeOutOverlay ? 1 : 0;
        redraw = true;
    } else {
        CountdownsOver = true;
        const bool editorMode = HasAppCore() && GetAppCore().EditorMode != 0;
        bool leaves = NextLevelRequest != 0;
        if (TimeOut != 0 && NextLevelName.empty()) {
            // The time-out is over and nothing follows: this is the last pass.
            wxTimer::Stop();
            RunValue = 0;
            leaves = leaves || !editorMode;
        } else if (TimeOut != 0 && !wereOver) {
            // The time-out is over and a level follows: it starts at the end of the pass,
            // as a script's request would have it.
            NextLevelRequest = 1;
            leaves = true;
        }
        // The picture the game or the level leaves on stays as the last frame had it (black
        // after a fade-out) until the next level draws or the program has ended: giving the
        // level back now would flash it at full brightness for a frame, or for as long as
        // the close or the switch takes. The editor shows the level it stops at.
        if (leaves)
            return;
    }
    if (Game != nullptr) {
        Game->FadeLevel = fadeLevel;
        Game->FadeOn = fadeOn;
        if (redraw)
            Game->Redraw = 1;
    }
}
