// The joystick as the game sees it: one device with up to ten buttons, an optional
// point-of-view hat and a stick with two axes. The program opens the first joystick through
// the toolkit; tests use NbFakeJoystick. Having no joystick is normal: IsOk answers false and
// the rest answers nothing held.
#pragma once

#include <cstdint>
#include <memory>

class wxWindow;

struct NbStickPosition {
    int32_t X = 0;
    int32_t Y = 0;
};

class NbJoystick {
public:
    virtual ~NbJoystick();

    // The device is there and answers.
    virtual bool IsOk() const = 0;
    // Bit n - 1 set while button n is held.
    virtual uint32_t GetButtonState() const = 0;
    virtual bool HasPOV() const = 0;
    // The hat's angle in hundredths of a degree clockwise from up (0 to 31500 in steps of
    // 4500); any other value when it is centred.
    virtual int32_t GetPOVCTSPosition() const = 0;
    // The stick's axis ranges; they may run through negative values.
    virtual int32_t GetXMin() const = 0;
    virtual int32_t GetXMax() const = 0;
    virtual int32_t GetYMin() const = 0;
    virtual int32_t GetYMax() const = 0;
    virtual NbStickPosition GetPosition() const = 0;
    // Sends the device's button events to `window` as the toolkit's joystick events, until
    // the window goes or the capture is released. False when the device is not usable.
    virtual bool SetCapture(wxWindow* window, int pollingFrequency) = 0;
    virtual void ReleaseCapture() = 0;
};

// The first joystick of the system through the toolkit (on Linux /dev/input/js0); never
// null, not usable when there is none.
std::unique_ptr<NbJoystick> NbOpenFirstJoystick();

// A joystick whose state a test sets field by field. Not usable until `Ok` is set.
class NbFakeJoystick : public NbJoystick {
public:
    bool IsOk() const override { return Ok; }
    uint32_t GetButtonState() const override { return Buttons; }
    bool HasPOV() const override { return Pov; }
    int32_t GetPOVCTSPosition() const override { return PovPosition; }
    int32_t GetXMin() const override { return XMin; }
    int32_t GetXMax() const override { return XMax; }
    int32_t GetYMin() const override { return YMin; }
    int32_t GetYMax() const override { return YMax; }
    NbStickPosition GetPosition() const override { return Position; }
    bool SetCapture(wxWindow* window, int) override
    {
        CapturedBy = Ok ? window : nullptr;
        return Ok;
    }
    void ReleaseCapture() override { CapturedBy = nullptr; }

    // Centres the stick in its range.
    void CentreStick()
    {
        Position = { static_cast<int32_t>((int64_t(XMin) + XMax) / 2),
            static_cast<int32_t>((int64_t(YMin) + YMax) / 2) };
    }

    bool Ok = false;
    uint32_t Buttons = 0;
    bool Pov = false;
    int32_t PovPosition = 65535;
    int32_t XMin = 0;
    int32_t XMax = 65535;
    int32_t YMin = 0;
    int32_t YMax = 65535;
    NbStickPosition Position { 32767, 32767 };
    wxWindow* CapturedBy = nullptr;
};
