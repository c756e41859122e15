/* An entity script that gives the entity with id 5 the counting script. */
main()
{
    SetEntityScript(GetEntityByID(5), "counted.amx");
}
