/* Each run of main adds its entity's id to the game property "mains"; its timer adds the
   id to "ticked" at its fifth call and ends the game at its tenth. Game.cnf, written at
   the end, shows how often each ran. */
new ticks = 0;

main()
{
    AddGamePropertyInt("mains", GetEntityID(GetSelf()));
    StartTimer(20, 0, "OnTick");
}

public OnTick(ms)
{
    ticks++;
    if (ticks == 5)
        AddGamePropertyInt("ticked", GetEntityID(GetSelf()));
    if (ticks == 10)
        ExitProgram();
}
