// Screenshots of a window, taken the way a user would (ImageMagick's import), and the few
// measures the demo tests make on them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/demo_builder/demo_palette.h"

struct NbPoint {
    double X = 0;
    double Y = 0;
};

class NbScreenshot {
public:
    // The window's picture, or an empty one when import failed.
    static NbScreenshot Take(const std::string& display, unsigned long window);
    // Reads a binary PPM (P6, 8 bits a channel); empty when the bytes are not one.
    static NbScreenshot FromPpm(const std::string& bytes);

    bool Empty() const { return Pixels.empty(); }
    bool operator==(const NbScreenshot&) const = default;
    int Width() const { return W; }
    int Height() const { return H; }
    // Pixels of exactly that colour (alpha is not looked at).
    size_t Count(NbRgba colour) const;
    double Share(NbRgba colour) const;
    // The mean position of the pixels of that colour; none when there are none.
    std::optional<NbPoint> Centroid(NbRgba colour) const;
    // The same within columns [left, right) and rows [top, bottom).
    std::optional<NbPoint> Centroid(NbRgba colour, int left, int top, int right, int bottom) const;
    // The pixels of that colour within columns [left, right) and rows [top, bottom), one
    // flag a pixel, rows from the top: the shape of a text of its own colour, whatever lies
    // behind it.
    std::vector<bool> Where(NbRgba colour, int left, int top, int right, int bottom) const;
    size_t Count(NbRgba colour, int left, int top, int right, int bottom) const;
    // Whether every pixel within columns [left, right) and rows [top, bottom) is of that
    // colour; false for an empty picture.
    bool AllOf(NbRgba colour, int left, int top, int right, int bottom) const;

private:
    int W = 0;
    int H = 0;
    std::vector<uint8_t> Pixels; // RGB, rows from the top
};
