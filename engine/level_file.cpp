// Level files: the reader of every version, the writer of the current one, and writing a
// level to disk.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/zstream.h>

#include "core/app_core.h"
#include "core/binary_stream.h"
#include "core/data_files.h"
#include "core/data_names.h"
#include "core/latin1_text.h"
#include "core/termination.h"
#include "core/tga.h"
#include "engine/engine.h"
#include "engine/entity_factory.h"
#include "engine/game.h"
#include "engine/safe_file.h"
#include "render/renderer.h"
#include "script/script.h"
#include "world/camera.h"
#include "world/entity.h"
#include "world/interface_entity.h"
#include "world/texture.h"

namespace {

// The header's music fields came with this version.
constexpr int32_t FirstVersionWithMusic = 10;
// Before this version masks were colour planes inside the texture records.
constexpr int32_t FirstVersionWithMaskTextures = 8;
// An entity of this position type is a font source: its texture names a font image.
constexpr int32_t PosTypeFont = 2;
constexpr int8_t FontFirstCharacter = 32;
// Pixels a level's textures may hold beyond what its bytes account for.
constexpr uint64_t MaxPixelSlack = uint64_t(64) << 20;

enum class Inflated {
    Whole, // the stream ended within the limit
    More, // the limit was reached with more to come
    Failed, // the stream failed before its end (a damaged zlib stream)
};

// Reads what an input stream holds, up to about `limit` bytes.
Inflated ReadUpTo(wxInputStream& stream, size_t limit, std::string& bytes)
{
    std::vector<char> chunk(1 << 16);
    for (;;) {
        if (bytes.size() >= limit)
            return Inflated::More;
        stream.Read(chunk.data(), chunk.size());
        const size_t got = stream.LastRead();
        bytes.append(chunk.data(), got);
        if (got == 0 || stream.Eof())
            return stream.Eof() ? Inflated::Whole : Inflated::Failed;
        if (!stream.IsOk())
            return Inflated::Failed;
    }
}

// The most deflate data can grow by when inflated, and more than the toolkit's zlib stream
// takes in at once.
constexpr uint64_t MaxDeflateRatio = 1032;
constexpr uint64_t ZlibReadAheadBytes = 64 * 1024;

// A level whose inflated bytes go beyond what was read ahead: the records take the rest
// from the zlib stream as they need it, so bytes after the level's last record are never
// inflated. Its length, for the readers that bound counts by the bytes present, is the
// most the compressed bytes left could hold. Every few megabytes the window's events are
// let through, and a closing window or a termination request ends the read.
class LevelRemainder : public wxInputStream {
public:
    LevelRemainder(std::string readAhead, wxInputStream& zlib, wxInputStream& file,
        std::function<void()> pump, const uint8_t& closing)
        : Ahead(std::move(readAhead))
        , Zlib(zlib)
        , File(file)
        , Pump(std::move(pump))
        , Closing(closing)
    {
    }

    wxFileOffset GetLength() const override
    {
        const wxFileOffset fileLength = File.GetLength();
        const wxFileOffset filePosition = File.TellI();
        uint64_t most = NbEngine::MaxLevelFileBytes;
        // The zlib stream reads its input ahead in blocks, which the file's position
        // already counts as read.
        if (fileLength != wxInvalidOffset && filePosition != wxInvalidOffset
            && filePosition <= fileLength)
            most = std::min<uint64_t>(most,
                Position
                    + (uint64_t(fileLength - filePosition) + ZlibReadAheadBytes) * MaxDeflateRatio);
        return static_cast<wxFileOffset>(std::max<uint64_t>(most, Position));
    }

protected:
    size_t OnSysRead(void* buffer, size_t size) override
    {
        auto* out = static_cast<char*>(buffer);
        size_t done = 0;
        if (Position < Ahead.size()) {
            done = std::min<size_t>(size, Ahead.size() - Position);
            std::memcpy(out, Ahead.data() + Position, done);
            Position += done;
            if (Position == Ahead.size())
                std::string().swap(Ahead); // every later byte comes from the stream
            return done;
        }
        if (Closing != 0 || NbTerminationRequested() || Position >= NbEngine::MaxLevelFileBytes) {
            m_lasterror = wxSTREAM_READ_ERROR;
            return 0;
        }
        Zlib.Read(out, size);
        done = Zlib.LastRead();
        Position += done;
        SincePump += done;
        if (done == 0)
            m_lasterror = Zlib.Eof() ? wxSTREAM_EOF : wxSTREAM_READ_ERROR;
        if (SincePump >= PumpEvery) {
            SincePump = 0;
            if (Pump)
                Pump();
        }
        return done;
    }

