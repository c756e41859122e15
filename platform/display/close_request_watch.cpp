// The close request of the main window, taken where Xlib turns wire events into events.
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
    WireToEvent Previous = nullptr;
    void (*OnClose)() noexcept = nullptr;
};

Watch* Current = nullptr;

bool IsCloseRequest(const Watch& watch, const XEvent& event)
{
    if (event.type != ClientMessage)
        return false;
    const XClientMessageEvent& message = event.xclient;
    return message.message_type == watch.Protocols && message.format == 32
        && static_cast<Atom>(message.data.l[0]) == watch.DeleteWindow
        && std::find(watch.Windows.begin(), watch.Windows.end(), message.window)
        != watch.Windows.end();
}

Bool TakeCloseRequest(Display* display, XEvent* event, xEvent* wire)
{
    const Watch* watch = Current;
    const WireToEvent convert
        = watch != nullptr && watch->Previous != nullptr ? watch->Previous : _XWireToEvent;
    const Bool keep = convert(display, event, wire);
    if (watch == nullptr || display != watch->Connection || !keep
        || !IsCloseRequest(*watch, *event))
        return keep;
    watch->OnClose();
    return False;
}

// A request read before the watch began waits in the connection's queue.
Bool QueuedCloseRequest(Display*, XEvent* event, XPointer watch)
{
    return IsCloseRequest(*reinterpret_cast<const Watch*>(watch), *event) ? True : False;
}

} // namespace

bool NbWatchCloseRequests(void* display, unsigned long inside, void (*onClose)() noexcept)
{
    NbStopWatchingCloseRequests();
    auto* connection = static_cast<Display*>(display);
    if (connection == nullptr || inside == 0 || onClose == nullptr)
        return false;
    auto watch = new Watch;
    watch->Connection = connection;
    watch->OnClose = onClose;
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
    // The handler is the connection's own for every client message: the previous one still
    // turns each into an event first.
    watch->Previous = XESetWireToEvent(connection, ClientMessage, TakeCloseRequest);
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
    XESetWireToEvent(watch->Connection, ClientMessage, watch->Previous);
    Current = nullptr;
    delete watch;
}
