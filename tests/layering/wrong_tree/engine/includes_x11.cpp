// An engine file including X11 directly: only platform/ may.
#include <X11/Xlib.h>
#include "core/app_core.h"
