// The display's gamma ramp behind a small interface: XRandR where the X server keeps a
// real ramp, a recording stand-in everywhere else (Xvfb, tests, no X server).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// 3 x 256 entries, red first, then green, then blue; 0 is black, 65535 full intensity.
using NbGammaTable = std::array<uint16_t, 3 * 256>;

// An identity ramp: entry i of each colour is i * 257.
NbGammaTable NbLinearGammaTable();

class NbGammaRamp {
public:
    virtual ~NbGammaRamp() = default;
    // The ramp the display uses now; false when it cannot be read (the table is untouched).
    virtual bool Read(NbGammaTable& table) = 0;
    // Gives the display a new ramp; false when it cannot be set.
    virtual bool Write(const NbGammaTable& table) = 0;
    // Puts back the ramp the display had before the first Write, if there was one.
    virtual void Restore() = 0;
};

// Keeps the ramp in memory and remembers every write; starts from a linear ramp.
class NbRecordingGammaRamp : public NbGammaRamp {
public:
    bool Read(NbGammaTable& table) override;
    bool Write(const NbGammaTable& table) override;
    void Restore() override;

    NbGammaTable Current = NbLinearGammaTable();
    std::vector<NbGammaTable> Written;

private:
    std::unique_ptr<NbGammaTable> Original;
};

// The ramp of every CRTC of the default X screen through XRandR 1.2, or null when the
// display, the extension or a CRTC with a gamma table is missing. Restores the ramps it
// changed when destroyed.
std::unique_ptr<NbGammaRamp> NbOpenXRandrGammaRamp();

// The process's gamma ramp, chosen on first use: XRandR when the server keeps a real ramp
// there, else the recording stand-in. InstallGammaRamp replaces the choice (start-up may
// pick one explicitly; tests install a recorder) and returns the previous one.
NbGammaRamp& GetGammaRamp();
std::unique_ptr<NbGammaRamp> InstallGammaRamp(std::unique_ptr<NbGammaRamp> ramp);
