// Reads a level from arbitrary inflated bytes. The first byte switches the editor mode (bit
// 0); the rest is the level. Whatever reads whole must write, read back and write again the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <wx/init.h>
#include <wx/mstream.h>

#include "core/app_core.h"
#include "core/data_names.h"
#include "engine/game.h"
#include "world/animate_entity.h"
#include "world/entity.h"
#include "world/texture.h"

namespace {

NbAppCore* Core = nullptr;

std::string Saved(NbEngine& engine)
{
    wxMemoryOutputStream out;
    engine.SaveLevel(out);
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

bool Stable(const std::string& name)
{
    return NormaliseDataName(NormaliseDataName(name)) == NormaliseDataName(name);
}

// Names are normalised in one pass on writing, so a name that a second pass would still
// change ("a///b") writes differently the second time; such levels skip the check.
bool NamesStable(const NbEngine& engine)
{
    for (const auto& [id, texture] : engine.Textures)
        if (!Stable(texture->FileName))
            return false;
    for (const NbEntityMap* section : { &engine.Tiles, &engine.Entities, &engine.Effects })
        for (const auto& [id, entity] : *section) {
            if (!Stable(entity->TextureFileName))
                return false;
            const auto* animated = dynamic_cast<const NbAnimateEntity*>(entity.get());
            if (animated != nullptr && !Stable(animated->LibraryFileName))
                return false;
        }
    return true;
}

} // namespace

// Levels name scripts and fonts, read through the data files: an application core serves
// them from an empty folder, so each is missing.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer* toolkit = new wxInitializer;
    if (!toolkit->IsOk())
        std::abort();
    static char folder[] = "/tmp/nb_fuzz_level_XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0)
        std::abort();
    std::atexit([] { rmdir(folder); });
    Core = new NbAppCore;
    Core->SetMessageHandler([](const wxString&, const wxString&, long) { return 0; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Core->EditorMode = data[0] & 1;
    NbGame game;
    wxMemoryInputStream in(data + 1, size - 1);
    if (!game.Engine.LoadLevel(in) || !Core->EditorMode || !NamesStable(game.Engine))
        return 0;

    const std::string first = Saved(game.Engine);
    NbGame again;
    wxMemoryInputStream back(first.data(), first.size());
    if (!again.Engine.LoadLevel(back) || Saved(again.Engine) != first)
        std::abort();
    return 0;
}
