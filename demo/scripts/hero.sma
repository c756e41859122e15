/* The player's script. Every pass through the player's sequence (a round of the meadow,
   a blink in the cave) ends with an event for the player's own entity; every second round
   is made known to the other scripts. */
#include <demo>

new rounds = 0;

main()
{
    AddCommandEvent(NBEVENT_ONENDSEQUENCE, "OnRoundDone", 0, 0);
}

public OnRoundDone(other, parameter, value1, value2, value3)
{
    rounds++;
    if (rounds % 2 == 0)
        PostUserEvent(EVENT_HERO_ROUND, rounds, 0, 0, 0, 0, -1, -1);
}
