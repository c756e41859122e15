// Names the next level and asks for the switch, with and without a name.
public name_next()
    return SetNextLevel("bonus.level") + 10;

public clear_next()
    return SetNextLevel("") + 10;

public load_named()
    return LoadLevel("cave.level") + 10;

public load_kept()
    return LoadLevel("") + 10;
