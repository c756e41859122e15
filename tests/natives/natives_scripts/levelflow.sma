/* A level script for the level flow on the game loop: each public asks for one change. */
main()
{
}

public exit_now()
    return ExitProgram();

public time_out(ms)
    return SetTimeOutTime(ms);

public name_and_time_out(ms)
{
    SetNextLevel("next.level");
    return SetTimeOutTime(ms);
}

public name_then_load()
{
    SetNextLevel("next.level");
    return LoadLevel("");
}
