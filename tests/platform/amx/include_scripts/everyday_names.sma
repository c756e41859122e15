/* A script as a game's maker writes it, with globals of everyday names: the include
   files must compile beside it without a warning (a warning fails the build). The
   names are those the declarations of the include files could take. */
new a, action[16], align, arg, Float:ax, Float:ay, b, barheight, Float:base, blue,
    Float:bx, Float:by, c, callback[16], channel, character, columns, counter, cx, cy,
    dest[16], difficulty, direction[16], Float:dividend, Float:divisor, entity,
    entity1, entity2, Float:exponent, filename[64], firstchar, flag, flipx, flipy,
    font, function[16], green, height, id, index, interval, keycode, kind, layer, loop,
    marginx, marginy, maxdx, maxdy, maxlength, method, mode, name[32], number, offsetx,
    offsety, on, oneshot, Float:opacity, Float:oper, Float:oper1, Float:oper2,
    Float:pan, parameter, prefix[16], property[16], proportional, Float:px, Float:py,
    Float:radius, red, Float:rotation, rows, sample, Float:scalex, Float:scaley,
    selector[16], Float:shift, slot, source[16], source1[16], source2[16], spacing,
    string[16], target, template, text[64], texture[32], time, Float:transparency,
    type, value, value1, value2, value3, Float:volume, width, world, x, Float:x1,
    Float:x2, Float:x3, y, Float:y1, Float:y2, Float:y3, z;

main()
{
    entity = GetSelf();
    x = GetPosX(entity);
    y = GetPosY(entity);
    GetName(entity, name);
    value = GetPropertyInt(entity, "worth", 0);
    time = 500;
    StartTimer(time, 1, "tick");
    scalex = GetScaleX(entity) * 2 + 1.0;
    opacity = -scalex / 2;
    if (opacity < 0.5 && scalex >= 1)
        SetTransparency(entity, opacity);
    new Float:sum = ax + ay + base + bx + by + dividend + divisor + exponent +
        opacity + oper + oper1 + oper2 + pan + px + py + radius + rotation + scalex +
        scaley + shift + transparency + volume + x1 + x2 + x3 + y1 + y2 + y3;
    new characters = action[0] + callback[0] + dest[0] + direction[0] + filename[0] +
        function[0] + name[0] + prefix[0] + property[0] + selector[0] + source[0] +
        source1[0] + source2[0] + string[0] + text[0] + texture[0];
    return floatround(sum) + characters + a + align + arg + b + barheight + blue + c +
        channel + character + columns + counter + cx + cy + difficulty + entity +
        entity1 + entity2 + firstchar + flag + flipx + flipy + font + green + height +
        id + index + interval + keycode + kind + layer + loop + marginx + marginy +
        maxdx + maxdy + maxlength + method + mode + number + offsetx + offsety + on +
        oneshot + parameter + proportional + red + rows + sample + slot + spacing +
        target + template + time + type + value + value1 + value2 + value3 + width +
        world + x + y + z;
}

public tick(elapsed)
    return elapsed;