    wxFileOffset OnSysTell() const override { return static_cast<wxFileOffset>(Position); }

private:
    static constexpr uint64_t PumpEvery = uint64_t(4) << 20;
    std::string Ahead;
    wxInputStream& Zlib;
    wxInputStream& File;
    std::function<void()> Pump;
    const uint8_t& Closing;
    uint64_t Position = 0;
    uint64_t SincePump = 0;
};

} // namespace

// Reading

bool NbEngine::ReadLevelFile(const std::string& name)
{
    return ReadLevelFileAs(name) == LevelRead::Whole;
}

NbEngine::LevelRead NbEngine::ReadLevelFileAs(
    const std::string& name, const std::function<void()>& beforeLoad)
{
    if (!HasAppCore())
        return LevelRead::Missing;
    NbDataFile file(name, NbDataFile::Drop);
    if (!file)
        return file.IsDamaged() ? LevelRead::Unreadable : LevelRead::Missing;
    // Levels are read whole before anything changes, so that a damaged one leaves the old
    // level as it was; a longer one is read on from the stream as its records ask.
    std::string inflated;
    Inflated ahead = Inflated::Failed;
    std::optional<wxZlibInputStream> zlib;
    {
        // A damaged stream is reported once, below, with the file's name.
        wxLogNull quiet;
        zlib.emplace(*file, wxZLIB_AUTO);
        ahead = ReadUpTo(*zlib, LevelReadAheadBytes, inflated);
    }
    // Not even the version is there: nothing of the file could be read.
    if (ahead == Inflated::Failed
        || (ahead == Inflated::Whole && inflated.size() < sizeof(int32_t))) {
        GetAppCore().ReportUnreadableFile(NormaliseDataName(name));
        return LevelRead::Unreadable;
    }
    if (beforeLoad)
        beforeLoad();
    wxLogNull quiet;
    bool whole = false;
    if (ahead == Inflated::Whole) {
        wxMemoryInputStream stream(inflated.data(), inflated.size());
        whole = LoadLevel(stream);
    } else {
        LevelRemainder stream(
            std::move(inflated), *zlib, *file, [this] { PumpEvents(); }, CloseRequested);
        whole = LoadLevel(stream);
    }
    if (whole)
        return LevelRead::Whole;
    // A read the closing window or a termination request cut short is no damage to tell
    // the user about.
    if (CloseRequested == 0 && !NbTerminationRequested())
        GetAppCore().ReportUnreadableFile(NormaliseDataName(name));
    return LevelRead::Damaged;
}

