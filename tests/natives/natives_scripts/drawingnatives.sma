// Draws, loads fonts and images and makes texts as the drawing tests ask.
native test_record(id, ...);

new Text = 0;

public movie(Float:opacity, bar)
    return SetMovie(opacity, bar) + 10;

public line(x1, y1, x2, y2)
    return DrawLine(x1, y1, x2, y2, 256, 255, 0);

public filled(x, y, width, height, world)
    return RenderFilledRect(x, y, width, height, 0, 0, 255, 1.0, world);

public faint(x, y)
    return RenderFilledRect(x, y, 4, 4, 255, 255, 255, 0.00005, 0);

public ring(entity, Float:radius)
    return MarkCircleArea(entity, radius) + 10;

public draw(entity)
    return DrawImage(entity);

public image(which)
{
    if (which == 1)
        return AddImage("Images\\Hero.TGA");
    if (which == 2)
        return AddImage("images/hero.tga");
    if (which == 3)
        return AddImage("images//missing.tga");
    return AddImage("");
}

public font(columns, rows, first, proportional)
    return AddFont("font.tga", columns, rows, first, proportional);

public font_missing()
    return AddFont("nosuch.tga", 8, 8, 32, 0);

public font_file(which)
{
    if (which == 1)
        return AddFont("Fonts\\Words.TGA", 8, 8, 32, 0);
    if (which == 2)
        return AddFont("fonts/runlength.tga", 8, 8, 32, 0);
    if (which == 3)
        return AddFont("fonts/mapped.tga", 8, 8, 32, 0);
    if (which == 4)
        return AddFont("fonts/short.tga", 8, 8, 32, 0);
    if (which == 5)
        return AddFont("fonts/spoilt.tga", 8, 8, 32, 0);
    return AddFont("fonts/none.tga", 8, 8, 32, 0);
}

public text(font, x, y, align)
{
    Text = CreateTextControl("AB", x, y, 5, font, align, 1);
    return Text;
}

public set_text(entity, align)
    return SetText(entity, "A", align);

public width(font, spacing, which)
{
    if (which == 1)
        return GetTextWidth(font, "ab", spacing);
    return GetTextWidth(font, "", spacing);
}

public mode(value)
    return ForceRenderMode(value);
