// The single-instance check.
#include "shell/single_instance.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/snglinst.h>

std::unique_ptr<wxSingleInstanceChecker> NbClaimSingleInstance(
    const wxString& name, const wxString& directory)
{
    // On this platform the claim is a file: a hidden one, so that it never meets a folder
    // of the program's own name in the home folder.
    // When no claim can be made at all (an unwritable home folder), the program runs.
    auto checker = std::make_unique<wxSingleInstanceChecker>();
    if (checker->Create("." + name + ".lock", directory) && checker->IsAnotherRunning()) {
        wxLogError(_("Another program instance is already running, aborting."));
        return nullptr;
    }
    return checker;
}
