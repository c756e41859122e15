// Fixture of the renderer's pixel tests: one GL window per test suite, a fresh renderer
// per test made current on it (with a recording gamma ramp), and reading pixels back
// before present.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/colour.h>
#include <wx/image.h>

#include "render/gl_check.h"
#include "render/renderer.h"
#include "tests/render/gl_suite.h"

struct NbRgb {
    int R = 0, G = 0, B = 0;
    bool operator==(const NbRgb& other) const = default;
};
std::ostream& operator<<(std::ostream& out, const NbRgb& rgb);
// Each component within tolerance.
bool Near(const NbRgb& a, const NbRgb& b, int tolerance);

inline const NbRgb Black { 0, 0, 0 };
inline const NbRgb White { 255, 255, 255 };
inline const NbRgb Red { 255, 0, 0 };
inline const NbRgb Green { 0, 255, 0 };
inline const NbRgb Blue { 0, 0, 255 };
inline const NbRgb Yellow { 255, 255, 0 };
inline wxColour ToColour(const NbRgb& rgb)
{
    return wxColour(rgb.R, rgb.G, rgb.B);
}

// The bounding box of the pixels of one colour, and how many there are.
struct NbCoverage {
    int Left = 0, Top = 0, Right = -1, Bottom = -1; // inclusive; empty when Count is 0
    int Count = 0;
};

// The canvas as read back, addressed in screen space (y down).
class NbSnapshot {
public:
    NbSnapshot(int width, int height, std::vector<uint8_t> bottomUpRows);
    NbRgb At(int x, int y) const;
    NbCoverage Cover(const NbRgb& colour, int tolerance = 0) const;
    // Pixels that are not the given colour.
    int CountOther(const NbRgb& colour, int tolerance = 0) const;
    int Width, Height;

private:
    std::vector<uint8_t> Bytes;
    int Stride;
};

// An image of w x h whose pixels come row by row from rgba (0xRRGGBBAA each); without
// alpha plane when withAlpha is false.
wxImage MakeImage(int width, int height, const std::vector<uint32_t>& rgba, bool withAlpha = true);
wxImage SolidImage(int width, int height, const NbRgb& colour, int alpha = -1);

inline constexpr int RendererTestWidth = 64;
inline constexpr int RendererTestHeight = 48;

class RendererTest : public NbGLSuite<RendererTestWidth, RendererTestHeight> {
protected:
    static constexpr int Width = RendererTestWidth;
    static constexpr int Height = RendererTestHeight;

    void SetUp() override;
    void TearDown() override;

    NbSnapshot Read();
    // A texture record from an image, nearest filtering.
    int32_t Texture(const wxImage& image);
    void Sprite(
        int32_t index, int x, int y, int z = 0, float opacity = 1.0f, const NbRgb& colour = White);

private:
    NbGLErrorReporter PreviousReporter = nullptr;
};

// Every GL state the drawing operations promise to leave behind.
void ExpectDrawingStateRestored(const NbRenderer& renderer, const std::string& after);
