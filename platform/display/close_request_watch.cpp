// The close request of the main window, and its end at another client's hands, taken where
// Xlib turns wire events into events.
#include "platform/display/close_request_watch.h"

#include <algorithm>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xproto.h>

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

struct Watch {
    Display* Connection = nullptr;
    // The window and every window above it up to the root: the top-level window the window
    // manager asks to close is one of them, whatever frames it added.
    std::vector<Window> Windows;
    Atom Protocols = None;
    Atom DeleteWindow = None;
    WireToEvent PreviousClientMessage = nullptr;
    WireToEvent PreviousDestroyNotify = nullptr;
    void (*OnClose)() noexcept = nullptr;
    void (*OnDestroyed)() noexcept = nullptr;
};

Watch* Current = nullptr;

// The connection whose watched window was destroyed.
Display* WindowGone = nullptr;
// The connection whose errors pass through the watch's hook, and the hooks it replaced, by
// error code. Once the window is gone the hook stays to the end of the program.
using WireToError = Bool (*)(Display*, XErrorEvent*, xError*);
Display* ErrorsHookedOn = nullptr;
WireToError PreviousWireToError[256] = {};

bool IsWatched(const Watch& watch, Window window)
{
    return std::find(watch.Windows.begin(), watch.Windows.end(), window) != watch.Windows.end();
}

bool IsCloseRequest(const Watch& watch, const XEvent& event)
{
    if (event.type != ClientMessage)
        return false;
    const XClientMessageEvent& message = event.xclient;
    return message.message_type == watch.Protocols && message.format == 32
        && static_cast<Atom>(message.data.l[0]) == watch.DeleteWindow
        && IsWatched(watch, message.window);
}

Bool TakeCloseRequest(Display* display, XEvent* event, xEvent* wire)
{
    const Watch* watch = Current;
    const WireToEvent convert = watch != nullptr && watch->PreviousClientMessage != nullptr
        ? watch->PreviousClientMessage
        : _XWireToEvent;
    const Bool keep = convert(display, event, wire);
    if (watch == nullptr || display != watch->Connection || !keep
        || !IsCloseRequest(*watch, *event))
        return keep;
    watch->OnClose();
    return False;
}

// One of the windows destroyed, most often by another client (a tool, a window manager that
// misbehaves). The event goes on to the toolkit, which learns from it that the window is
// gone.
Bool NoticeDestroyedWindow(Display* display, XEvent* event, xEvent* wire)
{
    Watch* watch = Current;
    const WireToEvent convert = watch != nullptr && watch->PreviousDestroyNotify != nullptr
        ? watch->PreviousDestroyNotify
        : _XWireToEvent;
    const Bool keep = convert(display, event, wire);
    if (watch != nullptr && display == watch->Connection && keep && event->type == DestroyNotify
        && IsWatched(*watch, event->xdestroywindow.window)) {
        WindowGone = display;
        watch->OnDestroyed();
    }
    return keep;
}

// Once the window is gone, what the program still asks of it until its close has run
// (drawing into it, its place on the screen) fails, and the errors come back late, also
// after the watch. The toolkit's handler would end the program at the first of them,
// before "Game.cnf" is written, and it is the handler in force whenever the toolkit traps
// errors of its own: so they are dropped before any handler sees them. Every error on that
// connection from then on is taken as one of those: the program is closing.
Bool DropErrorsOnceWindowGone(Display* display, XErrorEvent* error, xError* wire)
{
    if (display == WindowGone)
        return False;
    const WireToError previous = PreviousWireToError[error->error_code & 0xFF];
    return previous != nullptr ? previous(display, error, wire) : True;
}

// A request read before the watch began waits in the connection's queue.
Bool QueuedCloseRequest(Display*, XEvent* event, XPointer watch)
{
    return IsCloseRequest(*reinterpret_cast<const Watch*>(watch), *event) ? True : False;
}

} // namespace

bool NbWatchCloseRequests(
    void* display, unsigned long inside, void (*onClose)() noexcept, void (*onDestroyed)() noexcept)
{
    NbStopWatchingCloseRequests();
    auto* connection = static_cast<Display*>(display);
    if (connection == nullptr || inside == 0 || onClose == nullptr || onDestroyed == nullptr)
        return false;
    auto watch = new Watch;
    watch->Connection = connection;
    watch->OnClose = onClose;
    watch->OnDestroyed = onDestroyed;
    watch->Protocols = XInternAtom(connection, "WM_PROTOCOLS", False);
    watch->DeleteWindow = XInternAtom(connection, "WM_DELETE_WINDOW", False);
    for (Window window = inside; window != 0;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(connection, window, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (window == root)
            break;
        watch->Windows.push_back(window);
        window = parent;
    }
    if (watch->Windows.empty()) {
        delete watch;
        return false;
    }
    // The handlers are the connection's own for every client message and every destroyed
    // window: the previous ones still turn each into an event first. Errors pass as before
    // until a window of the watch is gone.
    watch->PreviousClientMessage = XESetWireToEvent(connection, ClientMessage, TakeCloseRequest);
    watch->PreviousDestroyNotify
        = XESetWireToEvent(connection, DestroyNotify, NoticeDestroyedWindow);
    // Set up front: Xlib's reading of events, where the window is seen gone, holds the
    // connection's lock, which setting these takes.
    if (ErrorsHookedOn != connection && WindowGone == nullptr) {
        for (int code = 1; code < 256; ++code)
            PreviousWireToError[code]
                = XESetWireToError(connection, code, DropErrorsOnceWindowGone);
        ErrorsHookedOn = connection;
    }
    Current = watch;
    NbReadCloseRequests();
    return true;
}

void NbReadCloseRequests()
{
    Watch* watch = Current;
    if (watch == nullptr)
        return;
    // Reads what has arrived, which the watch takes as it is read; a request read before
    // the watch began is taken from the queue. No other event is taken.
    XEvent request;
    if (XCheckIfEvent(
            watch->Connection, &request, QueuedCloseRequest, reinterpret_cast<XPointer>(watch)))
        watch->OnClose();
}

void NbStopWatchingCloseRequests()
{
    Watch* watch = Current;
    if (watch == nullptr)
        return;
    XESetWireToEvent(watch->Connection, ClientMessage, watch->PreviousClientMessage);
    XESetWireToEvent(watch->Connection, DestroyNotify, watch->PreviousDestroyNotify);
    if (ErrorsHookedOn != nullptr && WindowGone == nullptr) {
        for (int code = 1; code < 256; ++code)
            XESetWireToError(ErrorsHookedOn, code, PreviousWireToError[code]);
        ErrorsHookedOn = nullptr;
    }
    Current = nullptr;
    delete watch;
}
