// Every entity lookup, attribute and creation native, one public each ("do" and the
// native's name) passing the test's cells through; string arguments are picked by number
// from the texts listed in each switch (the same list everywhere). Floats travel as their
// bits.
native test_record(id, ...);

// Lookup and identity
public doGetEntity(text)
{
    switch (text)
    {
        case 0:
            return GetEntity("");
        case 1:
            return GetEntity("self");
        case 2:
            return GetEntity("SELF");
        case 3:
            return GetEntity("Self");
        case 4:
            return GetEntity("hero");
        case 5:
            return GetEntity("HERO");
        case 6:
            return GetEntity("guard");
        case 7:
            return GetEntity("Sign");
        case 8:
            return GetEntity("ghost");
        case 9:
            return GetEntity("nobody");
        case 10:
            return GetEntity("Gfx/Big.TGA");
        case 11:
            return GetEntity("big.tga");
        case 12:
            return GetEntity("small.tga");
        case 13:
            return GetEntity("  Mixed Case  ");
        case 14:
            return GetEntity("Gfx//New.tga");
    }
    return -99;
}
public doGetEntityID(entity)
    return GetEntityID(entity);
public doGetEntityByID(id)
    return GetEntityByID(id);
public doGetSelf()
    return GetSelf();
public doGetCounterIndex(entity)
    return GetCounterIndex(entity);
public doSetCounterIndex(entity, index)
    return SetCounterIndex(entity, index);
public doGetCounterValue(index)
    return GetCounterValue(index);
public doSetName(entity, text)
{
    switch (text)
    {
        case 0:
            return SetName(entity, "");
        case 1:
            return SetName(entity, "self");
        case 2:
            return SetName(entity, "SELF");
        case 3:
            return SetName(entity, "Self");
        case 4:
            return SetName(entity, "hero");
        case 5:
            return SetName(entity, "HERO");
        case 6:
            return SetName(entity, "guard");
        case 7:
            return SetName(entity, "Sign");
        case 8:
            return SetName(entity, "ghost");
        case 9:
            return SetName(entity, "nobody");
        case 10:
            return SetName(entity, "Gfx/Big.TGA");
        case 11:
            return SetName(entity, "big.tga");
        case 12:
            return SetName(entity, "small.tga");
        case 13:
            return SetName(entity, "  Mixed Case  ");
        case 14:
            return SetName(entity, "Gfx//New.tga");
    }
    return -99;
}
public doIsEntity(entity)
    return IsEntity(entity);
public doGetNewIDValue()
    return GetNewIDValue();

// GetName into a fresh array filled with -1; recorded (test_record 1): the length, then
// the array's 17 cells.
public doGetName(entity)
{
    new name[17] = { -1, ... };
    new length = GetName(entity, name);
    test_record(1, length, name[0], name[1], name[2], name[3], name[4], name[5], name[6],
        name[7], name[8], name[9], name[10], name[11], name[12], name[13], name[14], name[15],
        name[16]);
    return length;
}

// Attributes
public doSetFlip(entity, x, y)
    return SetFlip(entity, x, y);
public doGetFlipX(entity)
    return GetFlipX(entity);
public doGetFlipY(entity)
    return GetFlipY(entity);
public doSetForceVisible(entity, flag)
    return SetForceVisible(entity, flag);
public doGetForceVisible(entity)
    return GetForceVisible(entity);
public doSetAsInventoryItem(entity, flag)
    return SetAsInventoryItem(entity, flag);
public doIsAsInventoryItem(entity)
    return IsAsInventoryItem(entity);
public doSetRGB(entity, red, green, blue)
    return SetRGB(entity, red, green, blue);
public doGetRed(entity)
    return GetRed(entity);
public doGetGreen(entity)
    return GetGreen(entity);
public doGetBlue(entity)
    return GetBlue(entity);
public doSetTransparency(entity, value)
    return SetTransparency(entity, Float:value);
public doGetTransparency(entity)
    return _:GetTransparency(entity);
public doSetHotSpot(entity, x, y)
    return SetHotSpot(entity, x, y);
public doGetHotSpotX(entity)
    return GetHotSpotX(entity);
