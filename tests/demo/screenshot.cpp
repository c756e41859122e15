// Screenshots through ImageMagick's import, read as binary PPM.
#include "tests/demo/screenshot.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

namespace {

// The next header field of a PPM: a whole number after blanks and comments.
bool HeaderNumber(const std::string& bytes, size_t& at, int& value)
{
    // Loops so that runs of whitespace and '#' comment lines are skipped in any mix and order; a
    // comment is skipped up to its newline, and the next pass of the whitespace loop consumes that
    // newline.
    for (;;) {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at])))
            ++at;
        if (at < bytes.size() && bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n')
                ++at;
            continue;
        }
        break;
    }
    // The field fails when the bytes end here or the next character is not a digit, so a sign such
    // as "-3" is refused.
    if (at >= bytes.size() || !std::isdigit(static_cast<unsigned char>(bytes[at])))
        return false;
    value = 0;
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) {
        value = value * 10 + (bytes[at] - '0');
        // The cap keeps the int from overflowing on a long run of digits and refuses any field
        // above 100000.
        if (value > 100000)
            return false;
        ++at;
    }
    return true;
}

} // namespace

NbScreenshot NbScreenshot::Take(const std::string& display, unsigned long window)
{
    // The picture is written to a file in a temporary folder and then read back into memory.
    NbTempDir folder;
    const std::filesystem::path file = folder / "shot.ppm";
    NbChildOptions options;
    options.Args
        = { "import", "-window", std::to_string(window), "-depth", "8", "ppm:" + file.string() };
    options.Environment = { { "DISPLAY", display } };
    const NbProgramResult result = NbRunProgram(options, std::chrono::seconds(30));
    // A timeout or a non-zero exit gives an empty picture, for which Empty() is true and Count,
    // Share and AllOf return 0 or false.
    if (!result.Finished || result.ExitCode != 0)
        return {};
    return FromPpm(NbTempDir::Read(file));
}

NbScreenshot NbScreenshot::FromPpm(const std::string& bytes)
{
    NbScreenshot shot;
    // Header fields are read from just after the two magic bytes "P6".
    size_t at = 2;
    int width = 0, height = 0, maximum = 0;
    if (bytes.compare(0, 2, "P6") != 0 || !HeaderNumber(bytes, at, width)
        || !HeaderNumber(bytes, at, height) || !HeaderNumber(bytes, at, maximum) || maximum != 255
        || width <= 0 || height <= 0)
        return {};
    // Exactly one whitespace byte follows the maximum; skipping more could consume pixel bytes
    // whose values happen to be whitespace.
    ++at; // the one blank after the header
    const size_t size = static_cast<size_t>(width) * height * 3;
    // After the increment, `at` can be one past the end when the header fills the whole buffer, so
    // it is checked before the subtraction; for example, a 2 by 2 picture needs 12 bytes after the
    // header.
    if (at > bytes.size() || bytes.size() - at < size)
        return {};
    shot.W = width;
    shot.H = height;
    shot.Pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
        bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    return shot;
}

bool NbScreenshot::AllOf(NbRgba colour, int left, int top, int right, int bottom) const
{
    if (Pixels.empty())
        return false;
    // The rectangle is clipped to the picture, so any bounds are accepted; a rectangle that lies
    // wholly outside the picture checks no pixels and returns true.
    for (int row = std::max(top, 0); row < std::min(bottom, H); ++row)
        for (int column = std::max(left, 0); column < std::min(right, W); ++column) {
            const uint8_t* p = &Pixels[(static_cast<size_t>(row) * W + column) * 3];
            if (p[0] != colour.R || p[1] != colour.G || p[2] != colour.B)
                return false;
        }
    return true;
}

size_t NbScreenshot::Count(NbRgba colour) const
{
    size_t count = 0;
    // Steps through whole RGB triples; the `i + 2` test stops before any incomplete triple at the
    // end.
    for (size_t i = 0; i + 2 < Pixels.size(); i += 3)
        if (Pixels[i] == colour.R && Pixels[i + 1] == colour.G && Pixels[i + 2] == colour.B)
            ++count;
    return count;
}

double NbScreenshot::Share(NbRgba colour) const
{
    // For example, 50 matching pixels out of 100 give 0.5; an empty picture gives 0 instead of
    // dividing by zero.
    return Pixels.empty() ? 0.0 : static_cast<double>(Count(colour)) / (Pixels.size() / 3);
}

std::optional<NbPoint> NbScreenshot::Centroid(NbRgba colour) const
{
    return Centroid(colour, 0, 0, W, H);
}

std::optional<NbPoint> NbScreenshot::Centroid(
    NbRgba colour, int left, int top, int right, int bottom) const
{
    double x = 0, y = 0;
    size_t count = 0;
    // For an empty picture W and H are 0, so no row is visited and the result is nullopt.
    for (int row = std::max(top, 0); row < std::min(bottom, H); ++row)
        for (int column = std::max(left, 0); column < std::min(right, W); ++column) {
            const uint8_t* p = &Pixels[(static_cast<size_t>(row) * W + column) * 3];
            if (p[0] == colour.R && p[1] == colour.G && p[2] == colour.B) {
                x += column;
                y += row;
                ++count;
            }
        }
    if (count == 0)
        return std::nullopt;
    // For example, matches at columns 2 and 3 of row 5 give (2.5, 5.0), which is the mean of the
    // pixel indices, not of the pixel centres.
    return NbPoint { x / count, y / count };
}

std::vector<bool> NbScreenshot::Where(NbRgba colour, int left, int top, int right, int bottom) const
{
    std::vector<bool> where;
    // Flags are pushed row by row, so the flag for column c of clipped row r is at index r *
    // clippedWidth + c.
    for (int row = std::max(top, 0); row < std::min(bottom, H); ++row)
        for (int column = std::max(left, 0); column < std::min(right, W); ++column) {
            const uint8_t* p = &Pixels[(static_cast<size_t>(row) * W + column) * 3];
            where.push_back(p[0] == colour.R && p[1] == colour.G && p[2] == colour.B);
        }
    return where;
}

size_t NbScreenshot::Count(NbRgba colour, int left, int top, int right, int bottom) const
{
    const std::vector<bool> where = Where(colour, left, top, right, bottom);
    return static_cast<size_t>(std::count(where.begin(), where.end(), true));
}
