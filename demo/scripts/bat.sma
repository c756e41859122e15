/* The bat's script: it flies towards the player whenever he comes within its reach, and
   back to its roost when he is out of reach. A touch costs the player a life (an entity
   property of the player's) and sends the bat back to its roost. */
#include <demo>

const STEP_MS = 40;         /* how often the bat moves */
const STEP = 2;             /* pixels a step: slower than the player, who can get away */
const Float:REACH = 500.0; /* how near the player must be to be chased */
const Float:TOUCH = 20.0;  /* hot spots nearer than this touch */

new homeX = 0;
new homeY = 0;
new ouch = -1;

main()
{
    new self = GetSelf();
    homeX = GetPosX(self);
    homeY = GetPosY(self);
    SetHotSpot(self, 16, 10);
    ouch = AddSound("sounds/step.wav");
    StartTimer(STEP_MS, 0, "OnFly");
}

/* One step of at most STEP pixels in each direction towards (x, y). */
Approach(self, x, y)
{
    new dx = clamp(x - GetPosX(self), -STEP, STEP);
    new dy = clamp(y - GetPosY(self), -STEP, STEP);
    SetPos(self, GetPosX(self) + dx, GetPosY(self) + dy, 0);
}

public OnFly(ms)
{
    new self = GetSelf();
    new hero = GetEntity("hero");
    new lives = GetPropertyInt(hero, "lives", 0);
    if (lives <= 0 || GetDistance(self, hero) > REACH) {
        Approach(self, homeX, homeY);
        return;
    }
    /* Hot spot over hot spot. */
    Approach(self, GetPosX(hero) + GetHotSpotX(hero) - GetHotSpotX(self),
        GetPosY(hero) + GetHotSpotY(hero) - GetHotSpotY(self));
    if (GetDistance(self, hero) < TOUCH) {
        lives--;
        SetPropertyInt(hero, "lives", lives, 0);
        PlaySound(ouch, 1.0, 0.0, 0.0);
        SetPos(self, homeX, homeY, 0);
        PostUserEvent(EVENT_LIFE_LOST, lives, 0, 0, 0, 0, -1, -1);
    }
}