bool NbEngine::LoadLevel(wxInputStream& stream)
{
    CurrentScope current(*this);
    if (NbRenderer* renderer = LevelRenderer())
        renderer->ReleaseAll();
    // A level is never loaded paused.
    ResumeLevel();
    // The renderer's fonts are gone with its textures.
    if (Game != nullptr)
        Game->DefaultFont = -1;
    ClearLevel();
    // The black overlay stays as it was: a level switched to after a fade-out, and the
    // start level, are loaded under a black picture, which the loop's first pass of the new
    // level lifts or fades from its own countdowns. Frames drawn while the level is read
    // show nothing of it un-faded.
    if (Game != nullptr)
        Game->Redraw = 1;

    NbStreamReader reader(stream);
    LevelVersion = 0;
    LevelVersion = reader.ReadInt32();
    if (!reader.Ok()) {
        LevelVersion = CurrentLevelVersion;
        return false;
    }
    if (LevelVersion != CurrentLevelVersion)
        ShowMessage(
            "Bad Levelfile version (" + std::to_string(LevelVersion) + ") !", wxOK | wxCENTRE);
    PumpEvents();

    const bool whole = ReadLevelContent(reader);
    FinishLevelRead();
    return whole;
}

bool NbEngine::ReadLevelContent(NbStreamReader& reader)
{
    LevelParam1 = reader.ReadInt32();
    LevelParam2 = reader.ReadInt32();
    LevelParam3 = reader.ReadInt32();
    LevelParam4 = reader.ReadInt32();
    BackgroundColour.Red = reader.ReadByte();
    BackgroundColour.Green = reader.ReadByte();
    BackgroundColour.Blue = reader.ReadByte();
    reader.ReadNameInto(NextLevelName);
    // A level that names no music keeps the music of the level before.
    if (LevelVersion >= FirstVersionWithMusic) {
        reader.ReadNameInto(BckMusicFile);
        BckMusicParam = reader.ReadInt32();
        BckMusicExtra = reader.ReadInt32();
    }
    return reader.Ok() && ReadTextures(reader) && ReadEntities(reader, Tiles)
        && ReadEntities(reader, Entities) && ReadEntities(reader, Effects) && ReadLevelData(reader);
}

bool NbEngine::ReadTextures(NbStreamReader& reader)
{
    // A texture holds the pixels of its size, however few its record stores, and a mask of
    // old colour planes up to four times its planes' bytes. Pixels held beyond that, for the
    // bytes the file has, mean a damaged file, which must not make us hold gigabytes.
    const uint64_t present = reader.Remaining();
    const uint64_t pixelBudget = present > MaxLevelFileBytes ? std::numeric_limits<uint64_t>::max()
                                                             : 4 * present + MaxPixelSlack;
    uint64_t pixelsHeld = 0;

    // Every entry takes bytes, so a count larger than the stream ends with it, unless a
    // termination request ends the read first.
    const int32_t count = reader.ReadInt32();
    for (int32_t i = 0; i < count && reader.Ok(); ++i) {
        if (NbCheckTermination())
            return false;
        auto texture = std::make_unique<NbTexture>();
        texture->Id = reader.ReadInt32();
        if (!reader.Ok())
            return false;
        RaiseNextIdPast(texture->Id);
        NbTexture* mask = nullptr;
        if (!texture->LoadFromStream(reader, &mask))
            return false;
        pixelsHeld += texture->Pixels ? texture->PixelBytes() : 0;
        pixelsHeld += mask != nullptr && mask->Pixels ? mask->PixelBytes() : 0;
        if (pixelsHeld > pixelBudget)
            return false;
        if (!texture->FileName.empty()) {
            texture->FileName = AsciiLower(texture->FileName);
            TextureIds[texture->FileName] = texture->Id;
        }
        // A texture filed again under an id frees the one it replaces; nothing points to
        // that one yet, since the entities that use textures come after them.
        const int32_t id = texture->Id;
        Textures[id] = std::move(texture);
    }
    return reader.Ok();
}

