/* A level script that makes an entity and gives it the counting script; the level's own
   entity 7 carries the same script by file name. */
main()
{
    new made = CreateEntity(0, "", 0);
    SetEntityScript(made, "counter.amx");
}
