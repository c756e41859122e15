// The level script of the program test: finds two entities by name (in other cases than
// theirs), hides the first and tints the second red.
main()
{
    SetHidden(GetEntity("lamp"), 1);
    SetRGB(GetEntity("BANNER"), 255, 0, 0);
    return 0;
}
