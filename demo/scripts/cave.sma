/* The cave's level script: walking and the keys as in the meadow; the player's lives,
   shown as red squares; and, when the bat has taken the last one, a fade-out back to the
   meadow. The crystals are worth five points each. */
#include <demo>

const LIVES = 3;
const GAME_OVER_MS = 2000;
const SWITCH_BEFORE_MS = 50;

new hero = 0;
new scoreText = 0;

main()
{
    hero = GetEntity("hero");
    scoreText = GetEntity("score");
    ShowScore(scoreText);
    IterateEntities(1, "FileGem", "", -1);
    /* The lives belong to the player: an entity property, fresh in every visit. */
    SetPropertyInt(hero, "lives", LIVES, 0);

    SetNextLevel("meadow.level");
    AddCommandEvent(NBEVENT_ONDIRECTION, "OnDirection", 0, 0);
    AddCommandEvent(NBEVENT_ONBUTTONDOWN, "OnButtonDown", 0, 0);
    AddCommandEvent(NBEVENT_ONKEYDOWN, "OnKeyDown", 0, 0);
    AddCommandEvent(NBEVENT_ONENDFRAME, "OnEndFrame", 0, 0);
    AddCommandEvent(EVENT_SCORE, "OnScore", 0, 0);
    AddCommandEvent(EVENT_LIFE_LOST, "OnLifeLost", 0, 0);
}

public FileGem(entity)
{
    /* GetName needs room for the whole name: larger than any name in the level. */
    new name[64];
    GetName(entity, name);
    if (strcmp(name, "gem") == 0) {
        Add2Selector("gems", entity);
        SetPropertyInt(entity, "worth", 5, 0);
        SetHotSpot(entity, 10, 10);
    }
}

public OnDirection(other, direction, value1, value2, value3)
    WalkTowards(hero, direction);

public OnScore(other, score, value1, value2, value3)
    ShowScore(scoreText);

/* The bat's script tells the lives left. With none left the picture fades to black, and
   then the player starts again in the meadow. The switch is asked for just before the
   fade's end, when the picture is all but black: the picture then stays black until the
   meadow fades in, where a timer as long as the fade could fire a frame after the fade had
   ended and show the cave again for that frame. */
public OnLifeLost(other, lives, value1, value2, value3)
{
    if (lives > 0)
        return;
    SetFadeoutTime(GAME_OVER_MS);
    StartTimer(GAME_OVER_MS - SWITCH_BEFORE_MS, 1, "OnGameOver");
}

public OnGameOver(ms)
    LoadLevel("meadow.level");

public OnButtonDown(other, button, value1, value2, value3)
{
    if (button != BUTTON_NEXT_LEVEL)
        return 0;
    LoadLevel("");
    return 1;
}

public OnKeyDown(other, key, shift, control, alt)
    HandleCommonKey(key);

/* A red square for every life left, drawn over the finished frame at the top right. */
public OnEndFrame(other, parameter, value1, value2, value3)
{
    new lives = GetPropertyInt(hero, "lives", 0);
    for (new i = 0; i < lives; i++)
        RenderFilledRect(740 - i * 28, 44, 20, 20, 220, 30, 40, 1.0, 0);
}
