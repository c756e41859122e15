/*
 * Brings up the toolkit and a GL window with a renderer, hands both to the caller's run function,
 * then tears everything down in reverse order.
 */
#include "bench/support/gl_bench_main.h"

#include <clocale>
#include <cstdio>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

#include "platform/display/gamma_ramp.h"
#include "render/renderer.h"
#include "tests/render/gl_test_window.h"

namespace {
class NbBenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
} // namespace

int RunGLBenchmarks(int argc, char** argv, int width, int height,
    const std::function<void(NbRenderer& renderer, wxGLCanvas* canvas)>& run)
{
    // Runs first so it strips its own flags from argc and argv before the toolkit parses what is
    // left.
    benchmark::Initialize(&argc, argv);
    std::setlocale(LC_ALL, "C");
    wxApp::SetInstance(new NbBenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "the toolkit did not start: run under an X server (xvfb-run)\n");
        return 2;
    }
    int result = 0;
    {
        NbGLTestWindow window(width, height);
        NbRecordingGammaRamp gamma;
        NbRenderer renderer;
        renderer.UseGammaRamp(&gamma);
        if (!window.Ready() || !renderer.InitGL(window.Canvas(), width, height)) {
            std::fprintf(stderr, "no GL canvas\n");
            result = 2;
        } else {
            run(renderer, window.Canvas());
            renderer.DetachCanvas();
        }
    }
    benchmark::Shutdown();
    wxEntryCleanup();
    return result;
}
