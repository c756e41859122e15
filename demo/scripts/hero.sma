/* The player's script, the same in every level. The engine reports to it what the player
   runs into as he walks: a gem (an inventory item) or an obstacle. Both events are sent to
   the player's own script only. */
#include <demo>

new chime = -1;

main()
{
    /* Distances and the collision point are measured from the hot spot: his feet. */
    SetHotSpot(GetSelf(), 16, 40);
    chime = AddSound("sounds/chime.wav");
    AddCommandEvent(NBEVENT_ONBLOCKED, "OnBlocked", 0, 0);
    AddCommandEvent(NBEVENT_ONTOUCHITEM, "OnTouchItem", 0, 0);
}

/* He walked into something solid (a rock): back to where he stood before the step, so he
   stays in front of it for as long as he walks that way. */
public OnBlocked(other, obstacle, oldx, oldy, value3)
{
    SetPos(GetSelf(), oldx, oldy, 0);
    return 1;
}

/* He touched an inventory item. The gems of the level are in the selector "gems" (the
   level script put them there, each with its "worth"): collect it once. */
public OnTouchItem(other, item, oldx, oldy, value3)
{
    if (!FindInSelector("gems", item))
        return 0;
    RemoveFromSelector("gems", GetEntityID(item));
    new score = GetScore() + GetPropertyInt(item, "worth", 0);
    SetGamePropertyInt("score", score, 0);
    DeleteEntity(item);
    PlaySound(chime, 1.0, 0.0, 0.0);
    /* The level script shows the score. */
    PostUserEvent(EVENT_SCORE, score, 0, 0, 0, 0, -1, -1);
    return 1;
}
