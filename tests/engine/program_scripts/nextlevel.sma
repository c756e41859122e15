/* At its third tick the level asks for its next level, the one its file names; Escape, once
   that has happened, notes the tick in the game property "escaped" and ends the game. */
new ticks = 0;

main()
{
    AddCommandEvent(NBEVENT_ONKEYDOWN, "OnKeyDown", 0, 0);
    StartTimer(20, 0, "OnTick");
}

public OnTick(ms)
{
    ticks++;
    if (ticks == 3)
        LoadLevel("");
}

public OnKeyDown(other, key, shift, control, alt)
{
    if (key == 27 && ticks > 3) {
        AddGamePropertyInt("escaped", ticks);
        ExitProgram();
    }
}
