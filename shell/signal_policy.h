// What signals do to the program. A termination request (SIGTERM, and SIGINT and SIGHUP
// from a terminal) asks for the orderly close, which the toolkit's loop runs like the user
// closing the window; it also sets the termination request that long work looks at. A fatal signal
// (SIGSEGV, SIGFPE, SIGILL, SIGABRT) prints the fault text, naming the script code that ran, puts
// the display mode back and then takes its default action: play never goes on over corrupted
// memory. No signal becomes an exception.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

class wxEventLoopSource;

class NbSignalPolicy {
public:
    // Runs on the fault path, inside the signal handler: async-signal-safe calls only.
    using FatalCleanup = void (*)() noexcept;

    // Installs the handlers; one policy at a time. `onCloseRequest` runs in the toolkit's
    // event loop, never in the handler.
    NbSignalPolicy(std::function<void()> onCloseRequest, FatalCleanup cleanup);
    // Puts the previous handlers back.
    ~NbSignalPolicy();
    NbSignalPolicy(const NbSignalPolicy&) = delete;
    NbSignalPolicy& operator=(const NbSignalPolicy&) = delete;

private:
    class CloseRequests;
    std::unique_ptr<CloseRequests> Requests;
};

// What a termination signal does, for the other ways the same request comes (the window
// manager closing the main window): sets the termination request and wakes the toolkit's
// loop, which runs the orderly close. Async-signal-safe; nothing but the termination
// request without a policy.
void NbAskForOrderlyClose() noexcept;

// The line a fatal signal prints, with its newline: "Fatal Script Error: Access violation
// at SetPos" while script code runs, "Fatal Error! Access violation" otherwise. Writes at
// most `size` bytes without a terminator and returns how many; async-signal-safe.
size_t NbFormatFaultText(
    int signalNumber, const char* scriptCode, char* buffer, size_t size) noexcept;
