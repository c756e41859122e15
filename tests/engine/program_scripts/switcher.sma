/* Space asks for the next level, the one the level's file names: two levels that name each
   other are switched back and forth, with no fade. */
main()
{
    AddCommandEvent(NBEVENT_ONKEYDOWN, "OnKeyDown", 0, 0);
}

public OnKeyDown(other, key, shift, control, alt)
{
    if (key == 32)
        LoadLevel("");
}
