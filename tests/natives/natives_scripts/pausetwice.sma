/* A pause script that resumes and pauses again from its own main, which replaces it by
   another pause script while it still runs; it records before and after each step. */
native test_record(id, ...);

main()
{
    test_record(200, IsPaused());
    Resume();
    test_record(201, IsPaused());
    Pause("pausemain.amx");
    test_record(202, IsPaused());
}
