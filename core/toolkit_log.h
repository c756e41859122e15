// The toolkit's log (wxLogError, wxLogSysError, and what wxFileConfig reports while it reads
// a settings file) on standard error instead of in message boxes. The toolkit's own GUI log
// holds its messages while the game loop runs and shows them in a modal box later, at
// shut-down too, where the box keeps the program alive after its window has gone.
#pragma once

#include <memory>

class wxLog;

// Makes a standard-error log the toolkit's log for the rest of the run. A second call
// changes nothing. Start-up and shut-down call it.
void NbSendToolkitLogToStandardError();

// While the object lives the toolkit's log goes to standard error; then the log that was
// active before comes back.
class NbToolkitLogToStandardError {
public:
    NbToolkitLogToStandardError();
    ~NbToolkitLogToStandardError();
    NbToolkitLogToStandardError(const NbToolkitLogToStandardError&) = delete;
    NbToolkitLogToStandardError& operator=(const NbToolkitLogToStandardError&) = delete;

private:
    std::unique_ptr<wxLog> Scoped;
    wxLog* Previous = nullptr;
};
