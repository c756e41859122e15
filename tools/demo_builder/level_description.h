// Levels of the demo game described in a small text format, built into an engine whose
// own writer then saves them. One statement a line; words are separated by blanks, a word
// in double quotes may hold blanks, and "#" outside quotes starts a comment:
//
//   background R G B               the clear colour
//   next LEVEL                     the level that follows ("cave.level")
//   script FILE                    the level script ("scripts/meadow.amx")
//   times TIMEOUT FADEIN FADEOUT   in seconds
//   tile C IMAGE                   the tile image for the map character C
//   map CELL                       the rows that follow, up to "end", one character a
//                                  tile of CELL x CELL pixels ("." for none)
//   animated NAME X Y LIBRARY SEQUENCE [script FILE] [follow] [item] [colour R G B]
//   text NAME X Y FONT TEXT [colour R G B]
//
// "animated" places an animated entity at world position (X, Y) playing the sequence of the
// library; "follow" makes the camera follow it, "item" marks it as an inventory item.
// "text" places an interface text at screen position (X, Y) drawn with the font image.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class NbEngine;

// Data names a level refers to, for the builder to check against what it made.
struct NbLevelReferences {
    std::vector<std::string> Files; // scripts, libraries, fonts
    std::string NextLevel;
};

// Fills an empty engine from the description. Tile images are read from `dataFolder`
// (where the art was written) and stored in the level with their pixels. False with
// `error` ("NAME:LINE: what") on anything it cannot read.
bool BuildLevelFromDescription(const std::string& text, const std::string& sourceName,
    const std::filesystem::path& dataFolder, NbEngine& engine, NbLevelReferences& references,
    std::string& error);
