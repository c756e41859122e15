// Moves entities and the camera as the position tests ask, and records conversions.
native test_record(id, ...);

public set_pos(entity, x, y, z)
    return SetPos(entity, x, y, z) + 10;

public pos_x(entity)
    return GetPosX(entity);

public pos_y(entity)
    return GetPosY(entity);

public pos_z(entity)
    return GetPosZ(entity);

public shift_x(entity)
    return _:GetShiftX(entity);

public shift_y(entity)
    return _:GetShiftY(entity);

public set_shift_x(entity, Float:shift)
    return SetShiftX(entity, shift) + 10;

public set_shift_y(entity, Float:shift)
    return SetShiftY(entity, shift) + 10;

public camera()
{
    test_record(1, GetCameraPosX(), GetCameraPosY(), GetCameraPosZ());
    return 0;
}

public place_camera(x, y, z)
    return SetActCameraPos(x, y, z) + 10;

public follow(entity, offsetx, offsety)
    return SetActCameraEntity(entity, offsetx, offsety) + 10;

// Converts (x, y, z) to the screen and records it, then converts that back to the world
// and records it.
public round_trip(x, y, z)
{
    new sx = x, sy = y, sz = z;
    new answer1 = ConvertWorldToScreen(sx, sy, sz);
    test_record(2, sx, sy, sz, answer1);
    new wx = sx, wy = sy;
    new answer2 = ConvertScreenToWorld(wx, wy);
    test_record(3, wx, wy, answer2);
    return 0;
}

public to_world(x, y)
{
    new wx = x, wy = y;
    new answer = ConvertScreenToWorld(wx, wy);
    test_record(3, wx, wy, answer);
    return 0;
}

// Lets the test call natives itself while a public runs.
public probe()
{
    test_record(9);
    return 0;
}
