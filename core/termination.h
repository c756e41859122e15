// A request to end the program, as the work that runs long sees it. A termination signal,
// or the window manager asking to close the main window, sets it, and it stays set: from
// then on a script run still going a second later is stopped, loads and the loops over a level's
// entities stop early, and message boxes are no longer shown, so that the orderly close
// can run at once.
#pragma once

#include <cstdint>

// Sets the request and writes one byte to the wake-up descriptor, when there is one.
// Async-signal-safe.
void NbRequestTermination() noexcept;
bool NbTerminationRequested() noexcept;
// Milliseconds since the first request, on the monotonic clock; -1 before any.
int64_t NbTerminationRequestAgeMs() noexcept;

// For long work on the program's thread, between two of its steps: true once a
// termination request has come. About every 100 ms it also runs the probe, which looks for
// a request that the toolkit cannot deliver while this work holds the thread.
bool NbCheckTermination();

// What NbCheckTermination runs; null for none. The program's reads the events that the
// window system has sent, where a close of the main window becomes a request.
void NbSetTerminationProbe(void (*probe)());

// A descriptor (a pipe's end) that each request writes one byte to; -1 for none.
void NbSetTerminationWakeUp(int descriptor) noexcept;

// A file being written (a save): the last resort of a close never ends the program while
// one is, and does not count the time it takes, so a save that is merely slow (a busy
// disk) is not lost. Begin and end come in pairs, on one thread.
void NbBeginFileWrite() noexcept;
void NbEndFileWrite() noexcept;
bool NbFileWriteInProgress() noexcept;
// Nanoseconds spent writing files so far, the write in progress included.
int64_t NbFileWriteTimeNs() noexcept;

// Forgets a request; for tests, which go through many programs' lives in one process.
void NbClearTerminationRequest() noexcept;
