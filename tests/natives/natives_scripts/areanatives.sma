// Walks entities and areas as the area tests ask; the walked public records each entity.
native test_record(id, ...);
native test_fault();

new Faults = 0;

public visit(entity)
{
    test_record(1, entity);
    return 0;
}

// Faults on its second call.
public visit_fault(entity)
{
    test_record(1, entity);
    Faults = Faults + 1;
    if (Faults == 2)
        test_fault();
    return 0;
}

// The property filter by number: 0 "", 1 "tag", 2 "Tag", 3 "none".
walk(kind, counter, which, bool:area)
{
    if (area) {
        if (which == 1)
            return IterateEntitiesInsideArea(kind, 0, 0, 100000, 100000, "visit", "tag", counter);
        if (which == 2)
            return IterateEntitiesInsideArea(kind, 0, 0, 100000, 100000, "visit", "Tag", counter);
        if (which == 3)
            return IterateEntitiesInsideArea(kind, 0, 0, 100000, 100000, "visit", "none", counter);
        return IterateEntitiesInsideArea(kind, 0, 0, 100000, 100000, "visit", "", counter);
    }
    if (which == 1)
        return IterateEntities(kind, "visit", "tag", counter);
    if (which == 2)
        return IterateEntities(kind, "visit", "Tag", counter);
    if (which == 3)
        return IterateEntities(kind, "visit", "none", counter);
    return IterateEntities(kind, "visit", "", counter);
}

public iterate(kind, counter, which)
    return walk(kind, counter, which, false);

public iterate_area_filtered(kind, counter, which)
    return walk(kind, counter, which, true);

public iterate_missing()
    return IterateEntities(0, "nosuch", "", -1) + IterateEntitiesInsideArea(0, 0, 0, 100, 100, "nosuch", "", -1);

public iterate_fault()
    return IterateEntities(0, "visit_fault", "", -1);

public iterate_area(cx, cy, width, height)
    return IterateEntitiesInsideArea(0, cx, cy, width, height, "visit", "", -1);

public inside(entity, cx, cy, width, height)
    return IsEntityInsideArea(entity, cx, cy, width, height);

public collision(x, y, width, height, entity)
    return GetCollisionAt(x, y, width, height, entity);
