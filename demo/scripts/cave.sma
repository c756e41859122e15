/* The cave's level script: the cave plays until F1 takes the player back to the meadow. */
#include <demo>

main()
{
    SetNextLevel("meadow.level");
    AddCommandEvent(NBEVENT_ONBUTTONDOWN, "OnButtonDown", 0, BUTTON_NEXT_LEVEL);
}

public OnButtonDown(other, button, value1, value2, value3)
{
    LoadLevel("");
    return 1;
}
