// What the game loop takes from the program around it: a monotonic clock, the joystick, the
// canvas's size, drawing one frame, dispatching pending window events and ending the
// program. The application provides the real ones; tests drive passes with a scripted clock,
// a fake joystick and a pump of their own. Also the direction rule that joystick and
// keyboard share.
#pragma once

#include <cstdint>
#include <optional>

class NbJoystick;

struct NbViewSize {
    int32_t Width = 0;
    int32_t Height = 0;
};

class NbLoopHost {
public:
    virtual ~NbLoopHost();

    // Milliseconds from a clock that never goes back (wall-clock changes do not move it).
    virtual int64_t NowMs();
    // The joystick to poll; null (or one that is not usable) when there is none.
    virtual NbJoystick* Joystick() { return nullptr; }
    // The canvas's client size; 0 x 0 without a canvas.
    virtual NbViewSize ViewSize() { return {}; }
    // Draws one frame, when there is a window to draw in.
    virtual void RenderTick() { }
    // Lets the toolkit dispatch the window events that are waiting (keys, mouse, paint,
    // close). Windows may be gone afterwards.
    virtual void PumpEvents() { }
    // The game is over: the main window goes, and the program with it.
    virtual void DestroyMainWindow() { }
};

// The four directions held, from the joystick or the keyboard.
struct NbDirectionFlags {
    bool Left = false;
    bool Right = false;
    bool Up = false;
    bool Down = false;
};

// The direction, in hundredths of a degree clockwise from up, of exactly one direction or
// two neighbouring ones; none for no flag, three or four, or opposite ones alone.
std::optional<int32_t> NbCombineDirection(const NbDirectionFlags& flags);
// The flags of a direction of the table (0, 4500, ..., 31500); none for any other value.
std::optional<NbDirectionFlags> NbDirectionFlagsOf(int32_t direction);
// The parameter of the direction event: 1 (up) to 8 (left and up), 0 for none (-1).
int32_t NbDirectionEventParameter(int32_t direction);
