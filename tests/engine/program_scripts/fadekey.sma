/* Escape fades the picture out for 2 s and ends the game, straight from its key handler.
   A timer started then adds up the milliseconds that pass until the end in the game
   property "after". The first Escape also names "reached-fadekey.amx" on standard error (a
   pause under a script that is not there undoes itself), so the test knows it came. */
new pressed = 0;

main()
{
    AddCommandEvent(NBEVENT_ONKEYDOWN, "OnKeyDown", 0, 0);
}

public OnKeyDown(other, key, shift, control, alt)
{
    if (key != 27 || pressed)
        return;
    pressed = 1;
    Pause("reached-fadekey.amx");
    AddGamePropertyInt("after", 0);
    StartTimer(20, 0, "OnAfter");
    SetFadeoutTime(2000);
    ExitProgram();
}

public OnAfter(ms)
{
    SetGamePropertyInt("after", GetGamePropertyInt("after", 0) + ms, 0);
}
