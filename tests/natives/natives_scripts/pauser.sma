/* Pauses with one of the pause scripts (0 pausemain, 1 a missing file, 2 pausetwice) and
   records whether the game is paused once Pause has returned. */
native test_record(id, ...);

public pause_with(which)
{
    new result;
    if (which == 0)
        result = Pause("pausemain.amx");
    else if (which == 1)
        result = Pause("missing.amx");
    else
        result = Pause("pausetwice.amx");
    test_record(1, IsPaused());
    return result + 10;
}

public resume()
    return Resume() + 10;
