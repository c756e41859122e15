// The XRandR back end of the display-mode layer. It keeps a connection of its own to the X
// server, separate from the toolkit's, so that a fatal-signal handler can put the display
// back by writing one prepared request to that connection's socket.
#include "platform/display/display_mode.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/randrproto.h>

namespace {

// What the fault path writes: a SetScreenConfig request that returns to the mode the
// switcher left, and the socket to write it to (-1 when nothing is to be restored).
struct EmergencyRestore {
    xRRSetScreenConfigReq Request;
    std::atomic<int> Socket { -1 };
    // Set while Xlib uses the connection, so that a fault there does not interleave bytes.
    std::atomic<bool> ConnectionBusy { false };
};
static_assert(sizeof(xRRSetScreenConfigReq) == sz_xRRSetScreenConfigReq);
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

EmergencyRestore Emergency;

class BusyConnection {
public:
    BusyConnection() { Emergency.ConnectionBusy.store(true); }
    ~BusyConnection() { Emergency.ConnectionBusy.store(false); }
};

int BitsPerPixelOfDepth(Display* display, int depth)
{
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    int bits = 0;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth)
            bits = formats[i].bits_per_pixel;
    if (formats)
        XFree(formats);
    return bits;
}

class XRandRDisplayModes : public NbDisplayModeSwitcher {
public:
    XRandRDisplayModes(Display* display, int majorOpcode)
        : Connection(display)
        , Root(DefaultRootWindow(display))
        , MajorOpcode(majorOpcode)
    {
    }

    ~XRandRDisplayModes() override
    {
        Restore();
        XCloseDisplay(Connection);
    }

    bool TestMode(const NbDisplayMode& mode) override
    {
        BusyConnection busy;
        // An X screen keeps its depth; a depth fits when the screen stores pixels in that
        // many bits (24-bit colour is stored in 32).
        if (BitsPerPixelOfDepth(Connection, DefaultDepth(Connection, DefaultScreen(Connection)))
            != mode.BitsPerPixel)
            return false;
        XRRScreenConfiguration* config = XRRGetScreenInfo(Connection, Root);
        if (!config)
            return false;
        const int size = FindSize(config, mode);
        bool fits = size >= 0 && (mode.RefreshRate == 0 || HasRate(config, size, mode.RefreshRate));
        XRRFreeScreenConfigInfo(config);
        return fits;
    }

    bool ApplyMode(const NbDisplayMode& mode) override
    {
        BusyConnection busy;
        XRRScreenConfiguration* config = XRRGetScreenInfo(Connection, Root);
        if (!config)
            return false;
        const int size = FindSize(config, mode);
        if (size < 0) {
            XRRFreeScreenConfigInfo(config);
            return false;
        }
        Rotation rotation = RR_Rotate_0;
        const SizeID currentSize = XRRConfigCurrentConfiguration(config, &rotation);
        if (!Switched) {
            OriginalSize = currentSize;
            OriginalRotation = rotation;
            OriginalRate = XRRConfigCurrentRate(config);
        }
        Status status = XRRSetScreenConfigAndRate(Connection, config, Root, size, rotation,
            static_cast<short>(mode.RefreshRate), CurrentTime);
        XRRFreeScreenConfigInfo(config);
        XSync(Connection, False);
        if (status != RRSetConfigSuccess)
            return false;
        Switched = true;
        ArmEmergencyRestore();
        return true;
    }

    void Restore() override
    {
        if (!Switched)
            return;
        DisarmEmergencyRestore();
        BusyConnection busy;
        XRRScreenConfiguration* config = XRRGetScreenInfo(Connection, Root);
        if (config) {
            XRRSetScreenConfigAndRate(Connection, config, Root, OriginalSize, OriginalRotation,
                OriginalRate, CurrentTime);
            XRRFreeScreenConfigInfo(config);
            XSync(Connection, False);
        }
        Switched = false;
    }

    bool Changed() const override { return Switched; }

private:
    static int FindSize(XRRScreenConfiguration* config, const NbDisplayMode& mode)
    {
        int count = 0;
        XRRScreenSize* sizes = XRRConfigSizes(config, &count);
        for (int i = 0; i < count; ++i)
            if (sizes[i].width == mode.Width && sizes[i].height == mode.Height)
                return i;
        return -1;
    }

