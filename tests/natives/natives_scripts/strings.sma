// Calls the script string natives as the tests ask.
native test_record(id, ...);

new left[8] = "abc";
new right[8] = "de";
new buffer[120];

public create(which)
{
    switch (which) {
        case 0: return CreateScriptString("abc");
        case 1: return CreateScriptString("abd");
        case 2: return CreateScriptString("ab");
        case 3: return CreateScriptString("ABC");
        case 4: return CreateScriptString("[");
        case 5: return CreateScriptString("{");
        case 6: return CreateScriptString("");
    }
    return -1;
}

public create_int(value)
    return CreateScriptStringFromInt(value);

public create_float(Float:value)
    return CreateScriptStringFromFloat(value);

public set(index)
    return SetScriptString(index, "set") + 10;

public set_int(index, value)
    return SetScriptStringFromInt(index, value) + 10;

public set_float(index, Float:value)
    return SetScriptStringFromFloat(index, value) + 10;

public concat(index)
    return ConCatScriptString(index, "++") + 10;

public cmp(a, b)
    return CmpScriptString(a, b);

public cmp_nocase(a, b)
    return CmpNoCaseScriptString(a, b);

public remove(index)
    return RemoveScriptString(index) + 10;

// strcat of "abc" and "de" into buffer, the cells of buffer recorded up to the 7th.
public cat(maximum)
{
    for (new i = 0; i < sizeof buffer; i++)
        buffer[i] = 7;
    strcat(left, right, buffer, maximum);
    test_record(4, buffer[0], buffer[1], buffer[2], buffer[3], buffer[4], buffer[5], buffer[6]);
    return 10;
}

public cat_self()
{
    new text[10] = "abc";
    strcat(text, "de", text, 10);
    test_record(4, text[0], text[1], text[2], text[3], text[4], text[5], text[6]);
    return 10;
}

// strcat of a text with itself as both sources and destination: bounded by the limit.
public cat_self_twice()
{
    new text[20] = "ab";
    strcat(text, text, text, 8);
    test_record(4, text[0], text[1], text[2], text[3], text[4], text[5], text[6], text[7]);
    return 10;
}

public compare(which)
{
    switch (which) {
        case 0: return strcmp("Hello", "hELLO");
        case 1: return strcmp("a", "b");
        case 2: return strcmp("abc", "ab");
        case 3: return strcmp("[", "{");
        case 4: return strcmp("", "");
        case 5: return strcmp("ab", "abc");
        case 6: return strcmp("a c", "a");
        case 7: return strcmp("z", "A");
    }
    return -1000;
}

public find(character)
    return findfirst(character, "hello");

public float_text(Float:value)
{
    for (new i = 0; i < sizeof buffer; i++)
        buffer[i] = 7;
    new length = FloatToString(buffer, value);
    // The characters as one packed number each for the test to read: record them all.
    test_record(5, length, buffer[0], buffer[1], buffer[2], buffer[3], buffer[4], buffer[5], buffer[6],
        buffer[7], buffer[8], buffer[9], buffer[10], buffer[11]);
    return length;
}

// The test writes from inside this call, at the top of the heap in use.
public boundary()
{
    test_record(6);
    return 10;
}
