// The engine timer's notification inside the toolkit's event loops: the game loop, which
// does not return while a level plays, is not entered from a modal dialog's loop.
#include <wx/dialog.h>
#include <wx/timer.h>

#include "tests/engine/loop_fixture.h"

namespace {

TEST(LoopNotification, WaitsUntilAModalDialogOpenedBeforeItHasClosed)
{
    NbTestAppCore core;
    NbTempDir dir;
    NbScopedWorkingDirectory inDir(dir.Path());
    NbGame game;
    ScriptedHost host;
    game.Engine.Host = &host;
    game.Engine.StartLevel();
    // One pass, then the window closes.
    host.OnPump = [&] { game.StopLevel(); };

    wxDialog dialog(nullptr, wxID_ANY, "Modal");
    int passesWhileOpen = -1;
    bool loopWaiting = false;
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        passesWhileOpen = host.Renders;
        loopWaiting = game.Engine.IsRunning();
        dialog.EndModal(wxID_OK);
    });
    game.Engine.StartGameLoopTimer();
    closer.StartOnce(300);
    dialog.ShowModal();

    EXPECT_EQ(passesWhileOpen, 0) << "no pass ran inside the dialog's event loop";
    EXPECT_TRUE(loopWaiting) << "the notification comes again";
    // Outside the dialog the next notification enters the loop.
    game.Engine.Notify();
    EXPECT_EQ(host.Renders, 1);
    EXPECT_EQ(host.Destroyed, 1);
    EXPECT_FALSE(game.Engine.IsRunning());
    game.Engine.Host = nullptr;
}

} // namespace
