// The game object: defaults, "Game.cnf", the joystick dead zones, shut-down, and the input
// and drawing the main window hands over.
#include "engine/game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <wx/mstream.h>

#include "core/app_core.h"
#include "core/binary_stream.h"
#include "core/data_files.h"
#include "engine/safe_file.h"
#include "platform/joystick/joystick.h"
#include "world/world_context.h"

namespace {

// Key codes of F1 to F10, the default keys of the ten game-pad slots.
constexpr int32_t KeyF1 = 342;
constexpr int32_t DeadZoneDefault = 1200;
constexpr int32_t DeadZoneStep = 100;

std::string FieldText(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

void SetField(char* field, size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// Property records in "Game.cnf" always have the current layout, whatever level is being
// read: the engine answers as the world context, at the current version, for a scope.
class CurrentLayoutScope {
public:
    explicit CurrentLayoutScope(NbEngine& engine)
        : Engine(engine)
        , Version(engine.LevelVersion)
        , Previous(SetWorldContext(&engine.WorldContext()))
    {
        Engine.LevelVersion = NbEngine::CurrentLevelVersion;
    }
    ~CurrentLayoutScope()
    {
        Engine.LevelVersion = Version;
        SetWorldContext(Previous);
    }
    CurrentLayoutScope(const CurrentLayoutScope&) = delete;
    CurrentLayoutScope& operator=(const CurrentLayoutScope&) = delete;

private:
    NbEngine& Engine;
    int32_t Version;
    NbWorldContext* Previous;
};

} // namespace

NbGame::NbGame()
{
    Engine.Game = this;
}

NbGame::~NbGame()
{
    // The properties go while the engine still answers for the level they may name; the
    // level goes while the cameras that may follow its entities are still here.
    GameProperties.Clear();
    Engine.ResetLevel();
    ActiveCamera = nullptr;
    Engine.Game = nullptr;
}

bool NbGame::ResetGameSettings()
{
    Settings = NbGameSettings {};
    JoyDeadZone.fill(DeadZoneDefault);
    ActiveCamera = &DefaultCamera;
    DefaultFont = 0;
    FadeLevel = 1.0f;
    GameTransparency = 0.5f;
    GameTransparencyFadeTime = 500;
    FadeOn = 1;
    Redraw = 1;

    PadNames.clear();
    PadButtons.clear();
    PadKeys.clear();
    for (int slot = 1; slot <= PadSlots; ++slot) {
        PadNames.push_back(
            slot < 10 ? "GamePad0" + std::to_string(slot) : "GamePad" + std::to_string(slot));
        PadButtons.push_back(0);
        PadKeys.push_back(KeyF1 + slot - 1);
    }

    // The dead zones fit the joystick as it rests now; they are not stored.
    if (NbJoystick* joystick = Engine.UsableJoystick())
        CalibrateDeadZones(joystick->GetXMin(), joystick->GetXMax(), joystick->GetYMin(),
            joystick->GetYMax(), [joystick] {
                const NbStickPosition stick = joystick->GetPosition();
                return std::pair<int32_t, int32_t>(stick.X, stick.Y);
            });

    // Always the loose file in the working directory, never one of the data pack.
    ReadGameSettingsFile(SettingsFileName);
    if (HasAppCore())
        Localisation.ApplyLanguage(
            std::string_view(Settings.LanguageName, sizeof(Settings.LanguageName)));
    return true;
}

bool NbGame::LoadStartLevel()
{
    // With no name the engine still runs, on an empty level: a black screen.
    if (StartLevelName().empty())
        NbReportLoadProblem("start level", SettingsFileName,
            "names no start level (no file, or an empty name): nothing is loaded");
    return Engine.NbEngine::LoadLevelByName(StartLevelName());
}

bool NbGame::ReadGameSettingsFile(const std::string& fileName)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error))
        return false;
    // Read whole, in one go: the reader takes a few bytes at a time, and an unbuffered
    // file stream makes each of them a system call.
    NbCachedFile file;
    if (!ReadLooseFile(fileName, file)) {
        NbReportLoadProblem("game settings", fileName, "cannot be read; the defaults stand");
        return false;
    }
    if (file.Size == 0) {
        NbReportLoadProblem("game settings", fileName, "is empty; the defaults stand");
        return false;
    }
    std::unique_ptr<wxInputStream> stream(NewDataStream(file));
    if (ReadGameSettings(*stream))
        return true;
    NbReportLoadProblem("game settings", fileName,
        file.Size < sizeof(Settings)
            ? "is shorter than its settings block; the defaults stand"
            : "is cut short or damaged after its settings block; what came before was taken");
    return false;
}

bool NbGame::ReadGameSettings(wxInputStream& stream)
{
    // A file shorter than the block gives the bytes it has.
    stream.Read(&Settings, sizeof(Settings));
    if (stream.LastRead() != sizeof(Settings))
        return false;

    CurrentLayoutScope layout(Engine);
    NbStreamReader reader(stream);
    // Every record takes at least its type byte, so the count cannot outrun the data.
    const uint32_t properties = reader.ReadUInt32();
    for (uint32_t i = 0; i < properties && reader.Ok(); ++i) {
        const uint8_t typeCode = reader.ReadByte();
        if (!reader.Ok())
            return false;
        std::unique_ptr<NbProperty> property = NbProperty::Create(typeCode);
        // Another byte is no record: it costs one byte and one turn of the count.
        if (property == nullptr)
            continue;
        if (!property->LoadFromStream(reader))
            return false;
        if (property->GetCount() != 0)
            GameProperties.Put(std::move(property));
    }

    // Without a slot section the map keeps what it held.
    const uint32_t slots = reader.ReadUInt32();
    if (!reader.Ok())
        return false;
    PadNames.clear();
    PadButtons.clear();
    PadKeys.clear();
    for (uint32_t i = 0; i < slots; ++i) {
        std::string name = reader.ReadString();
        const int32_t button = reader.ReadInt32();
        const int32_t key = reader.ReadInt32();
        // A slot cut off by the end is not added.
        if (!reader.Ok())
            return false;
        PadNames.push_back(std::move(name));
        PadButtons.push_back(button);
        PadKeys.push_back(key);
    }
    return true;
}

