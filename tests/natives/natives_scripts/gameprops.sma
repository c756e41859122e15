// Calls the game property natives as the tests ask and hands back what they answer.
native test_record(id, ...);

public set_int(value, index)
    return SetGamePropertyInt("score", value, index) + 10;

public add_int(value)
    return AddGamePropertyInt("score", value) + 10;

public get_int(index)
    return GetGamePropertyInt("score", index);

public set_float(Float:value, index)
    return SetGamePropertyFloat("f", value, index) + 10;

public add_float(Float:value)
    return AddGamePropertyFloat("f", value) + 10;

public get_float(index)
    return _:GetGamePropertyFloat("f", index);

public set_string(index)
    return SetGamePropertyString("s", "abc", index) + 10;

public add_string()
    return AddGamePropertyString("s", "de") + 10;

public get_string(index)
{
    new text[6] = { 7, 7, 7, 7, 7, 7 };
    new length = GetGamePropertyString("s", text, index);
    test_record(1, text[0], text[1], text[2], text[3], text[4], length);
    return length;
}

public set_entity(value, index)
    return SetGamePropertyEntity("hero", value, index) + 10;

public add_entity(value)
    return AddGamePropertyEntity("hero", value) + 10;

public get_entity(index)
    return GetGamePropertyEntity("hero", index);

public get_entity_id(index)
    return GetGamePropertyInt("hero", index);

public count()
    return GetGamePropertyCount("score");

public delete(index)
    return DeleteGameProperty("score", index) + 10;

public get_save()
    return GetGamePropertySave("score");

public set_save(flag)
    return SetGamePropertySave("score", flag) + 10;

// The same name on an entity is another store.
public entity_store(e)
    return GetPropertyCount(e, "score");
