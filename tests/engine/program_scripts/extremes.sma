/* The level script of the extreme-positions test. Its level holds "Low" at the smallest
   position and "High" at the largest. Step by step, each after a frame has been drawn,
   the camera is put at the edges of the world (placed, following, with offsets that wrap)
   and the entities moved there (hot spots and shifts too), and every native that puts
   positions and sizes together is called with the extreme values; every frame draws
   through the camera, and a text stands at the far corners of the screen. When all the
   steps are done, the game property "extremes" says how many ran, and the program ends. */
const Steps = 8;

new Low = 0;
new High = 0;
new Step = 0;
new Frames = 0;
new Visited = 0;
new Drawn = 0;
new Font = -1;
new Text = 0;

main()
{
    Low = GetEntity("Low");
    High = GetEntity("High");
    // A text at the far corners of the screen, centred on its point, its letters spread
    // as far apart as a cell allows.
    Font = AddFont("font.tga", 16, 8, 32, 0);
    Text = CreateTextControl("edge", cellmin, cellmax, 3, Font, 2, cellmax);
    // A frame with nothing in view ends before its end event: its begin event counts it.
    AddCommandEvent(NBEVENT_ONBEGINFRAME, "OnBeginFrame", 0, 0);
    AddCommandEvent(NBEVENT_ONENDFRAME, "OnEndFrame", 0, 0);
    StartTimer(20, 0, "OnTimer");
}

public OnEach(entity)
{
    Visited++;
}

PlaceForStep(step)
{
    if (step == 0)
        SetActCameraEntity(Low, 0, 0);
    else if (step == 1)
        SetActCameraPos(cellmin, cellmin, 0);
    else if (step == 2)
        SetActCameraPos(cellmax, cellmax, cellmax);
    else if (step == 3)
        SetActCameraEntity(High, 0, 0);
    else if (step == 4)
        SetActCameraEntity(High, cellmax, cellmax);
    else if (step == 5) {
        SetPos(Low, cellmax, cellmin, cellmin);
        SetHotSpot(Low, cellmax, cellmax);
        SetActCameraEntity(Low, cellmin, 0);
    } else if (step == 6) {
        SetPos(High, cellmin, cellmax, cellmax);
        SetHotSpot(High, cellmin, cellmin);
        SetShiftX(Text, 3.0e9);
        SetShiftY(Text, -3.0e9);
        SetActCameraPos(cellmin, cellmax, cellmin);
    } else {
        SetText(Text, "other", 1);
        SetActCameraEntity(0, 0, 0);
        SetPos(Low, cellmin, cellmin, 0);
        SetPos(High, cellmax, cellmax, 0);
    }
}

AskEverything()
{
    new x = cellmin, y = cellmax, z = cellmin;
    ConvertWorldToScreen(x, y, z);
    x = cellmax;
    y = cellmin;
    ConvertScreenToWorld(x, y);
    GetCameraPosX();
    GetCameraPosY();
    IsVisibleOnScreen(Low, cellmax, cellmax);
    IsVisibleOnScreen(High, cellmin, cellmin);
    IsVisibleOnScreen(High, 0, 0);
    IsEntityInsideArea(0, cellmin, cellmax, cellmax, cellmax);
    IsEntityInsideArea(Low, cellmax, cellmin, cellmax, cellmax);
    IterateEntitiesInsideArea(0, cellmax, cellmax, cellmax, cellmax, "OnEach", "", -1);
    IterateEntitiesInsideArea(0, cellmin, cellmin, cellmax, cellmax, "OnEach", "", -1);
    GetCollisionAt(cellmax, cellmax, cellmax, cellmax, Low);
    GetCollisionAt(cellmin, cellmin, -1, -1, High);
    GetDistance(Low, High);
    GetIsoDistance(Low, High);
    IsVisible(Low, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0);
    GetTextWidth(Font, "edge", cellmax);
    GetTextWidth(Font, "edge", cellmin);
}

public OnTimer(ms)
{
    // Each step waits until a frame has shown the one before it.
    if (Frames == 0)
        return;
    Frames = 0;
    if (Step == Steps) {
        SetGamePropertyInt("extremes", Step, 0);
        SetGamePropertyInt("visited", Visited, 0);
        SetGamePropertyInt("drawn", Drawn, 0);
        SetGamePropertyInt("font loaded", Font >= 0, 0);
        ExitProgram();
        Step++;
        return;
    }
    if (Step > Steps)
        return;
    PlaceForStep(Step);
    AskEverything();
    Step++;
}

public OnBeginFrame(other, parameter, value1, value2, value3)
{
    Frames++;
}

public OnEndFrame(other, parameter, value1, value2, value3)
{
    DrawImage(Low);
    DrawImage(High);
    MarkCircleArea(Low, 100.0);
    MarkCircleArea(High, 3.0);
    RenderFilledRect(cellmin, cellmin, cellmax, cellmax, 255, 0, 0, 0.5, 1);
    RenderFilledRect(cellmax, cellmax, cellmax, cellmax, 0, 255, 0, 0.5, 1);
    DrawLine(cellmin, cellmin, cellmax, cellmax, 0, 0, 255);
    Drawn++;
}
