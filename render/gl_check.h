// NB_GL(call): a GL call that, in debug builds, asks GL for errors right after and reports
// them with the file and line of the call; in release builds it is the bare call.
// Never wrap calls between glBegin and glEnd: asking for errors there is itself an error.
#pragma once

#include <GL/gl.h>

// Receives each GL error a checked call left; the default one prints to standard error.
// Tests install one that fails the test.
using NbGLErrorReporter = void (*)(GLenum error, const char* call, const char* file, int line);
NbGLErrorReporter NbSetGLErrorReporter(NbGLErrorReporter reporter);
void NbCheckGLErrors(const char* call, const char* file, int line);

#ifdef NDEBUG
#define NB_GL(call) call
#else
#define NB_GL(call)                                                                                \
    do {                                                                                           \
        call;                                                                                      \
        NbCheckGLErrors(#call, __FILE__, __LINE__);                                                \
    } while (false)
#endif
