// The main of a benchmark program that draws: starts the toolkit, opens a GL window of the
// given size with a renderer on it (a recording gamma ramp, so nothing touches the screen's
// own), runs the benchmarks given on the command line and tears everything down again.
// Needs an X server with GLX (run under xvfb-run).
#pragma once

#include <functional>

class NbRenderer;
class wxGLCanvas;

// `run` is called once with the renderer and its canvas, both valid only during the call;
// it runs the benchmarks. Returns the program's exit status.
int RunGLBenchmarks(int argc, char** argv, int width, int height,
    const std::function<void(NbRenderer& renderer, wxGLCanvas* canvas)>& run);