bool NbEngine::ReadEntities(NbStreamReader& reader, NbEntityMap& section)
{
    const bool tiles = &section == &Tiles;
    const bool effects = &section == &Effects;
    const int32_t count = reader.ReadInt32();
    for (int32_t i = 0; i < count && reader.Ok(); ++i) {
        const uint8_t kind = reader.ReadByte();
        if (!reader.Ok())
            return false;
        std::unique_ptr<NbEntity> entity = NbNewEntityOfKind(kind);
        if (!entity->LoadFromStream(reader))
            return false;
        entity->Kind = kind;
        RaiseNextIdPast(entity->Id);
        if (!tiles)
            entity->TextureFileName = AsciiLower(entity->TextureFileName);

        if (!tiles && !effects && entity->PosType == PosTypeFont) {
            GiveFont(*entity);
        } else {
            entity->Image = FindTexture(entity->TextureId);
            entity->MaskImage = FindTexture(entity->MaskTextureId);
        }
        // A tile counts under index 0; its count moves there with it, so that its
        // destruction takes one from where it was added.
        if (tiles)
            entity->SetCounterIndex(0);
        else if (!effects)
            entity->IsTile = 0;

        NbEntity& filed = *entity;
        File(section, std::move(entity));
        if (!effects) {
            NbRenderer* renderer = LevelRenderer();
            if (filed.BilinearFilter != 0 && renderer != nullptr)
                renderer->SetTextureFilter(filed.GetTextureHandle(), true);
            PumpEvents();
        }
        // The window closed meanwhile, or the program is asked to end: the rest of the
        // level is not wanted.
        if (CloseRequested != 0 || NbCheckTermination())
            return false;
    }
    return reader.Ok();
}

void NbEngine::GiveFont(NbEntity& entity)
{
    NbRenderer* renderer = LevelRenderer();
    if (renderer == nullptr || !HasAppCore())
        return;
    // A font found unusable has been named, and is not read again for the next entity.
    if (GetAppCore().HasReportedLoadProblem(NormaliseDataName(entity.TextureFileName)))
        return;
    // Font images stay cached: other fonts and texts may name the same file.
    NbDataFile file(entity.TextureFileName, NbDataFile::Keep);
    if (!file) {
        // A file that is there but cannot be read has been named as damaged already.
        if (!entity.TextureFileName.empty() && file.IsMissing())
            GetAppCore().ReportLoadProblem("font", NormaliseDataName(entity.TextureFileName),
                "not found in the data pack or the data folder; its texts use the game's font");
        return;
    }
    wxImage image;
    const bool read = ReadTga(*file, image);
    // An unusable one leaves the cache at once instead of staying for the whole level.
    if (!read || !image.IsOk())
        file.Discard();
    file.Close();
    if (read && image.IsOk())
        entity.TextureId
            = renderer->AddFont(image, entity.HotSpotX, entity.HotSpotY, FontFirstCharacter, true);
    else if (!NbTerminationRequested()) // a read cut short is no fault of the file's
        GetAppCore().ReportLoadProblem("font", NormaliseDataName(entity.TextureFileName),
            "not a TGA image the engine can read; its texts use the game's font");
}

void NbEngine::File(NbEntityMap& section, std::unique_ptr<NbEntity> entity)
{
    const int32_t id = entity->Id;
    std::unique_ptr<NbEntity>& slot = section[id];
    // Taken out of the map before it goes, so its destruction finds the new one filed.
    std::unique_ptr<NbEntity> replaced = std::move(slot);
    slot = std::move(entity);
    if (replaced) {
        replaced->Image = nullptr;
        replaced->MaskImage = nullptr;
    }
}

bool NbEngine::ReadLevelData(NbStreamReader& reader)
{
    const int32_t selected = reader.ReadInt32();
    for (int32_t i = 0; i < selected && reader.Ok(); ++i) {
        const int32_t id = reader.ReadInt32();
        if (!reader.Ok())
            return false;
        // Tiles, effects and ids of no entity are not selected. The camera ends up
        // following the last one listed.
        if (NbEntity* entity = FindEntity(id)) {
            SelectedEntities[id] = entity;
            if (Game != nullptr && Game->ActiveCamera != nullptr)
                Game->ActiveCamera->SetFollowedEntity(entity);
        }
    }
    Running = reader.ReadByte();
    reader.ReadNameInto(LevelScriptName);
    if (!reader.Ok())
        return false;
    if (!LevelScriptName.empty()) {
        if (LevelScript == nullptr)
            LevelScript = new NbScript();
        // A script that does not load stays, unloaded: it runs nothing.
        LevelScript->LoadScript(LevelScriptName);
        LevelScript->SetOwner(this);
    }
    TimeOut = reader.ReadInt16();
    FadeIn = reader.ReadInt16();
    FadeOut = reader.ReadInt16();
    return reader.Ok();
}

