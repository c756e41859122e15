// The source folder of a small game of a maker's own, for the demo builder: one level whose
// ground tile and animated crate are pictures of the game's own (the builder draws neither),
// with an animation library and a sound of its own too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/tga.h"
#include "tests/support/test_support.h"
#include "tools/demo_builder/demo_palette.h"
#include "tools/demo_builder/wav_file.h"

namespace NbOwnGame {

inline const std::string Title = "Own Game";
constexpr int ViewWidth = 320;
constexpr int ViewHeight = 240;
// Colours no picture the builder draws holds, so a screenshot finds the game's own.
inline constexpr NbRgba Brick { 181, 87, 43 };
inline constexpr NbRgba Crate { 43, 181, 170 };
constexpr int CrateSize = 24;

// Width x height pixels of one colour: RGBA when `alpha`, else RGB.
inline std::vector<uint8_t> Solid(int width, int height, NbRgba colour, bool alpha)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) {
        pixels.insert(pixels.end(), { colour.R, colour.G, colour.B });
        if (alpha)
            pixels.push_back(colour.A);
    }
    return pixels;
}

inline void WriteImage(
    const std::filesystem::path& path, int width, int height, NbRgba colour, bool alpha)
{
    const std::vector<uint8_t> pixels = Solid(width, height, colour, alpha);
    WriteTga(path.string(), static_cast<uint16_t>(width), static_cast<uint16_t>(height),
        pixels.data(), alpha);
}

// The crate's library, naming its picture and mask in mixed case as a maker may.
inline std::string CrateLibrary(
    const std::string& image = "crate/Crate.tga", const std::string& mask = "crate/Crate_Mask.tga")
{
    return "Images=1\nSequences=1\nImage 0=" + image
        + "\nSequence=crate still\nFrames=1\nMode=LOOPED\nFrame 0=0,10,0,0,1,1,0,0,0," + mask
        + "\n";
}

// Writes the game's sources into `dir`: the settings, a language, the level, no scripts,
// and the game's own files (a 32-bit tile, a 24-bit crate and its mask, the crate's
// library, a sound).
inline void WriteSource(const NbTempDir& dir)
{
    dir.Write("GameEngine.cnf",
        "AppTitle=" + Title + "\nSizeX=" + std::to_string(ViewWidth)
            + "\nSizeY=" + std::to_string(ViewHeight) + "\nFullScreen=0\n");
    dir.Write("game.txt", "StartLevel=yard.level\nLanguage=English\n");
    dir.Write("languages/English.txt", "title=THE YARD\n");
    std::string level = "# A yard of bricks with a crate in it, all the game's own pictures.\n"
                        "background 0 0 0\n"
                        "times 0 0 0\n"
                        "tile b images/Brick.tga\n"
                        "map 16\n";
    for (int row = 0; row < 20; ++row)
        level.append(30, 'b').append("\n");
    level += "end\n"
             "animated crate 200 150 anim/Crate.ani \"crate still\" follow\n";
    dir.Write("levels/yard.txt", level);
    std::filesystem::create_directories(dir / "scripts");

    WriteImage(dir / "images/Brick.tga", 16, 16, Brick, true);
    WriteImage(dir / "anim/crate/Crate.tga", CrateSize, CrateSize, Crate, false);
    WriteImage(dir / "anim/crate/Crate_Mask.tga", CrateSize, CrateSize, { 255, 128, 128 }, true);
    dir.Write("anim/Crate.ani", CrateLibrary());
    dir.Write("sounds/Knock.wav", BuildWav(SynthStep(22050), 22050));
}

} // namespace NbOwnGame
