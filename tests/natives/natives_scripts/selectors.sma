// Calls the selector natives as the tests ask; the walk's public records each member and
// may change the selector it walks.
native test_record(id, ...);

public add(e)
    return Add2Selector("enemies", e) + 10;

public count()
    return GetSelectorCount("enemies");

public count_capital()
    return GetSelectorCount("Enemies");

public remove(id)
    return RemoveFromSelector("enemies", id) + 10;

public find(e)
    return FindInSelector("enemies", e);

public find_new(e)
    return FindInSelector("fresh", e);

public count_new()
    return GetSelectorCount("fresh");

public iterate()
    return IterateSelector("enemies", "visit") + 10;

public iterate_missing()
    return IterateSelector("enemies", "nosuch") + 10;

public iterate_new()
    return IterateSelector("unseen", "visit") + 10;

public visit(entity)
{
    test_record(3, entity);
    return 99;
}
