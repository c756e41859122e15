// A script with publics but no main.
public only()
    return 1;
