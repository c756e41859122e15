// One running program per application name.
#pragma once

#include <memory>

#include <wx/string.h>

class wxSingleInstanceChecker;

// Claims the name for this process and returns the claim, held until it is destroyed.
// When another process holds it, logs "Another program instance is already running,
// aborting." through the toolkit's error log and returns null. The claim is a lock file
// in `directory` (the home folder when empty).
std::unique_ptr<wxSingleInstanceChecker> NbClaimSingleInstance(
    const wxString& name, const wxString& directory = wxEmptyString);
