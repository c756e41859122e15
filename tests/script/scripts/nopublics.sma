// Only main: a second script loaded into an object that held another one.
main()
    return 1;
