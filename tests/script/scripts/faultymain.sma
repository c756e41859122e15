// A main that runs into a fault raised by a native.
native test_fault();

main()
{
    test_fault();
    return 1;
}
