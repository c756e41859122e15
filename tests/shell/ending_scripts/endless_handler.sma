/* A level script whose timer handler never returns. */
#include "ends.inc"

main()
{
    StartTimer(20, 1, "OnTimer");
}

public OnTimer(ms)
{
    reached("reached-endless-handler.amx");
    spin();
}
