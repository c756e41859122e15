// The window manager's request to close the main window (WM_DELETE_WINDOW), taken from the
// toolkit's X connection as it is read, before the toolkit sees it. The toolkit would drop
// it while a modal dialog is open, and cannot read it at all while the program's thread
// runs a long script or load; taken here, it becomes the program's own request to end,
// which reaches both.
#pragma once

// Watches the connection `display` (the toolkit's Xlib Display) for the request to close
// the top-level window that holds the X window `inside`. Each such request is removed
// from the event stream and `onClose` runs instead, within Xlib's reading of events: it
// must make no X call (async-signal-safe calls are right). One watch at a time; false
// when there is no display or window.
bool NbWatchCloseRequests(void* display, unsigned long inside, void (*onClose)() noexcept);
// Reads what the X server has sent on the watched connection so far, without dispatching
// anything, so that a close request is seen while the thread is busy. Nothing without a
// watch.
void NbReadCloseRequests();
// Puts the connection's event reading back as it was.
void NbStopWatchingCloseRequests();
