// The smallest script: main returns a constant.
main()
    return 42;