std::string NbGame::SettingsBytes() const
{
    wxMemoryOutputStream memory;
    NbStreamWriter writer(memory);
    writer.WriteBytes(&Settings, sizeof(Settings));
    writer.WriteUInt32(GameProperties.SavedCount());
    // In the order the names were first filed, so a file read and written again keeps its
    // bytes.
    for (size_t i = 0; i < GameProperties.Size(); ++i)
        GameProperties.At(i)->SaveToStream(writer);
    writer.WriteUInt32(static_cast<uint32_t>(PadNames.size()));
    for (size_t i = 0; i < PadNames.size(); ++i) {
        writer.WriteString(PadNames[i]);
        writer.WriteInt32(i < PadButtons.size() ? PadButtons[i] : 0);
        writer.WriteInt32(i < PadKeys.size() ? PadKeys[i] : 0);
    }
    writer.Flush();
    std::string bytes(memory.GetSize(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

bool NbGame::SaveSettings(const std::string& fileName)
{
    if (NbReplaceFile(fileName, SettingsBytes()))
        return true;
    // Standard error, not the toolkit's log: at shut-down its message box would hold the
    // program after the window has gone.
    const std::string line = "nbengine: can't write file '" + fileName + "'\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return false;
}

void NbGame::CalibrateDeadZones(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax,
    const std::function<std::pair<int32_t, int32_t>()>& stickPosition)
{
    // The centre is the middle of each axis's range, which also holds for axes that run
    // through negative values.
    const int64_t centreX = (int64_t(xMin) + xMax) / 2;
    const int64_t centreY = (int64_t(yMin) + yMax) / 2;
    for (;;) {
        const auto [x, y] = stickPosition();
        for (int32_t& zone : JoyDeadZone)
            zone += DeadZoneStep;
        const bool outside = x < centreX - JoyDeadZone[0] || x > centreX + JoyDeadZone[0]
            || y < centreY - JoyDeadZone[1] || y > centreY + JoyDeadZone[1];
        if (!outside || JoyDeadZone[0] >= xMax || JoyDeadZone[1] >= yMax)
            return;
    }
}

std::string NbGame::StartLevelName() const
{
    return FieldText(Settings.StartLevelName, sizeof(Settings.StartLevelName));
}

std::string NbGame::LanguageName() const
{
    return FieldText(Settings.LanguageName, sizeof(Settings.LanguageName));
}

void NbGame::SetStartLevelName(const std::string& name)
{
    SetField(Settings.StartLevelName, sizeof(Settings.StartLevelName), name);
}

void NbGame::SetLanguageName(const std::string& name)
{
    SetField(Settings.LanguageName, sizeof(Settings.LanguageName), name);
}

bool NbGame::ClearGame()
{
    ActiveCamera = nullptr;
    VisibleEntities.clear();
    return Engine.ResetLevel();
}

void NbGame::Shutdown()
{
    SaveSettings(SettingsFileName);
    ActiveCamera = nullptr;
    VisibleEntities.clear();
    Engine.ResetLevel();
}

// What the main window hands to the game

void NbGame::StopLevel()
{
    // The window is closing: the loop ends at its next head, even after a level switch.
    Engine.CloseRequested = 1;
    Engine.NbEngine::StopLevel();
}

NbKeyResult NbGame::OnGamePadDown(const NbKeyPress& key)
{
    return Engine.OnGamePadDown(key);
}

NbKeyResult NbGame::OnGamePadUp(const NbKeyPress& key)
{
    return Engine.OnGamePadUp(key);
}

void NbGame::OnJoyButtonDown()
{
    Engine.OnJoyButtonDown();
}

void NbGame::OnLeftDown(int x, int y, int canvasWidth, int canvasHeight)
{
    Engine.OnLeftDown(x, y, canvasWidth, canvasHeight);
}

void NbGame::DragSelection(int dx, int dy)
{
    Engine.DragSelection(dx, dy);
}

void NbGame::MoveActiveCamera(int dx, int dy)
{
    if (ActiveCamera == nullptr)
        return;
    ActiveCamera->MoveX(dx);
    ActiveCamera->MoveY(dy);
}

void NbGame::PlaceActiveCamera(int32_t x, int32_t y, int32_t z)
{
    if (ActiveCamera != nullptr)
        ActiveCamera->PlaceAt(x, y, z);
    Redraw = 1;
}

void NbGame::FollowWithActiveCamera(NbEntity* entity, int32_t offsetX, int32_t offsetY)
{
    // The selection is saved with the level, and a level's start makes the camera follow
    // it: the entity is followed again when the level comes back.
    Engine.SelectOnly(entity);
    if (ActiveCamera != nullptr)
        ActiveCamera->Follow(entity, offsetX, offsetY);
    Redraw = 1;
}

void NbGame::AddToActiveCameraZ(int dz)
{
    if (ActiveCamera != nullptr)
        ActiveCamera->Z = static_cast<int32_t>(static_cast<uint32_t>(ActiveCamera->Z) + dz);
}

void NbGame::SaveGame()
{
    SaveSettings(SettingsFileName);
    Engine.SaveLevelWithPrompt();
}
