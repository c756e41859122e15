// The window manager's request to close the main window (WM_DELETE_WINDOW), taken from the
// toolkit's X connection as it is read, before the toolkit sees it. The toolkit would drop
// it while a modal dialog is open, and cannot read it at all while the program's thread
// runs a long script or load; taken here, it becomes the program's own request to end,
// which reaches both. So does the main window destroyed by another client, which would
// otherwise end the program at the first X error that follows, unsaved.
#pragma once

// Watches the connection `display` (the toolkit's Xlib Display) for the request to close
// the top-level window that holds the X window `inside`. Each such request is removed
// from the event stream and `onClose` runs instead, within Xlib's reading of events: it
// must make no X call (async-signal-safe calls are right). When that window or one above
// it is destroyed, `onDestroyed` runs the same way, and from then on, to the end of the
// program, X errors on the connection are ignored: what the program still asks of the gone
// window fails until its close is done. One watch at a time; false when there is no
// display or window.
bool NbWatchCloseRequests(void* display, unsigned long inside, void (*onClose)() noexcept,
    void (*onDestroyed)() noexcept);
// Reads what the X server has sent on the watched connection so far, without dispatching
// anything, so that a close request is seen while the thread is busy. Nothing without a
// watch.
void NbReadCloseRequests();
// Puts the connection's event reading, and the error handler unless the window is gone,
// back as they were.
void NbStopWatchingCloseRequests();
