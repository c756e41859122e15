// Full-screen windows fitted to the screen, through a connection of our own.
#include "platform/display/screen_fit.h"

#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
// This process's windows carry its id (the toolkit sets the property on its top-level
// windows).
bool OwnedByThisProcess(Display* display, Window window, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for one 32-bit item; Xlib hands back 32-bit data as longs, hence the unsigned long read
    // below.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
            &count, &after, &data)
            != Success
        || data == nullptr)
        return false;
    // A window without the property, or with a property of any other type, format or length, is
    // not counted as this process's.
    const bool ours = type == XA_CARDINAL && format == 32 && count == 1
        && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == getpid();
    XFree(data);
    return ours;
}
} // namespace

int NbFitOversizedFullScreenWindows(const char* displayName)
{
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return 0;
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    // Only an atom that already exists is looked up; when none does, no window is inspected.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    int fitted = 0;
    // Only direct children of the root are looked at, so windows that a window manager reparented
    // are not found.
    if (pidAtom != None
        && XQueryTree(display, RootWindow(display, screen), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            // Only windows exactly one pixel too wide and one too tall are moved; any other size
            // is left alone.
            if (!XGetWindowAttributes(display, children[i], &attributes)
                || attributes.width != width + 1 || attributes.height != height + 1
                || !OwnedByThisProcess(display, children[i], pidAtom))
                continue;
            XMoveResizeWindow(display, children[i], 0, 0, static_cast<unsigned>(width),
                static_cast<unsigned>(height));
            ++fitted;
        }
        if (children)
            XFree(children);
    }
    // The sync makes the move requests reach the server before the connection closes; the count is
    // of the requests made.
    XSync(display, False);
    XCloseDisplay(display);
    return fitted;
}
