/* A start level that switches to the level of many entities in play. */
main()
{
    LoadLevel("big.level");
}
