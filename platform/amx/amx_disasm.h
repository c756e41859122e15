// A listing of a loaded script's code, one instruction a line, for people debugging
// scripts (amxrun --disassemble) and for tests that look at what the loader decoded.
#pragma once

#include <string>

struct AMX;

// Lines "ADDRESS  mnemonic operands" with code addresses in hex, native calls with the
// native's name and case tables with their records. Empty when nothing is loaded.
std::string NbAmxDisassemble(AMX* amx);
