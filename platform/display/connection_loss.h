// The end of the program's connection to the X server (the server gone, the connection
// killed). Xlib then calls one handler, which must not return; the toolkit's ends the
// program at once, and whatever the program had not yet written is lost.
#pragma once

// From now on a broken connection runs `onLost`, inside Xlib on the thread that found the
// break: it must make no X call. The program ends with exit code 1 once it returns. Null
// puts the previous handler back.
void NbWhenDisplayConnectionLost(void (*onLost)() noexcept);
