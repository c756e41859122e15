/* A pause script: records 100 and whether the game is paused while its main runs. */
native test_record(id, ...);

main()
{
    test_record(100, IsPaused());
}
