/* A 20 ms timer whose public does a little work: the loop benchmark's timers. */
new calls = 0;

main()
{
    StartTimer(20, 0, "OnTimer");
}

public OnTimer(ms)
{
    calls += ms;
}
