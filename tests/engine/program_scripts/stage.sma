/* Arms a one-shot timer for "the next stage" and pauses at once under "resumer.amx",
   which resumes only after the timer came due. The stage's call is kept in the game
   property "stage" (the milliseconds it was called with), and it ends the game. */
main()
{
    StartTimer(300, 1, "OnStage");
    Pause("resumer.amx");
}

public OnStage(ms)
{
    AddGamePropertyInt("stage", ms);
    ExitProgram();
}
