// Gives entities new scripts and raises events for one entity's script.
public give(entity, which)
{
    if (which == 1)
        return SetEntityScript(entity, "child.amx");
    if (which == 2)
        return SetEntityScript(entity, "");
    return SetEntityScript(entity, "missing.amx");
}

public calluser(kind, target)
    return CallUserEvent(kind, 5, 11, target, 22, 33, -1, -1) + 100;
