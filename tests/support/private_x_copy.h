// Running one display test in a copy of its test program on a private X server, for tests
// whose input goes through the X server as a user's does (xdotool keys go to whichever
// window has the keyboard focus): on the shared server of the suite another test's window
// could take the focus, and the key, from it.
#pragma once

// In the test program as started: runs the current test again in a copy of the program on
// a private X server, fails the test with the copy's output when the copy fails, and
// answers false (the test returns). In the copy: answers true (the test goes on there).
bool NbRunningOnPrivateX();
