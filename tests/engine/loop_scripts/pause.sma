/* The pause script: a timer of 20 ms that records 200 and its milliseconds. */
native test_record(id, ...);

main()
{
    StartTimer(20, 0, "OnPauseTimer");
}

public OnPauseTimer(ms)
{
    test_record(200, ms);
}
