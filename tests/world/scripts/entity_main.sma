/* An entity script with nothing to do: the world tests load it and check its owner. */
main()
{
}
