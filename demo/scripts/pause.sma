/* The pause script, run by Pause("scripts/pause.amx"). While the game is paused nothing
   moves and only this script's handlers and timers run, so it is the one that must resume
   the game. It shows its own text, made here with a font and a text control. */
#include <demo>

new shown = 0;

main()
{
    new font = AddFont("fonts/font.tga", 8, 8, 32, 1);
    /* Centred (align 2) near the top of the screen, in its own colour. */
    shown = CreateTextControl("#ipaused#", 400, 200, 3, font, 2, 0);
    SetRGB(shown, 255, 120, 40);
    AddCommandEvent(NBEVENT_ONKEYDOWN, "OnKeyDown", 0, 0);
}

public OnKeyDown(other, key, shift, control, alt)
{
    if (key != KEY_P)
        return 0;
    DeleteEntity(shown);
    Resume();
    return 1;
}
