// An engine file including X11 directly: only platform/ may.
#include "core/app_core.h"
#include <X11/Xlib.h>
