/* The level script of the level that follows: notes its arrival in the game property
   "arrived" and ends the game a little later. */
main()
{
    AddGamePropertyInt("arrived", 1);
    StartTimer(100, 1, "OnLater");
}

public OnLater(ms)
{
    ExitProgram();
}
