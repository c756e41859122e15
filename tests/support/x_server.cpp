// Private Xvfb servers and small X requests for tests.
#include "tests/support/x_server.h"

#include <csignal>
#include <cstring>
#include <sstream>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include "tests/support/child_process.h"

NbPrivateXServer::NbPrivateXServer(int width, int height)
{
    int ready[2];
    // Without a pipe no server is started, so Ok() and Stop() both report false.
    if (pipe(ready) != 0)
        return;
    NbChildOptions options;
    std::ostringstream screen;
    // The screen's geometry with a 24-bit depth, such as "1280x1024x24".
    screen << width << "x" << height << "x24";
    // Xvfb writes its display number to the descriptor once it accepts clients.
    options.Args = { "Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", screen.str(),
        "-nolisten", "tcp", "-noreset" };
    Server = std::make_unique<NbChildProcess>(options);
    // The parent's copy of the write end is closed, so the read below can reach end of file once
    // no other holder is left.
    close(ready[1]);
    std::string number;
    char c = 0;
    // The read ends when the server writes its line, or with end of file if it dies.
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    // Both a display number and a live server are needed; otherwise DisplayName stays empty and
    // Ok() is false.
    if (!number.empty() && Server->Running())
        DisplayName = ":" + number;
}

NbPrivateXServer::~NbPrivateXServer()
{
    Stop();
}

bool NbPrivateXServer::Stop()
{
    // With no server there is nothing to stop, so the result is false.
    if (!Server)
        return false;
    // Sends SIGTERM, then waits up to five seconds for the process to end; the result is Wait's.
    Server->SendSignal(SIGTERM);
    return Server->Wait(std::chrono::seconds(5));
}

namespace {
class XConnection {
public:
    // Each helper below opens its own connection and closes it when the object goes. Dpy is null
    // when the display cannot be opened, and every caller checks for that.
    explicit XConnection(const std::string& name)
        : Dpy(XOpenDisplay(name.c_str()))
    {
    }
    ~XConnection()
    {
        if (Dpy)
            XCloseDisplay(Dpy);
    }
    Display* Dpy;
};

// A window that is gone by the time it is asked about is an answer, not a test failure:
// X errors are ignored while one of these lives (the previous handler comes back after).
class IgnoredErrors {
public:
    // Xlib's error handler is global to the process. The lambda captures nothing, so it converts
    // to the function pointer Xlib needs, and returning 0 drops the error.
    IgnoredErrors()
        : Previous(XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }))
    {
    }
    ~IgnoredErrors() { XSetErrorHandler(Previous); }

private:
    XErrorHandler Previous;
};
} // namespace

bool NbAddScreenModes(
    const std::string& display, int width, int height, const std::vector<int>& rates)
{
    XConnection x(display);
    if (!x.Dpy)
        return false;
    Window root = DefaultRootWindow(x.Dpy);
    XRRScreenResources* resources = XRRGetScreenResources(x.Dpy, root);
    // Modes are added to the first output only. No resources or no outputs gives false.
    if (!resources || resources->noutput < 1) {
        if (resources)
            XRRFreeScreenResources(resources);
        return false;
    }
    for (int rate : rates) {
        XRRModeInfo mode;
        std::memset(&mode, 0, sizeof mode);
        std::string name
            = std::to_string(width) + "x" + std::to_string(height) + "_" + std::to_string(rate);
        mode.width = static_cast<unsigned>(width);
        mode.height = static_cast<unsigned>(height);
        // Each sync start and end falls between the visible size and the total, on both axes.
        mode.hTotal = static_cast<unsigned>(width + 200);
        mode.vTotal = static_cast<unsigned>(height + 20);
        mode.hSyncStart = mode.width + 40;
        mode.hSyncEnd = mode.width + 120;
        mode.vSyncStart = mode.height + 1;
        mode.vSyncEnd = mode.height + 4;
        // The server derives the rate from the clock and the totals.
        mode.dotClock = static_cast<unsigned long>(mode.hTotal) * mode.vTotal
            * static_cast<unsigned long>(rate);
        // `name` lives until the end of this pass, past XRRCreateMode, which reads it.
        mode.name = name.data();
        mode.nameLength = static_cast<unsigned>(name.size());
        RRMode id = XRRCreateMode(x.Dpy, root, &mode);
        XRRAddOutputMode(x.Dpy, resources->outputs[0], id);
    }
    XRRFreeScreenResources(resources);
    // XSync makes the server act on the requests before the connection closes, so other clients
    // see the new modes.
    XSync(x.Dpy, False);
    return true;
}

NbScreenMode NbCurrentScreenMode(const std::string& display)
{
    XConnection x(display);
    NbScreenMode result;
    if (!x.Dpy)
        return result;
    XRRScreenConfiguration* config = XRRGetScreenInfo(x.Dpy, DefaultRootWindow(x.Dpy));
    if (!config)
        return result;
    Rotation rotation;
    SizeID size = XRRConfigCurrentConfiguration(config, &rotation);
    int count = 0;
    XRRScreenSize* sizes = XRRConfigSizes(config, &count);
    // The size index is used only when it lies within the list; the rate is read either way.
    if (size < count) {
        result.Width = sizes[size].width;
        result.Height = sizes[size].height;
    }
    result.Rate = XRRConfigCurrentRate(config);
    XRRFreeScreenConfigInfo(config);
    return result;
}

