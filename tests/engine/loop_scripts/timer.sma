/* A timer of 20 ms: records 100 and the milliseconds it was called with. */
native test_record(id, ...);

main()
{
    test_record(0);
    StartTimer(20, 0, "OnTimer");
}

public OnTimer(ms)
{
    test_record(100, ms);
}
