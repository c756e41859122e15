// Driving editor windows in tests: running a dialog modally while scripted steps act on it
// from inside its modal loop, finding controls by id, kind and text, and saving what a
// window shows into the test's output folder.
#pragma once

#include <functional>
#include <string>

#include <wx/dialog.h>
#include <wx/window.h>

// Runs `dialog` modally; `step` runs once the modal loop is going (on its first idle) and
// should end it. A dialog still open after a generous bound is ended with -1 and the test
// fails. Answers the end code.
int NbRunModal(wxDialog& dialog, const std::function<void(wxDialog&)>& step);

// What a user does to end a dialog.
enum class NbDialogEnd { OkButton, Escape, CloseBox };
void NbEndDialogAs(wxDialog& dialog, NbDialogEnd how);

// The first window under `root` (itself included) with that id and class whose text
// (a text field's value, a choice's selection, else the label) is `text`; any text when
// `text` is null.
wxWindow* NbFindControl(wxWindow* root, int id, const wxClassInfo* kind, const char* text);

// Lets the toolkit lay out and draw what is pending.
void NbLetWindowsSettle();

// Shows `window` (a top-level window) and saves what the screen shows of it as a PNG under
// the build folder's "editor-screenshots"; answers the file's path, or "" when it could not
// be written.
std::string NbSaveScreenshot(wxWindow& window, const std::string& name);
