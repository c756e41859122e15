// Key codes as the game's files, its game-pad map and its scripts number them: the
// numbering of the toolkit version the engine was first written for (arrows 316-319, F1
// 342 ... F12 353). wx 3.2 dropped two page-key codes from the middle of its list, so from
// End onwards it numbers keys lower. The canvas turns every key event into the game's
// numbering once, here.
#pragma once

// The game's code for a key that the toolkit reports as `toolkitKeyCode`. Letters,
// digits, ASCII control keys and the modifier keys keep their codes.
int NbGameKeyCode(int toolkitKeyCode);
