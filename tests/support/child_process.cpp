// Child processes for tests.
#include "tests/support/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {
std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

NbChildProcess::NbChildProcess(const NbChildOptions& options)
{
    char pattern[] = "/tmp/nbchild-XXXXXX";
    // When mkdtemp fails the constructor returns with Pid still -1, so Started() and Running() are
    // false and the destructor has no folder to remove.
    if (!mkdtemp(pattern))
        return;
    OutputDir = pattern;
    const std::string out = (OutputDir / "stdout").string();
    const std::string err = (OutputDir / "stderr").string();

    // These pointers point into options.Args, and the environment below is built the same way. The
    // child works on its own copy of this memory, so after fork it only opens, redirects and
    // execs.
    std::vector<char*> argv;
    for (const std::string& arg : options.Args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // The environment is built before fork: the child of a threaded test may not allocate.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        bool replaced = false;
        // An inherited entry is dropped when it begins with "NAME=" for any override. For example,
        // with {"DISPLAY", ":7"} the entry "DISPLAY=:0" is skipped here and "DISPLAY=:7" is
        // appended below.
        for (const auto& [name, value] : options.Environment)
            replaced = replaced || text.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            environment.push_back(text);
    }
    for (const auto& [name, value] : options.Environment)
        environment.push_back(name + "=" + value);
    std::vector<char*> envp;
    // envp points into the strings of environment, so that vector must not change after this loop.
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string workingDirectory = options.WorkingDirectory.string();

    // A failed fork also leaves Pid at -1, as a failed mkdtemp does.
    Pid = fork();
    if (Pid == 0) {
        // In the child: only what exec needs.
        int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int nullFd = open("/dev/null", O_RDONLY);
        // Exit code 126 marks a failed redirect or chdir, and 127 a failed exec. Both reach
        // ExitCode in the same way as the program's own codes.
        if (outFd < 0 || errFd < 0 || nullFd < 0)
            _exit(126);
        // Standard input reads end of file at once, so the child never waits on the test's
        // terminal.
        dup2(nullFd, 0);
        dup2(outFd, 1);
        dup2(errFd, 2);
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0)
            _exit(126);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
}

NbChildProcess::~NbChildProcess()
{
    // Waiting after SIGKILL reaps the child.
    if (Pid > 0 && Running()) {
        kill(Pid, SIGKILL);
        Wait(std::chrono::seconds(5));
    }
    std::error_code ignored;
    if (!OutputDir.empty())
        std::filesystem::remove_all(OutputDir, ignored);
}

bool NbChildProcess::Running()
{
    // The status is collected once. After that, the stored ExitCode or KilledBy answers without
    // another waitpid.
    if (Pid <= 0 || ExitCode >= 0 || KilledBy != 0)
        return false;
    int status = 0;
    pid_t done = waitpid(Pid, &status, WNOHANG);
    // With WNOHANG, 0 means no change yet. Any answer other than the pid, including -1, counts as
    // still running.
    if (done != Pid)
        return true;
    if (WIFEXITED(status))
        ExitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        KilledBy = WTERMSIG(status);
    return false;
}

bool NbChildProcess::Wait(std::chrono::milliseconds timeout)
{
    return NbWaitUntil([this] { return !Running(); }, timeout);
}

void NbChildProcess::SendSignal(int signal)
{
    // Checking first keeps the signal from going to a pid that has already been reaped.
    if (Running())
        kill(Pid, signal);
}

std::string NbChildProcess::Stdout() const
{
    return ReadWhole(OutputDir / "stdout");
}

std::string NbChildProcess::Stderr() const
{
    return ReadWhole(OutputDir / "stderr");
}

NbProgramResult NbRunProgram(const NbChildOptions& options, std::chrono::milliseconds timeout)
{
    // When the timeout passes, the child's destructor kills it and removes its folder at return,
    // after its output has been read. ExitCode stays -1 in that case and when a signal ended the
    // child.
    NbChildProcess child(options);
    NbProgramResult result;
    result.Finished = child.Wait(timeout);
    result.ExitCode = child.ExitCode;
    result.Stdout = child.Stdout();
    result.Stderr = child.Stderr();
    return result;
}

NbForkedEnd NbRunForked(const std::function<int()>& body)
{
    NbForkedEnd end;
    const pid_t child = fork();
    if (child < 0)
        return end;
    // Only the low 8 bits of body's result survive WEXITSTATUS, so 256 reads as 0.
    if (child == 0)
        _exit(body());
    int status = 0;
    pid_t done;
    // A signal that interrupts waitpid does not end the wait; waitpid is simply called again.
    while ((done = waitpid(child, &status, 0)) < 0 && errno == EINTR) { }
    if (done != child)
        return end;
    if (WIFEXITED(status))
        end.ExitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        end.KilledBy = WTERMSIG(status);
    return end;
}
