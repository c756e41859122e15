// Switching the display to a full-screen mode and putting it back: XRandR where the X
// server can change modes, a recording stand-in where it cannot (Xvfb). Nothing here
// talks to the user; the shell decides what to say when no mode fits.
#pragma once

#include <functional>
#include <memory>
#include <vector>

struct NbDisplayMode {
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0;
    int RefreshRate = 0; // Hz; 0 leaves the rate open when testing a mode

    bool operator==(const NbDisplayMode&) const = default;
};

class NbDisplayModeSwitcher {
public:
    virtual ~NbDisplayModeSwitcher() = default;

    // Whether the display could take this mode (any rate when RefreshRate is 0).
    virtual bool TestMode(const NbDisplayMode& mode) = 0;
    // Switches to the mode. The first switch remembers the mode it left, for Restore.
    virtual bool ApplyMode(const NbDisplayMode& mode) = 0;
    // Back to the mode before the first switch; nothing when no switch was made.
    virtual void Restore() = 0;
    virtual bool Changed() const = 0;
    // Whether an applied mode really changes what the screen shows (a stand-in only
    // records it).
    virtual bool SwitchesForReal() const { return true; }
};

// Tried best first: the depths at the window's size, then the rates at the first depth
// that fits.
inline constexpr int NbFullScreenDepths[] = { 32, 24, 16 };
inline constexpr int NbFullScreenRates[] = { 85, 80, 75, 70, 65, 60 };

enum class NbFullScreenResult {
    NoModeFits, // no depth fits the size: the caller stays a window and says so
    ModeKept, // a depth fits but no rate does: the display mode is left as it was
    ModeSwitched, // the display now runs Mode
};

struct NbFullScreenOutcome {
    NbFullScreenResult Result = NbFullScreenResult::NoModeFits;
    NbDisplayMode Mode;
};

NbFullScreenOutcome NbSwitchToFullScreenMode(
    NbDisplayModeSwitcher& switcher, int width, int height);

// Answers mode tests from a rule and records every call. It stands in where the X server
// cannot switch modes (accepting every mode, so play goes on full screen) and in tests.
class NbRecordingDisplayModes : public NbDisplayModeSwitcher {
public:
    using Rule = std::function<bool(const NbDisplayMode&)>;
    enum class CallKind { Test, Apply, Restore };
    struct Call {
        CallKind Kind;
        NbDisplayMode Mode;
        bool operator==(const Call&) const = default;
    };

    // A null rule accepts every mode.
    explicit NbRecordingDisplayModes(Rule accepts = nullptr);

    bool TestMode(const NbDisplayMode& mode) override;
    bool ApplyMode(const NbDisplayMode& mode) override;
    void Restore() override;
    bool Changed() const override { return Switched; }
    bool SwitchesForReal() const override { return ActsForReal; }

    std::vector<Call> Calls;
    NbDisplayMode Current; // the mode last applied
    // Tests that stand in for a display whose switch works set this.
    bool ActsForReal = false;

private:
    Rule Accepts;
    bool Switched = false;
};

// The layer for the program: XRandR on the named display (null: $DISPLAY) when it offers
// sizes with refresh rates, the recording stand-in otherwise.
std::unique_ptr<NbDisplayModeSwitcher> NbOpenDisplayModes(const char* displayName = nullptr);
// The XRandR switcher alone; null when the display has no XRandR or no rates to offer.
std::unique_ptr<NbDisplayModeSwitcher> NbOpenXRandRDisplayModes(const char* displayName = nullptr);

// For fatal-signal handlers: puts back a mode that the XRandR switcher changed, with
// async-signal-safe calls only. Does nothing when no mode is changed.
void NbRestoreDisplayModeAfterFault() noexcept;
