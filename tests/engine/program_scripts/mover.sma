/* Moves the entity named "Square" 4 pixels to the right every 20 ms, back to the left
   edge once past x 100. */
new square;

main()
{
    square = GetEntity("Square");
    StartTimer(20, 0, "OnMove");
}

public OnMove(ms)
{
    new x = GetPosX(square) + 4;
    if (x > 100)
        x = -150;
    SetPos(square, x, GetPosY(square), GetPosZ(square));
}
