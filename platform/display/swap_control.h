// Swap interval of the current GL context through GLX_EXT_swap_control or
// GLX_MESA_swap_control, whichever the driver offers. Keeps GLX out of the renderer.
#pragma once

class NbSwapControl {
public:
    // Looks for an extension on the display of the current GL context; false when there
    // is no current context or neither extension is there.
    bool Find();
    bool Available() const { return Kind != Absent; }
    // Sets the swap interval of the current drawable; nothing when not available.
    void SetInterval(int interval) const;

private:
    enum KindOf { Absent, ExtForm, MesaForm };
    KindOf Kind = Absent;
    void (*Function)() = nullptr;
};