NbWindowBox NbWindowGeometry(const std::string& display, unsigned long window)
{
    XConnection x(display);
    // Declared after the connection, so it is destroyed first and the previous handler is back
    // before the display closes.
    IgnoredErrors ignored;
    NbWindowBox box;
    XWindowAttributes attributes;
    // A window that no longer exists makes XGetWindowAttributes fail, which gives the all-zero
    // box.
    if (!x.Dpy || !XGetWindowAttributes(x.Dpy, window, &attributes))
        return box;
    return { attributes.x, attributes.y, attributes.width, attributes.height };
}

std::vector<unsigned long> NbChildWindows(const std::string& display, unsigned long window)
{
    XConnection x(display);
    IgnoredErrors ignored;
    std::vector<unsigned long> children;
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    if (!x.Dpy || !XQueryTree(x.Dpy, window, &root, &parent, &list, &count))
        return children;
    // The list comes in the server's stacking order and is freed with XFree once it has been
    // copied.
    children.assign(list, list + count);
    if (list)
        XFree(list);
    return children;
}

std::string NbScreenImage::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width || y >= Height || Empty())
        return "none";
    // Three bytes per pixel, row after row: in a 4-pixel-wide image, pixel (1, 2) starts at (2 * 4
    // + 1) * 3 = 27.
    const size_t at = (size_t(y) * Width + x) * 3;
    return std::to_string(Rgb[at]) + "," + std::to_string(Rgb[at + 1]) + ","
        + std::to_string(Rgb[at + 2]);
}

NbScreenImage NbGrabScreen(const std::string& display)
{
    XConnection x(display);
    NbScreenImage image;
    if (!x.Dpy)
        return image;
    const Window root = DefaultRootWindow(x.Dpy);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x.Dpy, root, &attributes))
        return image;
    // Reads the whole root window at once in ZPixmap, so each pixel comes through XGetPixel and is
    // split with the image's own masks.
    XImage* pixels = XGetImage(x.Dpy, root, 0, 0, static_cast<unsigned>(attributes.width),
        static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!pixels)
        return image;
    image.Width = attributes.width;
    image.Height = attributes.height;
    image.Rgb.resize(size_t(image.Width) * image.Height * 3);
    // Finds the mask's lowest set bit, then scales the field to 0..255. Mask 0xF800 gives a shift
    // of 11 and a 5-bit field, so 31 becomes 255 and 16 becomes 131. An absent mask gives 0.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        if (mask == 0)
            return uint8_t { 0 };
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        const unsigned long bits = mask >> shift;
        return static_cast<uint8_t>(((pixel >> shift) & bits) * 255 / bits);
    };
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const unsigned long pixel = XGetPixel(pixels, x, y);
            uint8_t* out = &image.Rgb[(size_t(y) * image.Width + x) * 3];
            out[0] = channel(pixel, pixels->red_mask);
            out[1] = channel(pixel, pixels->green_mask);
            out[2] = channel(pixel, pixels->blue_mask);
        }
    XDestroyImage(pixels);
    return image;
}

bool NbRequestWindowClose(const std::string& display, unsigned long window)
{
    XConnection x(display);
    if (!x.Dpy)
        return false;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x.Dpy, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // A WM_PROTOCOLS message carrying WM_DELETE_WINDOW, the same one a window manager sends; the
    // receiving client decides whether to close.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x.Dpy, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask, the event goes to the client that created the window.
    Status sent = XSendEvent(x.Dpy, window, False, NoEventMask, &event);
    XSync(x.Dpy, False);
    // True means the event was sent, not that the window closed.
    return sent != 0;
}

std::vector<unsigned long> NbFindWindows(const std::string& display, const std::string& name)
{
    return NbSearchWindows(display, { "--name", name });
}

namespace {
NbProgramResult RunXdotool(const std::string& display, const std::vector<std::string>& args)
{
    NbChildOptions options;
    options.Args = { "xdotool" };
    options.Args.insert(options.Args.end(), args.begin(), args.end());
    // DISPLAY points xdotool at the given server, and each run is given ten seconds.
    options.Environment = { { "DISPLAY", display } };
    return NbRunProgram(options, std::chrono::seconds(10));
}
} // namespace

std::vector<unsigned long> NbSearchWindows(
    const std::string& display, const std::vector<std::string>& args)
{
    std::vector<std::string> search = { "search" };
    search.insert(search.end(), args.begin(), args.end());
    std::istringstream lines(RunXdotool(display, search).Stdout);
    std::vector<unsigned long> windows;
    unsigned long id = 0;
    // Window ids are read as whitespace-separated numbers until the first token that is not one.
    while (lines >> id)
        windows.push_back(id);
    return windows;
}

bool NbXdotool(const std::string& display, const std::vector<std::string>& args)
{
    const NbProgramResult result = RunXdotool(display, args);
    // A run that did not finish counts as a failure, whatever its exit code.
    return result.Finished && result.ExitCode == 0;
}
