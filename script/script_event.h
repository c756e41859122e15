// Script events and timers: a script's registrations (command-event handlers and timers),
// the event message, the registries of handlers by kind, of running timers and of posted
// events, and delivery. Entities travel as handles in every field; 0 is none.
//
// Delivery walks handlers in registration order so that it is the same from run to run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/amx/amx.h"

class NbScript;

enum NbEventKind : int32_t {
    NBEVENT_ONBLOCKED = 1,
    NBEVENT_ONTOUCHHIDDEN = 2,
    NBEVENT_ONTOUCHITEM = 3,
    NBEVENT_ONBEFORERENDER = 4,
    NBEVENT_ONAFTERRENDER = 5,
    NBEVENT_ONENDFRAME = 6,
    NBEVENT_ONSTARTLEVEL = 7,
    NBEVENT_ONSTOPLEVEL = 8,
    NBEVENT_ONBEGINFRAME = 9,
    NBEVENT_ONENDSEQUENCE = 10,
    NBEVENT_ONBUTTONDOWN = 12,
    NBEVENT_ONBUTTONUP = 13,
    NBEVENT_ONDIRECTION = 14,
    NBEVENT_ONDELETEENTITY = 15,
    NBEVENT_ONKEYDOWN = 16,
    NBEVENT_ONKEYUP = 17,
};

// One raised event.
struct NbEventMessage {
    int32_t Kind = 0;
    uint32_t Target = 0; // only handlers of scripts owned by this one; 0 = every script
    int32_t Parameter = 0;
    uint32_t Other = 0; // the entity the event is about or that sent it
    cell Value1 = 0;
    cell Value2 = 0;
    cell Value3 = 0;
    int32_t MaxDx = -1; // -1 (either one) = no distance test
    int32_t MaxDy = -1;
};

// One registration of a script: a command-event handler or a timer. The script owns it;
// deliveries and the timer pass hold it while they walk, so it may outlive its script, which
// then leaves it deleted and without a script.
class NbScriptEvent : public std::enable_shared_from_this<NbScriptEvent> {
public:
    NbScriptEvent();
    ~NbScriptEvent();
    NbScriptEvent(const NbScriptEvent&) = delete;
    NbScriptEvent& operator=(const NbScriptEvent&) = delete;

    // Moves the registration to the handlers of another kind; 0 unregisters it. A command
    // handler is never a running timer.
    void SetEventKind(int32_t kind);
    // Calls a command handler's public when the handler is live and the game lets it run.
    // Returns the public's result, 0 when not called.
    cell Invoke(uint32_t other, int32_t parameter, cell value1, cell value2, cell value3);

    // Timer control. Start (re)starts a timer that is not deleted and puts it in the running
    // timers; always true. Stop takes it out. Tick adds the pass's milliseconds and calls the
    // public once the interval is reached and the game lets the script run; until then the
    // timer stays due (a one-shot timer too) and its time adds up.
    bool Start(int32_t milliseconds, bool oneShot);
    void Stop();
    void Tick(int32_t elapsed);
    void OnStartLevel() { }
    void OnStopLevel() { }
    bool IsRunning() const { return RunningInterval != 0; }

    NbScript* Script = nullptr; // the registering script (not owned), null once it is gone
    uint32_t EntityFilter = 0; // command handlers: deliver when the event's other is this
    // Command handlers: deliver when the event's parameter equals this; 0 = none. Timers: the
    // handle of the script's owner at registration (not a filter).
    int32_t ParameterFilter = 0;
    std::string PublicName;
    int32_t Interval = 0; // timers: milliseconds between calls; command handlers: 0
    uint8_t OneShot = 0; // timers: call once, then stop and delete
    bool IsTimer = false;
    int32_t PublicIndex = 0;
    int32_t Accumulated = 0; // timers: milliseconds since the last call
    bool Deleted = false; // never called again
    bool Stopped = false;
    int32_t EventKind = 0; // command handlers: the kind (any number a script chose); 0 = none
    int32_t RunningInterval = 0; // 0 = not running

private:
    friend struct NbScriptEventRegistries;
    uint64_t Serial; // registration order
};

// Delivers a message at once, nested in whatever delivery is running.
void FireEvent(const NbEventMessage& message);
// Queues a message; unless a posted delivery already runs further up, delivers the queue in
// order, including what its handlers post meanwhile.
void PostEvent(const NbEventMessage& message);
// Delivers one message to the live handlers of its kind that it reaches: target, distance
// and filter tests; stops at the first non-zero result or when the paused state changes.
void DispatchEvent(const NbEventMessage& message);

// The filter test shared by delivery and CallUserEvent: with both filters clear a handler
// takes every message; otherwise it takes one whose other equals its entity filter or whose
// parameter equals its parameter filter.
bool PassesEventFilters(const NbScriptEvent& handler, uint32_t other, int32_t parameter);

// The game loop's timer pass: drops stopped and deleted timers from the running timers and
// ticks the others with the pass's milliseconds, in registration order. `admit` (when given)
// is asked first for each: Step ticks it, Skip leaves it for this pass, Remove drops it.
enum class NbTimerAdmission { Step, Skip, Remove };
void StepScriptTimers(
    int32_t elapsed, const std::function<NbTimerAdmission(const NbScriptEvent&)>& admit = {});

// Inspection, for the engine and tests.
bool IsInScriptTimerSet(const NbScriptEvent& timer);
size_t CountScriptTimers();
size_t CountEventHandlers(int32_t kind);
size_t CountPostedEvents();
