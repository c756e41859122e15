// Declares a native that no table provides: the script loads but never runs.
native not_provided(x);

main()
    return not_provided(1);