void NbEngine::FinishLevelRead()
{
    for (auto& [id, entity] : Entities)
        if (entity->IsKindOf(NbInterfaceEntity::ClassInfo))
            static_cast<NbInterfaceEntity&>(*entity).ResolveMergedTo();
    if (NbRenderer* renderer = LevelRenderer())
        renderer->SetClearColour(
            wxColour(BackgroundColour.Red, BackgroundColour.Green, BackgroundColour.Blue));
    // Effects are not in the index. Masks of old levels are given after it is filled: the
    // level start files every object again.
    RebuildSpatialIndex(false);
    if (LevelVersion < FirstVersionWithMaskTextures)
        ConvertOldMasks();
    MaskTextures.clear();
}

void NbEngine::ConvertOldMasks()
{
    // The masks made from colour planes carry temporary ids: each gets a level id, and its
    // texture learns it.
    std::map<int32_t, NbTexture*> owned;
    for (auto& [id, texture] : Textures) {
        auto mask = MaskTextures.find(texture->MaskId);
        if (mask == MaskTextures.end() || owned.count(mask->first) != 0)
            continue;
        owned[mask->first] = mask->second.get();
        mask->second->Id = TakeNextId();
        texture->MaskId = mask->second->Id;
    }
    for (auto& [temporaryId, mask] : MaskTextures) {
        // A mask whose texture was replaced by a later entry of the same id belongs to no
        // texture; its temporary id could name a real texture, so it is not filed.
        if (owned.count(temporaryId) == 0)
            continue;
        // Named as a "_mask" companion, it stays a mask when the level is saved again.
        if (mask->FileName.empty())
            mask->FileName = std::to_string(mask->Id);
        mask->FileName = GetMaskFileName(mask->FileName);
        TextureIds[mask->FileName] = mask->Id;
        const int32_t id = mask->Id;
        Textures[id] = std::move(mask);
    }
    for (NbEntityMap* section : { &Entities, &Tiles })
        for (auto& [id, entity] : *section) {
            if (entity->Image == nullptr)
                continue;
            entity->MaskTextureId = entity->Image->MaskId;
            entity->MaskImage = FindTexture(entity->MaskTextureId);
        }
}

// Writing

bool NbEngine::SaveLevel(wxOutputStream& stream)
{
    Modified = 0;
    LevelVersion = CurrentLevelVersion;
    NbStreamWriter writer(stream);

    writer.WriteInt32(CurrentLevelVersion);
    writer.WriteInt32(LevelParam1);
    writer.WriteInt32(LevelParam2);
    writer.WriteInt32(LevelParam3);
    writer.WriteInt32(LevelParam4);
    writer.WriteByte(BackgroundColour.Red);
    writer.WriteByte(BackgroundColour.Green);
    writer.WriteByte(BackgroundColour.Blue);
    writer.WriteString(NextLevelName);
    writer.WriteString(BckMusicFile);
    writer.WriteInt32(BckMusicParam);
    writer.WriteInt32(BckMusicExtra);

    // Shared textures first: the reader finds each one before a texture that names it as
    // its parent.
    std::vector<NbTexture*> textures;
    for (auto& [id, texture] : Textures)
        if (texture && texture->Optimized)
            textures.push_back(texture.get());
    for (auto& [id, texture] : Textures)
        if (texture && !texture->Optimized)
            textures.push_back(texture.get());
    writer.WriteUInt32(static_cast<uint32_t>(textures.size()));
    for (NbTexture* texture : textures) {
        writer.WriteInt32(texture->Id);
        texture->SaveToStream(writer);
    }

    for (const NbEntityMap* section : { &Tiles, &Entities, &Effects }) {
        writer.WriteUInt32(static_cast<uint32_t>(section->size()));
        for (auto& [id, entity] : *section) {
            writer.WriteByte(entity->Kind);
            entity->SaveToStream(writer);
        }
    }

    writer.WriteUInt32(static_cast<uint32_t>(SelectedEntities.size()));
    for (auto& [id, entity] : SelectedEntities)
        writer.WriteInt32(entity->Id);
    writer.WriteByte(Running);
    writer.WriteString(LevelScriptName);
    writer.WriteInt16(TimeOut);
    writer.WriteInt16(FadeIn);
    writer.WriteInt16(FadeOut);
    return writer.Ok();
}

