// The key-code translation table.
#include "shell/key_codes.h"

#include <climits>

#include <wx/defs.h>

namespace {
// The old list had Prior and Next (Page Up and Down, 312 and 313) before End, and in the
// keypad block both Prior/PageUp and Next/PageDown; wx 3.2 keeps one code for each page key.
struct KeyRange {
    int First;
    int Last;
    int GameFirst;
};
constexpr KeyRange Ranges[] = {
    { WXK_END, WXK_SCROLL, 314 },
    { WXK_PAGEUP, WXK_PAGEUP, 312 },
    { WXK_PAGEDOWN, WXK_PAGEDOWN, 313 },
    { WXK_NUMPAD_SPACE, WXK_NUMPAD_DOWN, 370 },
    { WXK_NUMPAD_PAGEUP, WXK_NUMPAD_PAGEUP, 382 },
    { WXK_NUMPAD_PAGEDOWN, WXK_NUMPAD_PAGEDOWN, 384 },
    // The rest of the keypad, the Windows keys and every special key after them move up
    // by four; keys the old list did not have need only stay apart from the others.
    { WXK_NUMPAD_END, INT_MAX - 4, 386 },
};

// The table is written against these toolkit numbers.
static_assert(WXK_END == 312 && WXK_SCROLL == 365 && WXK_PAGEUP == 366 && WXK_PAGEDOWN == 367);
static_assert(WXK_NUMPAD_SPACE == 368 && WXK_NUMPAD_DOWN == 379 && WXK_NUMPAD_PAGEUP == 380);
static_assert(WXK_NUMPAD_END == 382 && WXK_NUMPAD_DIVIDE == 392 && WXK_WINDOWS_LEFT == 393);
} // namespace

int NbGameKeyCode(int toolkitKeyCode)
{
    for (const KeyRange& range : Ranges)
        if (toolkitKeyCode >= range.First && toolkitKeyCode <= range.Last)
            return range.GameFirst + (toolkitKeyCode - range.First);
    return toolkitKeyCode;
}
