// Colours the demo game's art is drawn with. The builder paints with them; the end-to-end
// tests find the player, the gem and each level's floor in screenshots by them, so each
// marker colour appears in no other picture of the game.
#pragma once

#include <cstdint>

struct NbRgba {
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    uint8_t A = 255;
    bool operator==(const NbRgba&) const = default;
};

namespace NbDemoPalette {
// The player's shirt, in every frame of every direction, and where its middle lies in the
// player's 32 x 48 picture (an arm in front of it moves the middle by a pixel or two).
inline constexpr NbRgba HeroShirt { 30, 144, 255 };
inline constexpr double HeroShirtMiddleX = 15.5;
inline constexpr double HeroShirtMiddleY = 26.5;
// The gem's core, in every frame of its sparkle.
inline constexpr NbRgba GemCore { 230, 30, 200 };
// The rock that blocks the player's way, in its one picture.
inline constexpr NbRgba Rock { 128, 124, 140 };
// The tints of the score text (in both levels) and of the pause script's text; the font is
// full white, so its letters show in exactly these colours.
inline constexpr NbRgba ScoreText { 255, 215, 0 };
inline constexpr NbRgba PauseText { 255, 120, 40 };
// The squares the cave's script draws for the player's lives.
inline constexpr NbRgba Life { 220, 30, 40 };
// The meadow's title.
inline constexpr NbRgba MeadowTitle { 255, 240, 160 };
// The ground of the first level (grass and flower tiles) and of the second (stone tiles).
inline constexpr NbRgba Grass { 70, 150, 60 };
inline constexpr NbRgba Stone { 78, 80, 98 };
} // namespace NbDemoPalette
