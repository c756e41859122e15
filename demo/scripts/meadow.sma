/* The meadow's level script: it walks the player with the arrow keys, keeps the score
   shown, marks the gems near the player, and handles the keys of the game. */
#include <demo>

new hero = 0;
new scoreText = 0;

main()
{
    hero = GetEntity("hero");
    /* SetText renames a text entity after its text: keep the handle, not the name. */
    scoreText = GetEntity("score");
    ShowScore(scoreText);
    /* Every entity named "gem" goes into the selector "gems", worth one point each. */
    IterateEntities(1, "FileGem", "", -1);

    SetNextLevel("cave.level");
    AddCommandEvent(NBEVENT_ONSTARTLEVEL, "OnStartLevel", 0, 0);
    AddCommandEvent(NBEVENT_ONDIRECTION, "OnDirection", 0, 0);
    AddCommandEvent(NBEVENT_ONBUTTONDOWN, "OnButtonDown", 0, 0);
    AddCommandEvent(NBEVENT_ONKEYDOWN, "OnKeyDown", 0, 0);
    AddCommandEvent(NBEVENT_ONENDFRAME, "OnEndFrame", 0, 0);
    AddCommandEvent(EVENT_SCORE, "OnScore", 0, 0);
}

public FileGem(entity)
{
    /* GetName needs room for the whole name: larger than any name in the level. */
    new name[64];
    GetName(entity, name);
    if (strcmp(name, "gem") == 0) {
        Add2Selector("gems", entity);
        SetPropertyInt(entity, "worth", 1, 0);
        /* Its middle: where the ring round it is drawn. */
        SetHotSpot(entity, 10, 10);
    }
}

/* The game opens with the meadow fading in from black. A level without a time-out fades in
   by its own fade-in time only when it is switched to; at the very start the engine sets
   the level's times after the scripts' main, so the fade is asked for once the level runs. */
public OnStartLevel(other, parameter, value1, value2, value3)
    SetFadeinTime(1000);

public OnDirection(other, direction, value1, value2, value3)
    WalkTowards(hero, direction);

public OnScore(other, score, value1, value2, value3)
    ShowScore(scoreText);

/* F1 (game-pad button 1): on to the cave. */
public OnButtonDown(other, button, value1, value2, value3)
{
    if (button != BUTTON_NEXT_LEVEL)
        return 0;
    LoadLevel("");
    return 1;
}

public OnKeyDown(other, key, shift, control, alt)
    HandleCommonKey(key);

/* After each frame: a ring round every gem within reach of the player, so that he sees
   where to go. The area is centred on his feet. */
public OnEndFrame(other, parameter, value1, value2, value3)
{
    new x = GetPosX(hero) + GetHotSpotX(hero);
    new y = GetPosY(hero) + GetHotSpotY(hero);
    IterateEntitiesInsideArea(1, x, y, 320, 320, "MarkGem", "", -1);
}

public MarkGem(entity)
{
    if (FindInSelector("gems", entity))
        MarkCircleArea(entity, 18.0);
}
