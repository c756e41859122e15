/* The villager's script: it takes note of the player's rounds, and looks about on a timer
   of its own. */
#include <demo>

new greetings = 0;
new looks = 0;

main()
{
    AddCommandEvent(EVENT_HERO_ROUND, "OnHeroRound", 0, 0);
    StartTimer(3000, 0, "OnLookAbout");
}

public OnHeroRound(other, rounds, value1, value2, value3)
{
    greetings++;
    UserLogTrace("villager: the player has walked round", rounds);
}

public OnLookAbout(ms)
{
    looks++;
}
