/* The animation natives on an entity handle; the getters record the word they read. */
native test_record(id, ...);

public add_library(entity)
    return AddAnimLibrary(entity, "Anim\\Hero.ANI");

public prepare(entity)
    return PrepareAnim(entity, "Hero Walk Left");

public change_direction(entity)
    return ChangeDirection(entity, "RIGHT");

public change_action(entity)
    return ChangeAction(entity, "Stroll");

public change_prefix(entity)
    return ChangePrefix(entity, "Villager");

/* Reads the three words back and records their lengths and some of their cells. */
public words(entity)
{
    new prefix[10], action[10], direction[10];
    new p = GetAnimPrefixName(entity, prefix);
    new a = GetAnimAction(entity, action);
    new d = GetAnimDirection(entity, direction);
    test_record(1, p, a, d);
    test_record(2, prefix[0], prefix[p], action[0], direction[0]);
    return p + a + d;
}
