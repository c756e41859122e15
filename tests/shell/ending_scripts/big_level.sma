/* The level script of the level of many entities, each with a script: by the time it
   runs the level is read and the entities' scripts are about to load and run. */
#include "ends.inc"

main()
{
    reached("reached-big-level.amx");
}
