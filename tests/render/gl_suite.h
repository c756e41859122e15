// A test fixture that draws: one GL window per test suite, and for every test a fresh
// renderer (with a recording gamma ramp, so the screen's own is never touched) made current
// on it. Base is the fixture it extends; a derived SetUp calls this one first, under
// ASSERT_NO_FATAL_FAILURE. The renderer lets go of the canvas when it is destroyed.
#pragma once

#include <gtest/gtest.h>

#include "platform/display/gamma_ramp.h"
#include "render/renderer.h"
#include "tests/render/gl_test_window.h"

template <int WindowWidth, int WindowHeight, class Base = ::testing::Test>
class NbGLSuite : public Base {
protected:
    static void SetUpTestSuite() { Window = new NbGLTestWindow(WindowWidth, WindowHeight); }
    static void TearDownTestSuite()
    {
        delete Window;
        Window = nullptr;
    }

    void SetUp() override
    {
        Base::SetUp();
        ASSERT_TRUE(Window && Window->Ready()) << "no GL canvas: is an X server with GLX there?";
        Renderer.UseGammaRamp(&Gamma);
        ASSERT_TRUE(Renderer.InitGL(Window->Canvas(), WindowWidth, WindowHeight));
    }

    static inline NbGLTestWindow* Window = nullptr;
    NbRecordingGammaRamp Gamma;
    NbRenderer Renderer;
};
