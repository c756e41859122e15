// Swap interval through GLX: the EXT form takes the drawable, the MESA form does not.
#include "platform/display/swap_control.h"

#include <cstring>

#include <GL/glx.h>

namespace {
using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
using SwapIntervalMesa = int (*)(unsigned int);

// A whole-word search: one extension name can be the prefix of another.
bool HasExtension(const char* list, const char* name)
{
    // A null extensions string counts as listing nothing.
    if (!list)
        return false;
    const size_t length = std::strlen(name);
    // Each match is accepted only with a space or string boundary on both sides. Searching
    // "GLX_EXT_swap_control" in "GLX_EXT_swap_control_tear GLX_EXT_swap_control", the first match
    // is followed by '_' and skipped, while the second ends at '\0' and counts.
    for (const char* at = list; (at = std::strstr(at, name)) != nullptr; at += length) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends)
            return true;
    }
    return false;
}
} // namespace

bool NbSwapControl::Find()
{
    // Clearing first means a failed search leaves the object Absent, so a later SetInterval does
    // nothing.
    Kind = Absent;
    Function = nullptr;
    Display* display = glXGetCurrentDisplay();
    // The extensions string and entry points come from the current context's display, so Find must
    // run after a context is made current.
    if (!display || !glXGetCurrentContext())
        return false;
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    auto lookUp = [](const char* name) {
        return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
    };
    if (HasExtension(extensions, "GLX_EXT_swap_control")) {
        Function = lookUp("glXSwapIntervalEXT");
        Kind = Function ? ExtForm : Absent;
    }
    // The MESA form is tried only when the EXT one is not listed or its entry point was not found.
    if (Kind == Absent && HasExtension(extensions, "GLX_MESA_swap_control")) {
        Function = lookUp("glXSwapIntervalMESA");
        Kind = Function ? MesaForm : Absent;
    }
    return Kind != Absent;
}

void NbSwapControl::SetInterval(int interval) const
{
    // The EXT form needs the display and drawable current at call time; when either is missing the
    // interval is left unchanged.
    if (Kind == ExtForm) {
        Display* display = glXGetCurrentDisplay();
        GLXDrawable drawable = glXGetCurrentDrawable();
        if (display && drawable)
            reinterpret_cast<SwapIntervalExt>(Function)(display, drawable, interval);
    } else if (Kind == MesaForm) {
        reinterpret_cast<SwapIntervalMesa>(Function)(static_cast<unsigned int>(interval));
    }
}
