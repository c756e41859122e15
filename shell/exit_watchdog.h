// The last resort of a termination request. The request stops scripts and loads and the
// orderly close follows; whatever it cannot reach (a driver call that never returns, a
// loop no check sits in) must still not keep the program, and the display mode it
// switched, for ever. Once woken by a request, a thread of its own waits a bounded time
// for the orderly close to finish; then it says so on standard error, puts the display
// mode back and ends the process. The time files take to be written is not counted, and it
// never ends the process in the middle of one, so a slow final save of "Game.cnf" is
// kept; nor is any file left broken, as every file is written beside the old one and
// renamed over it.
#pragma once

#include <chrono>
#include <thread>

class NbExitWatchdog {
public:
    // Starts the thread and has every termination request wake it. `restore` runs on that
    // thread just before the end: async-signal-safe calls only.
    NbExitWatchdog(std::chrono::seconds grace, void (*restore)() noexcept);
    // The orderly close has finished: stops the thread.
    ~NbExitWatchdog();
    NbExitWatchdog(const NbExitWatchdog&) = delete;
    NbExitWatchdog& operator=(const NbExitWatchdog&) = delete;

private:
    void Watch();
    std::chrono::seconds Grace;
    void (*Restore)() noexcept;
    int ReadEnd = -1;
    int WriteEnd = -1;
    std::thread Thread;
};
