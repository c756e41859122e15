/* A level script that makes progress worth keeping: the game property "progress", which
   reaches "Game.cnf" only when the game is saved at its end. */
#include "ends.inc"

main()
{
    AddGamePropertyInt("progress", 1);
    reached("reached-progress.amx");
}
