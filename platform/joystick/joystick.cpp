// The toolkit's joystick behind our interface.
#include "platform/joystick/joystick.h"

#include <wx/joystick.h>
#include <wx/log.h>
#include <wx/window.h>

NbJoystick::~NbJoystick() = default;

namespace {

class NbToolkitJoystick : public NbJoystick {
public:
    NbToolkitJoystick()
    {
        // No joystick is normal: the toolkit's complaint about a missing device is not shown.
        wxLogNull quiet;
        // wxLogNull silences toolkit logging only while `quiet` is in scope, which covers the
        // device's construction.
        Device = std::make_unique<wxJoystick>(wxJOYSTICK1);
    }
    // Releasing here unbinds the destroy handler, so a window that outlives this object never
    // calls back into it.
    ~NbToolkitJoystick() override { ReleaseCapture(); }

    bool IsOk() const override { return Device->IsOk(); }
    uint32_t GetButtonState() const override
    {
        // Each query checks IsOk first; with no device the buttons read as none held and the axes
        // as a 0 range.
        return IsOk() ? static_cast<uint32_t>(Device->GetButtonState()) : 0;
    }
    bool HasPOV() const override { return IsOk() && Device->HasPOV(); }
    // -1 lies outside the hat's angles, so a missing device reads as centred.
    int32_t GetPOVCTSPosition() const override { return IsOk() ? Device->GetPOVCTSPosition() : -1; }
    int32_t GetXMin() const override { return IsOk() ? Device->GetXMin() : 0; }
    int32_t GetXMax() const override { return IsOk() ? Device->GetXMax() : 0; }
    int32_t GetYMin() const override { return IsOk() ? Device->GetYMin() : 0; }
    int32_t GetYMax() const override { return IsOk() ? Device->GetYMax() : 0; }
    NbStickPosition GetPosition() const override
    {
        if (!IsOk())
            return {};
        const wxPoint position = Device->GetPosition();
        return { position.x, position.y };
    }

    bool SetCapture(wxWindow* window, int pollingFrequency) override
    {
        // An earlier capture is dropped first, so at most one window is captured at a time, and a
        // failed call leaves none captured.
        ReleaseCapture();
        if (!IsOk() || window == nullptr || !Device->SetCapture(window, pollingFrequency))
            return false;
        // The toolkit posts the device's events to the window from a thread of its own: the
        // capture must end before the window goes.
        Captured = window;
        Captured->Bind(wxEVT_DESTROY, &NbToolkitJoystick::OnWindowDestroy, this);
        return true;
    }

    void ReleaseCapture() override
    {
        if (Captured == nullptr)
            return;
        // Unbinding before clearing Captured keeps the handler from firing for a window this
        // object no longer tracks.
        Captured->Unbind(wxEVT_DESTROY, &NbToolkitJoystick::OnWindowDestroy, this);
        Captured = nullptr;
        Device->ReleaseCapture();
    }

private:
    void OnWindowDestroy(wxWindowDestroyEvent& event)
    {
        // Destroy events of the window's children reach it too; only the captured window's own
        // destruction ends the capture.
        if (event.GetWindow() == Captured)
            ReleaseCapture();
        // Skip lets the window's other destroy handlers run as well.
        event.Skip();
    }

    std::unique_ptr<wxJoystick> Device;
    wxWindow* Captured = nullptr;
};

} // namespace

std::unique_ptr<NbJoystick> NbOpenFirstJoystick()
{
    // Always an object, even without a device; callers test IsOk.
    return std::make_unique<NbToolkitJoystick>();
}
