/* The pause script: resumes the game after 900 ms. */
main()
{
    StartTimer(900, 1, "OnResume");
}

public OnResume(ms)
{
    Resume();
}
