/* An iteration native named a callback the script does not have: its box comes up. */
main()
{
    IterateEntityPropertyEntity(0, "NoSuchCallback");
}