    static bool HasRate(XRRScreenConfiguration* config, int size, int rate)
    {
        int count = 0;
        short* rates = XRRConfigRates(config, size, &count);
        for (int i = 0; i < count; ++i)
            if (rates[i] == rate)
                return true;
        return false;
    }

    // The server accepts a SetScreenConfig only with its current configuration time, so
    // the request is prepared after the switch, when that time is known.
    void ArmEmergencyRestore()
    {
        XRRScreenConfiguration* config = XRRGetScreenInfo(Connection, Root);
        if (!config)
            return;
        Time configTime = 0;
        XRRConfigTimes(config, &configTime);
        XRRFreeScreenConfigInfo(config);

        xRRSetScreenConfigReq request;
        std::memset(&request, 0, sizeof request);
        request.reqType = static_cast<CARD8>(MajorOpcode);
        request.randrReqType = X_RRSetScreenConfig;
        request.length = sz_xRRSetScreenConfigReq / 4;
        request.drawable = static_cast<CARD32>(Root);
        request.timestamp = CurrentTime;
        request.configTimestamp = static_cast<CARD32>(configTime);
        request.sizeID = OriginalSize;
        request.rotation = OriginalRotation;
        request.rate = static_cast<CARD16>(OriginalRate);
        Emergency.Socket.store(-1);
        Emergency.Request = request;
        Emergency.Socket.store(ConnectionNumber(Connection));
    }

    static void DisarmEmergencyRestore() { Emergency.Socket.store(-1); }

    Display* Connection;
    Window Root;
    int MajorOpcode;
    bool Switched = false;
    SizeID OriginalSize = 0;
    Rotation OriginalRotation = RR_Rotate_0;
    short OriginalRate = 0;
};

// Writes the prepared request and waits for the server's answer.
void RestoreAfterFault() noexcept
{
    const int socket = Emergency.Socket.exchange(-1);
    if (socket < 0 || Emergency.ConnectionBusy.load())
        return;
    const char* bytes = reinterpret_cast<const char*>(&Emergency.Request);
    size_t left = sizeof Emergency.Request;
    while (left > 0) {
        ssize_t written = write(socket, bytes, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        left -= static_cast<size_t>(written);
    }
    // Wait for the answer: a server that sees the connection close before it has read the
    // request drops it. Nothing else is pending on this connection (every use ends with a
    // round trip), so the first reply or error is the answer; a second at most is spent.
    unsigned char packet[32];
    size_t have = 0;
    for (int waits = 0; waits < 10;) {
        struct pollfd ready = { socket, POLLIN, 0 };
        int polled = poll(&ready, 1, 100);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0) {
            ++waits;
            continue;
        }
        ssize_t got = read(socket, packet + have, sizeof packet - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        have += static_cast<size_t>(got);
        if (have < sizeof packet)
            continue;
        if (packet[0] == X_Reply || packet[0] == X_Error)
            return;
        have = 0; // an event: read on
    }
}

} // namespace

std::unique_ptr<NbDisplayModeSwitcher> NbOpenXRandRDisplayModes(const char* displayName)
{
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return nullptr;
    int majorOpcode = 0, eventBase = 0, errorBase = 0;
    int major = 0, minor = 0;
    bool usable = XQueryExtension(display, RANDR_NAME, &majorOpcode, &eventBase, &errorBase)
        && XRRQueryVersion(display, &major, &minor) && (major > 1 || minor >= 1);
    // A server that lists no refresh rate (Xvfb) has nothing to switch to.
    if (usable) {
        usable = false;
        if (XRRScreenConfiguration* config
            = XRRGetScreenInfo(display, DefaultRootWindow(display))) {
            int sizes = 0;
            XRRConfigSizes(config, &sizes);
            for (int i = 0; i < sizes && !usable; ++i) {
                int rates = 0;
                short* list = XRRConfigRates(config, i, &rates);
                for (int r = 0; r < rates; ++r)
                    usable = usable || list[r] > 0;
            }
            XRRFreeScreenConfigInfo(config);
        }
    }
    if (!usable) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<XRandRDisplayModes>(display, majorOpcode);
}

void NbRestoreDisplayModeAfterFault() noexcept
{
    const int savedErrno = errno;
    RestoreAfterFault();
    errno = savedErrno;
}
