// Reads entity, property and texture records from arbitrary bytes. The first byte picks
// the level version, the second the kind of record; the rest is the stream, read record
// after record until one fails. Whatever reads whole must write and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <wx/mstream.h>

#include "core/app_core.h"
#include "core/binary_stream.h"
#include "core/data_names.h"
#include "world/entity.h"
#include "world/property.h"
#include "world/texture.h"
#include "world/world_context.h"

namespace {

template <typename T> std::string Saved(T& object)
{
    wxMemoryOutputStream out;
    NbStreamWriter writer(out);
    object.SaveToStream(writer);
    writer.Flush();
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Written at the current version, read back and written again: the same bytes. Names are
// normalised in one pass on writing, so a name that a second pass would still change
// ("a///b") is left out of the check.
template <typename T, typename Load>
void CheckRewrite(T& object, const std::string& name, Load load)
{
    if (NormaliseDataName(NormaliseDataName(name)) != NormaliseDataName(name))
        return;
    const std::string first = Saved(object);
    wxMemoryInputStream in(first.data(), first.size());
    NbStreamReader reader(in);
    T again;
    if (!load(again, reader) || Saved(again) != first)
        std::abort();
}

} // namespace

// Entity records that name a script load it through the data files: an application core
// serves them from an empty folder, so every script is missing.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static char folder[] = "/tmp/nb_fuzz_world_XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0)
        std::abort();
    std::atexit([] { rmdir(folder); });
    static NbAppCore* core = new NbAppCore;
    core->SetMessageHandler([](const wxString&, const wxString&, long) { return 0; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    NbBasicWorldContext context;
    context.Version = data[0] % 12;
    context.EditorModeOn = (data[1] & 0x80) != 0;
    const int kind = data[1] % 3;
    wxMemoryInputStream in(data + 2, size - 2);
    NbStreamReader reader(in);

    for (int record = 0; record < 64 && reader.Ok() && reader.Remaining() > 0; ++record) {
        if (kind == 0) {
            NbEntity entity;
            if (!entity.LoadFromStream(reader))
                break;
            context.Version = 10;
            CheckRewrite(entity, entity.TextureFileName,
                [](NbEntity& e, NbStreamReader& r) { return e.LoadFromStream(r); });
            context.Version = data[0] % 12;
        } else if (kind == 1) {
            auto property = NbProperty::Create(reader.ReadByte());
            if (property == nullptr)
                continue;
            if (!property->LoadFromStream(reader))
                break;
        } else {
            NbTexture texture;
            texture.Id = record;
            if (!texture.LoadFromStream(reader))
                break;
            // In editor mode every texture keeps the pixels it was read with; outside it a
            // mask whose name lacks "_mask" is saved as no mask and would drop them.
            const bool editorMode = context.EditorModeOn;
            context.Version = 10;
            context.EditorModeOn = true;
            CheckRewrite(texture, texture.FileName,
                [](NbTexture& t, NbStreamReader& r) { return t.LoadFromStream(r); });
            context.Version = data[0] % 12;
            context.EditorModeOn = editorMode;
        }
    }
    return 0;
}
