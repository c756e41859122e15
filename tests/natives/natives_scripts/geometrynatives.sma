// Asks the geometry natives what the geometry tests ask; floats come and go as their bits.
new Float:Px, Float:Py;
new Float:Corners[6];

public distance(a, b)
    return _:GetDistance(a, b);

public iso_distance(a, b)
    return _:GetIsoDistance(a, b);

public on_screen(entity, marginx, marginy)
    return IsVisibleOnScreen(entity, marginx, marginy);

public point(Float:x, Float:y)
{
    Px = x;
    Py = y;
    return 0;
}

public line_side(Float:ax, Float:ay, Float:bx, Float:by)
    return _:GetLineSide(Px, Py, ax, ay, bx, by);

public corner(index, Float:x, Float:y)
{
    Corners[2 * index] = x;
    Corners[2 * index + 1] = y;
    return 0;
}

public inside(entity)
    return IsVisible(entity, Corners[0], Corners[1], Corners[2], Corners[3], Corners[4], Corners[5]);
