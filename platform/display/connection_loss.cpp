// What a broken X connection does: the program's own handler in place of the toolkit's.
#include "platform/display/connection_loss.h"

#include <atomic>
#include <cstdlib>

#include <X11/Xlib.h>
#include <unistd.h>

namespace {

std::atomic<void (*)() noexcept> OnLost { nullptr };
XIOErrorHandler Previous = nullptr;
bool Installed = false;

int EndOnLostConnection(Display*)
{
    if (void (*onLost)() noexcept = OnLost.load())
        onLost();
    // Xlib would end the program with a line of its own if this returned.
    _exit(EXIT_FAILURE);
}

} // namespace

void NbWhenDisplayConnectionLost(void (*onLost)() noexcept)
{
    OnLost.store(onLost);
    if (onLost != nullptr && !Installed) {
        Previous = XSetIOErrorHandler(EndOnLostConnection);
        Installed = true;
    } else if (onLost == nullptr && Installed) {
        XSetIOErrorHandler(Previous);
        Installed = false;
    }
}
