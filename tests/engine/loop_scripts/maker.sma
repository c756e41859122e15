/* A level script that makes an entity and gives it the counting script. */
main()
{
    new made = CreateEntity(0, "", 0);
    SetEntityScript(made, "counted.amx");
}