public doGetHotSpotY(entity)
    return GetHotSpotY(entity);
public doSetScale(entity, x, y)
    return SetScale(entity, Float:x, Float:y);
public doGetScaleX(entity)
    return _:GetScaleX(entity);
public doGetScaleY(entity)
    return _:GetScaleY(entity);
public doSetRotate(entity, value)
    return SetRotate(entity, Float:value);
public doGetRotate(entity)
    return _:GetRotate(entity);
public doSetFilter(entity, flag)
    return SetFilter(entity, flag);
public doGetFilter(entity)
    return GetFilter(entity);
public doGetLayer(entity)
    return GetLayer(entity);
public doSetLayer(entity, layer)
    return SetLayer(entity, layer);
public doSetHidden(entity, flag)
    return SetHidden(entity, flag);
public doIsHidden(entity)
    return IsHidden(entity);
public doSetCollisonDetection(entity, flag)
    return SetCollisonDetection(entity, flag);
public doGetCollisonDetection(entity)
    return GetCollisonDetection(entity);
public doGetPlayerNum(entity)
    return GetPlayerNum(entity);
public doSetPlayerNum(entity, number)
    return SetPlayerNum(entity, number);
public doGetPosTyp(entity)
    return GetPosTyp(entity);
public doSetPosTyp(entity, type)
    return SetPosTyp(entity, type);
public doGetEffect(entity)
    return GetEffect(entity);
public doSetEffect(entity, flag)
    return SetEffect(entity, flag);
public doSetEventOnRender(entity, flag)
    return SetEventOnRender(entity, flag);
public doGetEventOnRender(entity)
    return GetEventOnRender(entity);
public doSetCollisonWithBoundingBox(entity, flag)
    return SetCollisonWithBoundingBox(entity, flag);
public doSetTexturaCompression(entity, flag)
    return SetTexturaCompression(entity, flag);

// Creation
public doCreateEntity(kind, text, template)
{
    switch (text)
    {
        case 0:
            return CreateEntity(kind, "", template);
        case 1:
            return CreateEntity(kind, "self", template);
        case 2:
            return CreateEntity(kind, "SELF", template);
        case 3:
            return CreateEntity(kind, "Self", template);
        case 4:
            return CreateEntity(kind, "hero", template);
        case 5:
            return CreateEntity(kind, "HERO", template);
        case 6:
            return CreateEntity(kind, "guard", template);
        case 7:
            return CreateEntity(kind, "Sign", template);
        case 8:
            return CreateEntity(kind, "ghost", template);
        case 9:
            return CreateEntity(kind, "nobody", template);
        case 10:
            return CreateEntity(kind, "Gfx/Big.TGA", template);
        case 11:
            return CreateEntity(kind, "big.tga", template);
        case 12:
            return CreateEntity(kind, "small.tga", template);
        case 13:
            return CreateEntity(kind, "  Mixed Case  ", template);
        case 14:
            return CreateEntity(kind, "Gfx//New.tga", template);
    }
    return -99;
}
public doDeleteEntity(entity)
    return DeleteEntity(entity);
public doSetTexture(entity, text)
{
    switch (text)
    {
        case 0:
            return SetTexture(entity, "");
        case 1:
            return SetTexture(entity, "self");
        case 2:
            return SetTexture(entity, "SELF");
        case 3:
            return SetTexture(entity, "Self");
        case 4:
            return SetTexture(entity, "hero");
        case 5:
            return SetTexture(entity, "HERO");
        case 6:
            return SetTexture(entity, "guard");
        case 7:
            return SetTexture(entity, "Sign");
        case 8:
            return SetTexture(entity, "ghost");
        case 9:
            return SetTexture(entity, "nobody");
        case 10:
            return SetTexture(entity, "Gfx/Big.TGA");
        case 11:
            return SetTexture(entity, "big.tga");
        case 12:
            return SetTexture(entity, "small.tga");
        case 13:
            return SetTexture(entity, "  Mixed Case  ");
        case 14:
            return SetTexture(entity, "Gfx//New.tga");
    }
    return -99;
}
