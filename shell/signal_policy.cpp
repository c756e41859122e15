// Signal handlers and the self-pipe that carries termination requests into the toolkit's
// event loop.
#include "shell/signal_policy.h"

#include <atomic>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>

#include "core/fault.h"
#include "core/termination.h"

namespace {
// Each signal listed here gets a one-shot handler that prints the fault text and then lets the
// signal take its default action.
constexpr int FatalSignals[] = { SIGSEGV, SIGFPE, SIGILL, SIGABRT };
constexpr int CloseSignals[] = { SIGTERM, SIGINT, SIGHUP };
// Installed in this order; the previous handlers are kept to put back.
constexpr int AllSignals[] = { SIGSEGV, SIGFPE, SIGILL, SIGTERM, SIGABRT, SIGINT, SIGHUP };
constexpr int SignalCount = sizeof AllSignals / sizeof AllSignals[0];

// A value of -1 means no pipe is registered. It is atomic because the signal handlers read it
// while the constructor and destructor write it.
std::atomic<int> CloseRequestPipe { -1 };
std::atomic<NbSignalPolicy::FatalCleanup> Cleanup { nullptr };
// Holds the handlers that were in place before, indexed like AllSignals, so the destructor can
// restore them.
struct sigaction Previous[SignalCount];
bool Installed = false;

// SIGINT and SIGHUP have no fault code. They map to -1, which NbFormatFaultText prints as "Unknown
// fault".
int FaultCodeOf(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV:
        return NbFaultAccessViolation;
    case SIGFPE:
        return NbFaultDivideByZero;
    case SIGILL:
        return NbFaultIllegalInstruction;
    case SIGTERM:
        return NbFaultTerminationRequest;
    case SIGABRT:
        return NbFaultAbnormalTermination;
    default:
        return -1;
    }
}

void OnFatalSignal(int signalNumber)
{
    // The text is not null-terminated. It is written raw with its returned length through write(),
    // which, unlike stdio, may be called inside a handler.
    char text[512];
    const size_t length
        = NbFormatFaultText(signalNumber, NbRunningScriptCode::Current(), text, sizeof text);
    ssize_t ignored = write(STDERR_FILENO, text, length);
    (void)ignored;
    if (NbSignalPolicy::FatalCleanup cleanup = Cleanup.load())
        cleanup();
    // The handler was reset to the default on entry: the signal raised again ends the
    // program once this handler returns (a real fault would also recur on return).
    raise(signalNumber);
}

void OnCloseSignal(int)
{
    NbAskForOrderlyClose();
}

// Copies characters until the end of the text or of the buffer, whichever comes first, and returns
// the next free position. Text that does not fit is dropped without notice.
size_t Append(char* buffer, size_t size, size_t at, const char* text) noexcept
{
    for (; *text && at < size; ++text, ++at)
        buffer[at] = *text;
    return at;
}
} // namespace

// Reads the self-pipe in the toolkit's event loop and passes each burst of requests on.
class NbSignalPolicy::CloseRequests : public wxEventLoopSourceHandler {
public:
    explicit CloseRequests(std::function<void()> onCloseRequest)
        : OnRequest(std::move(onCloseRequest))
    {
        int ends[2];
        // The pipe is non-blocking, so a handler's write never blocks and the drain loop stops
        // once the pipe is empty. If pipe2 fails, WriteEnd stays -1 and a close request only sets
        // the termination flag.
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        ReadEnd = ends[0];
        WriteEnd = ends[1];
        Source = wxEventLoopBase::AddSourceForFD(ReadEnd, this, wxEVENT_SOURCE_INPUT);
    }

    ~CloseRequests() override
    {
        delete Source;
        if (ReadEnd >= 0)
            close(ReadEnd);
        if (WriteEnd >= 0)
            close(WriteEnd);
    }

    void OnReadWaiting() override
    {
        char drained[64];
        // Several signals that arrive before the loop wakes are drained together and cause a
        // single OnRequest call.
        while (read(ReadEnd, drained, sizeof drained) > 0) { }
        if (OnRequest)
            OnRequest();
    }
    void OnWriteWaiting() override { }
    void OnExceptionWaiting() override { }

    int WriteEnd = -1;

private:
    std::function<void()> OnRequest;
    int ReadEnd = -1;
    wxEventLoopSource* Source = nullptr;
};

NbSignalPolicy::NbSignalPolicy(std::function<void()> onCloseRequest, FatalCleanup cleanup)
    : Requests(std::make_unique<CloseRequests>(std::move(onCloseRequest)))
{
    // Previous and CloseRequestPipe are globals, so a second policy would overwrite the saved
    // handlers.
    assert(!Installed && "one signal policy at a time");
    Installed = true;
    Cleanup.store(cleanup);
    CloseRequestPipe.store(Requests->WriteEnd);

    for (int i = 0; i < SignalCount; ++i) {
        const int signalNumber = AllSignals[i];
        struct sigaction action = {};
        sigemptyset(&action.sa_mask);
        bool fatal = false;
        for (int f : FatalSignals)
            fatal = fatal || f == signalNumber;
        if (fatal) {
            action.sa_handler = OnFatalSignal;
            // SA_RESETHAND puts back the default action before the handler runs, so its raise()
            // ends the program. SA_RESTART lets system calls that a close signal interrupts resume
            // instead of failing with EINTR.
            action.sa_flags = SA_RESETHAND;
        } else {
            action.sa_handler = OnCloseSignal;
            action.sa_flags = SA_RESTART;
        }
        sigaction(signalNumber, &action, &Previous[i]);
    }
    // Checks only that the two lists add up to AllSignals in count, not that every signal in it
    // appears in one of them.
    static_assert(
        sizeof CloseSignals / sizeof CloseSignals[0] + sizeof FatalSignals / sizeof FatalSignals[0]
        == SignalCount);
}

NbSignalPolicy::~NbSignalPolicy()
{
    // The handlers are restored and the pipe is cleared before Requests is destroyed and the pipe
    // is closed, so no handler writes to a closed descriptor.
    for (int i = 0; i < SignalCount; ++i)
        sigaction(AllSignals[i], &Previous[i], nullptr);
    CloseRequestPipe.store(-1);
    Cleanup.store(nullptr);
    Installed = false;
}

void NbAskForOrderlyClose() noexcept
{
    // A handler can interrupt code that is about to read errno, so the value is saved and restored
    // around the write.
    const int savedErrno = errno;
    NbRequestTermination();
    const int pipe = CloseRequestPipe.load();
    if (pipe >= 0) {
        const char request = 1;
        ssize_t ignored = write(pipe, &request, 1);
        (void)ignored;
    }
    errno = savedErrno;
}

size_t NbFormatFaultText(
    int signalNumber, const char* scriptCode, char* buffer, size_t size) noexcept
{
    const int code = FaultCodeOf(signalNumber);
    const char* name = code >= 0 ? NbFaultName(code) : "Unknown fault";
    size_t at = 0;
    if (scriptCode) {
        at = Append(buffer, size, at, "Fatal Script Error: ");
        at = Append(buffer, size, at, name);
        at = Append(buffer, size, at, " at ");
        // The name comes from a script: printable characters only, and not too many.
        for (int i = 0; scriptCode[i] && i < 200 && at < size; ++i, ++at) {
            const unsigned char c = static_cast<unsigned char>(scriptCode[i]);
            buffer[at] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
        }
    } else {
        at = Append(buffer, size, at, "Fatal Error! ");
        at = Append(buffer, size, at, name);
    }
    // When the buffer is already full, the newline is dropped as well.
    return Append(buffer, size, at, "\n");
}
