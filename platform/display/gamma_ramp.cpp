// Gamma ramps: the XRandR back end, the recording stand-in and the process-wide choice.
#include "platform/display/gamma_ramp.h"

#include <algorithm>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

NbGammaTable NbLinearGammaTable()
{
    NbGammaTable table {};
    // Multiplying by 257 spreads 0..255 over the full range: 255 * 257 = 65535.
    for (int colour = 0; colour < 3; ++colour)
        for (int i = 0; i < 256; ++i)
            table[colour * 256 + i] = static_cast<uint16_t>(i * 257);
    return table;
}

bool NbRecordingGammaRamp::Read(NbGammaTable& table)
{
    table = Current;
    return true;
}

bool NbRecordingGammaRamp::Write(const NbGammaTable& table)
{
    // The table kept for Restore is taken only on the first write since the last Restore, so later
    // writes cannot overwrite it.
    if (!Original)
        Original = std::make_unique<NbGammaTable>(Current);
    Current = table;
    Written.push_back(table);
    return true;
}

void NbRecordingGammaRamp::Restore()
{
    // Before any write this does nothing; Written keeps every table, including those put back
    // since.
    if (Original) {
        Current = *Original;
        Original.reset();
    }
}

namespace {

// Every CRTC of the default screen that has a gamma table. Tables of another size than
// 256 are sampled: reading takes the nearest native entry for each of the 256, writing
// the nearest of the 256 for each native entry.
class NbXRandrGammaRamp : public NbGammaRamp {
public:
    // Crtcs and Sizes run in parallel, one entry each, and every size is at least 2, as
    // NbOpenXRandrGammaRamp builds them.
    NbXRandrGammaRamp(Display* display, std::vector<RRCrtc> crtcs, std::vector<int> sizes)
        : Dpy(display)
        , Crtcs(std::move(crtcs))
        , Sizes(std::move(sizes))
    {
    }
    ~NbXRandrGammaRamp() override
    {
        // Restore runs while Dpy is still open, since it writes through that connection.
        Restore();
        XCloseDisplay(Dpy);
    }

    bool Read(NbGammaTable& table) override
    {
        std::vector<uint16_t> native;
        // Only the first CRTC is read; the others are assumed to be similar.
        if (!ReadNative(0, native))
            return false;
        const int n = Sizes[0];
        for (int colour = 0; colour < 3; ++colour)
            for (int i = 0; i < 256; ++i)
                table[colour * 256 + i] = native[colour * n + (i * (n - 1) + 127) / 255];
        return true;
    }

    bool Write(const NbGammaTable& table) override
    {
        // Every CRTC is saved before anything is written; if one read fails nothing is written and
        // Saved stays empty, so the next Write tries again.
        if (Saved.empty()) {
            std::vector<std::vector<uint16_t>> saved(Crtcs.size());
            for (size_t c = 0; c < Crtcs.size(); ++c)
                if (!ReadNative(c, saved[c]))
                    return false;
            Saved = std::move(saved);
        }
        bool ok = true;
        for (size_t c = 0; c < Crtcs.size(); ++c) {
            const int n = Sizes[c];
            std::vector<uint16_t> native(3 * static_cast<size_t>(n));
            for (int colour = 0; colour < 3; ++colour)
                for (int j = 0; j < n; ++j)
                    native[colour * n + j]
                        = table[colour * 256 + (j * 255 + (n - 1) / 2) / (n - 1)];
            // WriteNative comes first, so every CRTC is written even after an earlier one fails.
            ok = WriteNative(c, native) && ok;
        }
        return ok;
    }

