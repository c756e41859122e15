/* A level script whose main never returns. */
#include "ends.inc"

main()
{
    reached("reached-endless-main.amx");
    spin();
}
