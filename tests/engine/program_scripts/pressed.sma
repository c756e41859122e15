/* What F3 gives the entity: a script that does nothing. */
main()
{
}
