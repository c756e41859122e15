// The toolkit's log on standard error.
#include "core/toolkit_log.h"

#include <cstdio>

#include <wx/log.h>

namespace {

// One line per message, as a game maker reads it in a terminal; the toolkit's formatter
// has already put the time and the kind ("Error: ") in front.
class NbStandardErrorLog : public wxLog {
protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& text) override
    {
        const wxScopedCharBuffer utf8 = text.utf8_str();
        std::fprintf(stderr, "nbengine: %s\n", utf8.data());
        std::fflush(stderr);
    }
};

} // namespace

void NbSendToolkitLogToStandardError()
{
    // Already on standard error (ours, or one installed at start-up): leave it.
    wxLog* active = wxLog::GetActiveTarget();
    if (dynamic_cast<NbStandardErrorLog*>(active) != nullptr
        || dynamic_cast<wxLogStderr*>(active) != nullptr)
        return;
    delete wxLog::SetActiveTarget(new NbStandardErrorLog);
}

NbToolkitLogToStandardError::NbToolkitLogToStandardError()
    : Scoped(std::make_unique<NbStandardErrorLog>())
{
    Previous = wxLog::SetActiveTarget(Scoped.get());
}

NbToolkitLogToStandardError::~NbToolkitLogToStandardError()
{
    // A log installed meanwhile by someone else stays, and holds ours as its previous one:
    // ours is then left to it.
    if (wxLog::GetActiveTarget() == Scoped.get())
        wxLog::SetActiveTarget(Previous);
    else
        (void)Scoped.release();
}
