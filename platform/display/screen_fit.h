// Keeping the program's full-screen windows exactly the screen's size. Without a window
// manager the toolkit shows a full-screen window a pixel larger than the screen each way,
// and behind the back of its own size bookkeeping, so that it cannot put that right itself.
#pragma once

// Moves every top-level window of this process that measures the screen's size plus one
// each way to (0, 0) at exactly the screen's size. The named display (null: $DISPLAY).
// Returns how many windows it fitted.
int NbFitOversizedFullScreenWindows(const char* displayName = nullptr);