    void Restore() override
    {
        // Write failures are ignored here; clearing Saved makes the next Write save the ramps
        // afresh.
        for (size_t c = 0; c < Saved.size(); ++c)
            WriteNative(c, Saved[c]);
        Saved.clear();
    }

private:
    bool ReadNative(size_t crtc, std::vector<uint16_t>& native)
    {
        XRRCrtcGamma* gamma = XRRGetCrtcGamma(Dpy, Crtcs[crtc]);
        if (!gamma)
            return false;
        const int n = Sizes[crtc];
        // A CRTC whose gamma size no longer matches the size seen at open is treated as
        // unreadable.
        bool ok = gamma->size == n;
        if (ok) {
            native.resize(3 * static_cast<size_t>(n));
            std::copy_n(gamma->red, n, native.begin());
            std::copy_n(gamma->green, n, native.begin() + n);
            std::copy_n(gamma->blue, n, native.begin() + 2 * n);
        }
        XRRFreeGamma(gamma);
        return ok;
    }

    bool WriteNative(size_t crtc, const std::vector<uint16_t>& native)
    {
        const int n = Sizes[crtc];
        XRRCrtcGamma* gamma = XRRAllocGamma(n);
        if (!gamma)
            return false;
        std::copy_n(native.begin(), n, gamma->red);
        std::copy_n(native.begin() + n, n, gamma->green);
        std::copy_n(native.begin() + 2 * n, n, gamma->blue);
        XRRSetCrtcGamma(Dpy, Crtcs[crtc], gamma);
        XRRFreeGamma(gamma);
        // True means the table was allocated and sent; XSync makes the request reach the server
        // before this returns.
        XSync(Dpy, False);
        return true;
    }

    Display* Dpy;
    std::vector<RRCrtc> Crtcs;
    std::vector<int> Sizes;
    std::vector<std::vector<uint16_t>> Saved; // one native table per CRTC, empty until a write
};

// Xvfb keeps a gamma table of zeros that nothing reads: a server whose ramp is all black
// has no real ramp, and changing it would only look like success.
bool KeepsRealRamp(NbGammaRamp& ramp)
{
    NbGammaTable table {};
    if (!ramp.Read(table))
        return false;
    // An all-zero table counts as no real ramp, even if the read succeeded.
    return std::any_of(table.begin(), table.end(), [](uint16_t v) { return v != 0; });
}

std::unique_ptr<NbGammaRamp>& Chosen()
{
    // A function-local static, created on first call and kept to the end of the program.
    static std::unique_ptr<NbGammaRamp> chosen;
    return chosen;
}

} // namespace

std::unique_ptr<NbGammaRamp> NbOpenXRandrGammaRamp()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    std::vector<RRCrtc> crtcs;
    std::vector<int> sizes;
    if (XRRQueryExtension(display, &eventBase, &errorBase)
        && XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 2))) {
        if (XRRScreenResources* resources
            = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display))) {
            for (int i = 0; i < resources->ncrtc; ++i) {
                const int size = XRRGetCrtcGammaSize(display, resources->crtcs[i]);
                // CRTCs with fewer than two entries are left out.
                if (size >= 2) {
                    crtcs.push_back(resources->crtcs[i]);
                    sizes.push_back(size);
                }
            }
            XRRFreeScreenResources(resources);
        }
    }
    if (crtcs.empty()) {
        // The connection is closed when no CRTC qualifies, so it is never left open without a
        // ramp.
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<NbXRandrGammaRamp>(display, std::move(crtcs), std::move(sizes));
}

NbGammaRamp& GetGammaRamp()
{
    std::unique_ptr<NbGammaRamp>& chosen = Chosen();
    // The choice is made once; destroying a rejected XRandR ramp writes nothing back, since it had
    // no writes yet, and only closes its connection.
    if (!chosen) {
        chosen = NbOpenXRandrGammaRamp();
        if (chosen && !KeepsRealRamp(*chosen))
            chosen.reset();
        if (!chosen)
            chosen = std::make_unique<NbRecordingGammaRamp>();
    }
    return *chosen;
}

std::unique_ptr<NbGammaRamp> InstallGammaRamp(std::unique_ptr<NbGammaRamp> ramp)
{
    // Installing null makes the next GetGammaRamp choose again; the returned ramp restores the
    // display when destroyed if it is the XRandR one.
    std::unique_ptr<NbGammaRamp> previous = std::move(Chosen());
    Chosen() = std::move(ramp);
    return previous;
}
