// An entity script whose deletion handler records every deletion it hears of and then
// deletes its partner: the entities with ids 30 and 31 delete each other.
native test_record(id, ...);

main()
{
    AddCommandEvent(NBEVENT_ONDELETEENTITY, "deleted", 0, 0);
    return 0;
}

public deleted(other, param)
{
    new self = GetEntityID(GetSelf());
    test_record(3, self, GetEntityID(other), param);
    if (self == 30)
        DeleteEntity(GetEntityByID(31));
    else if (self == 31)
        DeleteEntity(GetEntityByID(30));
    return 0;
}

// Deletes an entity from a script that keeps running after it.
public delete(entity)
{
    DeleteEntity(entity);
    return 7;
}
