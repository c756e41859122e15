/* Every entity's script of the level of many entities: its main does a little work of its
   own, as a game's would. */
new total = 0;

main()
{
    for (new i = 0; i < 20000; i++)
        total += i & 7;
    return total;
}