bool NbEngine::LevelImagesHavePixels() const
{
    // A record stored without pixels (a sub-texture drawn from its parent) is saved as it
    // came; only images whose pixels were freed for play would be lost.
    for (auto& [id, texture] : Textures)
        if (texture && texture->PixelsGivenUp && !texture->Pixels)
            return false;
    return true;
}

bool NbEngine::WriteLevelFile(const std::string& path, bool keepBackup)
{
    // Outside the editor mode a level's images give their pixels up once they are textures;
    // saving would write images without pixels over a good file.
    if (!LevelImagesHavePixels()) {
        ShowMessage("The level was loaded outside the editor mode, so its images hold no "
                    "pixels to save. Start with the editor to save it.",
            wxOK | wxCENTRE);
        return false;
    }

    // An image the reader would refuse makes the whole level unreadable: refuse it here,
    // while the old file is still good.
    for (auto& [id, texture] : Textures) {
        if (texture && !texture->FitsLevelFile()) {
            ShowMessage("The image " + texture->FileName + " is " + std::to_string(texture->Width)
                    + " x " + std::to_string(texture->Height)
                    + " pixels; a level can hold images of at most "
                    + std::to_string(NbTexture::MaxTextureSize)
                    + " pixels a side. The level was not saved.",
                wxOK | wxCENTRE);
            return false;
        }
    }

    wxMemoryOutputStream memory;
    bool written;
    {
        wxZlibOutputStream zlib(memory, 1, wxZLIB_ZLIB);
        written = SaveLevel(zlib);
        written = zlib.Close() && written;
    }
    std::string bytes(memory.GetSize(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());

    std::string backup;
    if (keepBackup) {
        std::filesystem::path backupPath(path);
        backupPath.replace_extension(".bak");
        backup = backupPath.string();
    }
    const bool replaced = written && NbReplaceFile(path, bytes, backup);
    if (!replaced)
        ShowMessage("Cannot write the level file " + path + ".", wxOK | wxCENTRE);
    return replaced;
}

void NbEngine::SaveLevelWithPrompt()
{
    if (!HasAppCore() || GetAppCore().EditorMode == 0 || LevelFileName.empty())
        return;

    wxFileName name(NbFromLatin1(LevelFileName));
    if (!name.HasExt())
        name.SetExt("level");
    if (name.GetDirCount() == 0 && !name.IsAbsolute())
        name.AppendDir("levels");
    LevelFileName = NbToLatin1(name.GetFullPath());

    const wxString caption = NbFromLatin1(LevelFileName);
    NbAppCore& core = GetAppCore();
    if (core.ShowMessage("Level modified. Save?", caption, wxYES_NO) != wxYES)
        return;
    std::error_code ignored;
    const bool exists = std::filesystem::exists(LevelFileName, ignored);
    if (exists && core.ShowMessage("Owerwrite Level?", caption, wxYES_NO) != wxYES)
        return;
    WriteLevelFile(LevelFileName, exists);
}
