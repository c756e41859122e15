// The translation of the toolkit's key codes into the game's numbering.
#include <gtest/gtest.h>

#include <map>

#include <wx/defs.h>

#include "shell/key_codes.h"

namespace {
// Printable keys keep their character values, for example 'A' gives 65 and space gives 32; the
// other keys have their own game numbers.
TEST(GameKeyCodes, KeysTranslateToTheNumbersTheGameFilesUse)
{
    const struct {
        const char* Key;
        int Toolkit;
        int Game;
    } cases[] = {
        { "left", WXK_LEFT, 316 },
        { "up", WXK_UP, 317 },
        { "right", WXK_RIGHT, 318 },
        { "down", WXK_DOWN, 319 },
        { "F1", WXK_F1, 342 },
        { "F5", WXK_F5, 346 },
        { "F8", WXK_F8, 349 },
        { "F9", WXK_F9, 350 },
        { "F10", WXK_F10, 351 },
        { "F12", WXK_F12, 353 },
        { "end", WXK_END, 314 },
        { "home", WXK_HOME, 315 },
        { "insert", WXK_INSERT, 324 },
        { "keypad 0", WXK_NUMPAD0, 326 },
        { "keypad 9", WXK_NUMPAD9, 335 },
        { "num lock", WXK_NUMLOCK, 366 },
        { "scroll lock", WXK_SCROLL, 367 },
        { "page up", WXK_PAGEUP, 312 },
        { "page down", WXK_PAGEDOWN, 313 },
        { "keypad enter", WXK_NUMPAD_ENTER, 372 },
        { "keypad left", WXK_NUMPAD_LEFT, 378 },
        { "keypad page up", WXK_NUMPAD_PAGEUP, 382 },
        { "keypad page down", WXK_NUMPAD_PAGEDOWN, 384 },
        { "keypad end", WXK_NUMPAD_END, 386 },
        { "keypad divide", WXK_NUMPAD_DIVIDE, 396 },
        { "left Windows key", WXK_WINDOWS_LEFT, 397 },
        { "letter A", 'A', 65 },
        { "digit 1", '1', 49 },
        { "space", WXK_SPACE, 32 },
        { "return", WXK_RETURN, 13 },
        { "escape", WXK_ESCAPE, 27 },
        { "delete", WXK_DELETE, 127 },
        { "shift", WXK_SHIFT, 306 },
        { "control", WXK_CONTROL, 308 },
        { "alt", WXK_ALT, 307 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NbGameKeyCode(c.Toolkit), c.Game) << c.Key;
}

TEST(GameKeyCodes, NoTwoKeysShareAGameCode)
{
    // Maps each game code to the first toolkit code that produced it.
    std::map<int, int> seen;
    for (int code = 0; code < 2000; ++code) {
        // emplace returns false when the game code is already taken, and the message then names
        // both toolkit codes.
        auto [where, fresh] = seen.emplace(NbGameKeyCode(code), code);
        EXPECT_TRUE(fresh) << "toolkit codes " << where->second << " and " << code << " both give "
                           << where->first;
    }
}
} // namespace
