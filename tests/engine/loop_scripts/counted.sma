/* Counts its runs of main: records 300 and its entity's id, and starts a timer of 20 ms
   that records 301 and the id. */
native test_record(id, ...);

main()
{
    test_record(300, GetEntityID(GetSelf()));
    StartTimer(20, 0, "OnTick");
}

public OnTick(ms)
{
    test_record(301, GetEntityID(GetSelf()));
}
