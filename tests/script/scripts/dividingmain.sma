// A main that divides by a zero it computes, so the compiler cannot fold the division.
main()
{
    new zero = numargs();
    return 10 / zero;
}
