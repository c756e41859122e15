// The interface entity: its font, tie, copy and record.
#include "world/interface_entity.h"

#include <wx/image.h>

#include "core/app_core.h"
#include "core/binary_stream.h"
#include "core/data_files.h"
#include "core/data_names.h"
#include "core/termination.h"
#include "core/tga.h"
#include "render/renderer.h"
#include "world/entity_registry.h"
#include "world/world_context.h"

const NbClassInfo NbInterfaceEntity::ClassInfo("NbInterfaceEntity", &NbAnimateEntity::ClassInfo);

namespace {

// The layout of every font image an interface entity names.
constexpr int32_t FontColumns = 8;
constexpr int32_t FontRows = 8;
constexpr int8_t FontFirstCharacter = 32;

} // namespace

NbInterfaceEntity::NbInterfaceEntity()
{
    Kind = NbEntityKindInterface;
    Layer = 3;
    PosType = 1;
    TexturaCompression = 0;
}

NbInterfaceEntity::NbInterfaceEntity(const NbInterfaceEntity& source)
    : NbInterfaceEntity()
{
    CopyFrom(source);
}

NbInterfaceEntity::~NbInterfaceEntity() = default;

int32_t NbInterfaceEntity::GetFontTexture() const
{
    if (FontTexture != -1)
        return FontTexture;
    // A file that cannot be read is tried once: the entity asks for its font every frame,
    // and a damaged file's message would come back with each one.
    NbRenderer* renderer = GetWorldContext().Renderer();
    if (!FontFile.empty() && FontFile != FailedFontFile && renderer != nullptr && HasAppCore()
        && !GetAppCore().HasReportedLoadProblem(NormaliseDataName(FontFile))) {
        wxImage image;
        // Kept in the data-file cache: fonts are asked for again. One that cannot be used
        // leaves it, and is not asked for again (it has been named).
        NbDataFile file(FontFile, NbDataFile::Keep);
        const bool found = static_cast<bool>(file);
        if (found)
            ReadTga(*file, image);
        if (image.IsOk())
            FontTexture = renderer->AddFont(image, FontColumns, FontRows, FontFirstCharacter, true);
        // A read that a termination request cut short is tried again should the program
        // still draw, and named nowhere.
        if (FontTexture == -1 && !NbTerminationRequested()) {
            FailedFontFile = FontFile;
            file.Discard();
            // A file that is there but cannot be read has been named as damaged already.
            if (found || file.IsMissing())
                GetAppCore().ReportLoadProblem("font", NormaliseDataName(FontFile),
                    !found              ? "not found in the data pack or the data folder"
                        : !image.IsOk() ? "not a TGA image the engine can read"
                                        : "the renderer could not make a font of it");
        }
    }
    if (FontTexture != -1)
        return FontTexture;
    return NbAnimateEntity::GetFontTexture();
}

NbEntity* NbInterfaceEntity::GetMergedTo() const
{
    return GetEntityRegistry().Resolve(MergedToHandle);
}

void NbInterfaceEntity::SetMergedTo(const NbEntity* entity)
{
    MergedToHandle = entity != nullptr ? entity->GetHandle() : NbEntityRegistry::NoHandle;
}

void NbInterfaceEntity::ResolveMergedTo()
{
    if (MergedToId == -1)
        return;
    if (NbEntity* entity = GetWorldContext().FindLevelEntity(MergedToId))
        SetMergedTo(entity);
}

bool NbInterfaceEntity::SetSequence(const std::string& name)
{
    return PlaySequence(name, false);
}

void NbInterfaceEntity::CopyFrom(const NbEntity& source)
{
    NbAnimateEntity::CopyFrom(source);
    if (!source.IsKindOf(NbInterfaceEntity::ClassInfo))
        return;
    const auto& element = static_cast<const NbInterfaceEntity&>(source);
    Text = element.Text;
    FontFile = element.FontFile;
    FontTexture = element.FontTexture;
    MergedToHandle = element.MergedToHandle;
    LetterSpacing = element.LetterSpacing;
    Alignment = element.Alignment;
}

void NbInterfaceEntity::SaveToStream(NbStreamWriter& writer)
{
    NbAnimateEntity::SaveToStream(writer);
    writer.WriteString(Text);
    writer.WriteString(FontFile);
    const NbEntity* mergedTo = GetMergedTo();
    writer.WriteInt32(mergedTo != nullptr ? mergedTo->Id : -1);
}

bool NbInterfaceEntity::LoadFromStream(NbStreamReader& reader)
{
    if (!NbAnimateEntity::LoadFromStream(reader))
        return false;
    reader.ReadStringInto(Text);
    reader.ReadNameInto(FontFile);
    MergedToId = reader.ReadInt32();
    // The tie is made by the level reader once every entity is read.
    MergedToHandle = NbEntityRegistry::NoHandle;
    // The animation's images were read with the base record's compression flag.
    TexturaCompression = 0;
    return reader.Ok();
}
