/* The meadow's level script. The level fades in for a second, plays its four-second
   time-out and fades out for a second; then this script moves on to the level the level
   file names next. F1 moves on at once. */
#include <demo>

const LEVEL_MS = 6200;   /* the fades and the time-out, and a little more */

main()
{
    StartTimer(LEVEL_MS, 1, "OnLevelOver");
    AddCommandEvent(NBEVENT_ONBUTTONDOWN, "OnButtonDown", 0, BUTTON_NEXT_LEVEL);
    AddCommandEvent(NBEVENT_ONSTARTLEVEL, "OnStartLevel", 0, 0);
}

public OnStartLevel(other, parameter, value1, value2, value3)
{
    UserLogTrace("meadow: the level runs");
}

public OnLevelOver(ms)
{
    LoadLevel("");
}

public OnButtonDown(other, button, value1, value2, value3)
{
    /* The switch is asked for once, whatever comes first. */
    RemoveEvent(LEVEL_MS, "OnLevelOver");
    LoadLevel("");
    return 1;
}
