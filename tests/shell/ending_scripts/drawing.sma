/* A level that draws 100,000 lines and filled rectangles over the whole screen at the end of
   every frame. */
#include "ends.inc"

main()
{
    CreateEntity(0, "dot.tga", 0);
    AddCommandEvent(NBEVENT_ONENDFRAME, "OnEndFrame", 0, 0);
}

public OnEndFrame(other, parameter, value1, value2, value3)
{
    reached("reached-drawing.amx");
    for (new i = 0; i < 100000; i++) {
        DrawLine(i % 800, 0, 799 - i % 800, 599, 255, i % 256, 0);
        RenderFilledRect(0, 0, 800, 600, 0, 0, i % 256, 0.5, 0);
    }
}
