// Declares a native that no table provides: the script loads but runs nothing.
native not_provided(x);

main()
    return not_provided(1);

public other()
    return 5;
