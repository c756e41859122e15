// Running other programs from tests (the engine, xdotool, Xvfb) without a shell: argument
// lists only, output captured in files, every wait bounded; and running a piece of the test
// in a forked copy of itself.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct NbChildOptions {
    std::vector<std::string> Args; // Args[0] is the program
    // Initialised here, so that `{ .Args = ... }` names only what it sets without a warning.
    std::filesystem::path WorkingDirectory {}; // empty: the test's own
    std::vector<std::pair<std::string, std::string>> Environment {}; // set on top of ours
};

class NbChildProcess {
public:
    explicit NbChildProcess(const NbChildOptions& options);
    // Kills and reaps a child still running.
    ~NbChildProcess();
    NbChildProcess(const NbChildProcess&) = delete;
    NbChildProcess& operator=(const NbChildProcess&) = delete;

    bool Started() const { return Pid > 0; }
    pid_t Id() const { return Pid; }
    // True when the child has ended within the time; then ExitCode or KilledBy is set.
    bool Wait(std::chrono::milliseconds timeout);
    bool Running();
    void SendSignal(int signal);

    int ExitCode = -1; // when it exited
    int KilledBy = 0; // the signal that ended it, 0 when it exited
    std::string Stdout() const;
    std::string Stderr() const;

private:
    pid_t Pid = -1;
    std::filesystem::path OutputDir;
};

struct NbProgramResult {
    bool Finished = false;
    int ExitCode = -1;
    std::string Stdout;
    std::string Stderr;
};

// Runs a program to its end (killed after the timeout) and returns what it printed.
NbProgramResult NbRunProgram(
    const NbChildOptions& options, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// How a forked copy ended: the code it exited with, or the signal that killed it.
struct NbForkedEnd {
    int ExitCode = -1; // -1 also when there was no copy (fork failed)
    int KilledBy = 0;
};

// Runs `body` in a forked copy of this process and waits for the copy to end. The copy
// leaves with _exit(body()): none of the test's destructors or exit handlers run twice.
NbForkedEnd NbRunForked(const std::function<int()>& body);

// Calls `probe` every 50 ms until it returns true or the time is up; returns its last answer.
template <class Probe> bool NbWaitUntil(Probe probe, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (probe())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        struct timespec pause = { 0, 50 * 1000 * 1000 };
        nanosleep(&pause, nullptr);
    }
}
