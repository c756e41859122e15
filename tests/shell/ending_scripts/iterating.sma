/* A walk over the entities whose callback walks them again, without end. */
#include "ends.inc"

main()
{
    CreateEntity(0, "dot.tga", 0);
    CreateEntity(0, "dot.tga", 0);
    reached("reached-iterating.amx");
    IterateEntities(0, "Visit", "", -1);
}

public Visit(entity)
{
    IterateEntities(0, "Visit", "", -1);
    return 0;
}
