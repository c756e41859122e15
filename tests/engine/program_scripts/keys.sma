/* The entity script of the program test's level. Once its timer has run a few times (the
   game loop is ticking), F3 makes the entity learn its own handle through an event it
   raises for itself, and give itself the script "pressed.amx": the test sees that file
   opened. */
new ticks = 0;

main()
{
    AddCommandEvent(NBEVENT_ONKEYDOWN, "OnKeyDown", 0, 0);
    AddCommandEvent(100, "OnSelf", 0, 0);
    StartTimer(20, 0, "OnTimer");
}

public OnTimer(ms)
{
    ticks++;
}

public OnKeyDown(other, key, shift, control, alt)
{
    if (key == 344 && ticks >= 3)
        CallUserEvent(100, key, 0, 0, 0, 0, -1, -1);
}

public OnSelf(other, param, v1, v2, v3)
{
    SetEntityScript(other, "pressed.amx");
}
