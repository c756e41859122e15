// Calls the entity property natives as the tests ask and hands back what they answer.
native test_record(id, ...);

public set_int(e, value, index)
    return SetPropertyInt(e, "hp", value, index) + 10;

public add_int(e, value)
    return AddPropertyInt(e, "hp", value) + 10;

public get_int(e, index)
    return GetPropertyInt(e, "hp", index);

public set_float(e, Float:value, index)
    return SetPropertyFloat(e, "f", value, index) + 10;

public add_float(e, Float:value)
    return AddPropertyFloat(e, "f", value) + 10;

public get_float(e, index)
    return _:GetPropertyFloat(e, "f", index);

// A float read of the Int property "hp".
public get_float_of_int(e)
    return _:GetPropertyFloat(e, "hp", 0);

public set_string(e, index)
    return SetPropertyString(e, "s", "abc", index) + 10;

public add_string(e)
    return AddPropertyString(e, "s", "de") + 10;

// Records the first cells of the array and the answer; cells not written stay 7.
public get_string(e, index)
{
    new text[6] = { 7, 7, 7, 7, 7, 7 };
    new length = GetPropertyString(e, "s", text, index);
    test_record(1, text[0], text[1], text[2], text[3], text[4], length);
    return length;
}

public set_entity(e, value, index)
    return SetPropertyEntity(e, "team", value, index) + 10;

public add_entity(e, value)
    return AddPropertyEntity(e, "team", value) + 10;

public get_entity(e, index)
    return GetPropertyEntity(e, "team", index);

public entity_index(e, value)
    return GetPropertyEntityIndex(e, "team", value);

public is_valid(e, index)
    return IsValidPropertyEntity(e, "team", index);

public is_valid_int(e)
    return IsValidPropertyEntity(e, "hp", 0);

public count(e)
    return GetPropertyCount(e, "hp");

public delete(e, index)
    return DeleteProperty(e, "hp", index) + 10;

public get_save(e)
    return GetPropertySave(e, "hp");

public set_save(e, flag)
    return SetPropertySave(e, "hp", flag) + 10;

// The walk over the entity lists, and what each call receives.
public iterate(e)
    return IterateEntityPropertyEntity(e, "visit");

public iterate_missing(e)
    return IterateEntityPropertyEntity(e, "nosuch");

public iterate_format(e)
    return IterateEntityPropertyEntity(e, "%s%n%s");

public visit(entity, const name[])
{
    new length = strlen(name);
    test_record(2, entity, length, name[0], name[length - 1]);
    // A visit that deletes the entity list "b" before the walk reaches it.
    if (name[0] == 'a' && name[1] == 0)
        DeleteProperty(entity, "b", 0);
    return 1;
}
