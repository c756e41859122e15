// Reads "Game.cnf" from arbitrary bytes; whatever reads whole must write, read back and
// write again the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <wx/init.h>
#include <wx/mstream.h>

#include "engine/game.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer* toolkit = new wxInitializer;
    if (!toolkit->IsOk())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NbGame game;
    wxMemoryInputStream in(data, size);
    if (!game.ReadGameSettings(in))
        return 0;
    const std::string first = game.SettingsBytes();
    NbGame again;
    wxMemoryInputStream back(first.data(), first.size());
    if (!again.ReadGameSettings(back) || again.SettingsBytes() != first)
        std::abort();
    return 0;
}
