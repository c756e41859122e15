/* A main that divides by zero: the script fault's box comes up. */
main()
{
    new zero = 0;
    return 1 / zero;
}
