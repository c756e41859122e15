// The game object: what outlives every level. It holds the engine, the localisation table,
// the cameras, the settings block, the game-pad map and the game properties, keeps them in
// "Game.cnf" between runs, and is what the main window hands its input and drawing to.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/localisation.h"
#include "engine/canvas_input.h"
#include "engine/engine.h"
#include "world/camera.h"
#include "world/property.h"

class NbEntity;
class wxInputStream;

// An entity and its draw-order key, most significant word first, for the render pass's sorts.
struct NbDrawSortRecord {
    uint32_t Key[3];
    NbEntity* Entity;
};

// The settings block, as it lies in "Game.cnf": names are zero-padded (a name of all 64
// bytes has no terminator).
struct NbGameSettings {
    char StartLevelName[64];
    char LanguageName[64];
    int8_t Difficulty;
};
static_assert(sizeof(NbGameSettings) == 129, "the settings block is 129 bytes in the file");

class NbGame : public NbCanvasInput {
public:
    // The game's settings file, in the working directory.
    static constexpr const char* SettingsFileName = "Game.cnf";
    static constexpr int PadSlots = 10;

    NbGame();
    ~NbGame() override;
    NbGame(const NbGame&) = delete;
    NbGame& operator=(const NbGame&) = delete;

    // Start-up: the defaults, the ten default game-pad slots, "Game.cnf" when it exists,
    // then the language it names. Always true.
    bool ResetGameSettings();
    // Start-up: loads the level the settings block names (from "levels/"). True also when
    // the file is missing: the engine then holds no level.
    bool LoadStartLevel();
    // Reads a "Game.cnf" as far as it is whole: the settings block, the game properties,
    // then the game-pad map (which keeps what it held when its section is missing). False
    // when the data ended early or a property record was damaged.
    bool ReadGameSettings(wxInputStream& stream);
    // ReadGameSettings on a file, when it exists.
    bool ReadGameSettingsFile(const std::string& fileName);
    // Writes the settings block, the properties whose save flag is set and the game-pad map,
    // through a checked temporary file: a failed write leaves the old file as it was.
    bool SaveSettings(const std::string& fileName);
    // What SaveSettings writes.
    std::string SettingsBytes() const;

    // Joystick dead zones, grown by 100 from the defaults until the resting stick lies
    // inside them or a zone reaches its axis's maximum.
    void CalibrateDeadZones(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax,
        const std::function<std::pair<int32_t, int32_t>()>& stickPosition);

    // The names in the settings block (the bytes before the first zero byte).
    std::string StartLevelName() const;
    std::string LanguageName() const;
    // Stores at most 63 bytes, so the name always ends with a zero byte.
    void SetStartLevelName(const std::string& name);
    void SetLanguageName(const std::string& name);
    void SetDifficulty(int value) { Settings.Difficulty = static_cast<int8_t>(value); }

    // Detaches the camera, empties the frame's list and resets the level.
    bool ClearGame();
    // Shut-down of the game: "Game.cnf" written, the camera detached, the level reset.
    // (The application releases the renderer's textures and the sound first.)
    void Shutdown();

    // ---- game properties: by exact name, kept across levels and in "Game.cnf"
    NbProperty* FindGameProperty(const std::string& name) const;
    void SetGamePropertyString(const std::string& name, const std::string& value, int32_t index);
    void AddGamePropertyString(const std::string& name, const std::string& value);
    void SetGamePropertyInt(const std::string& name, int32_t value, int32_t index);
    void AddGamePropertyInt(const std::string& name, int32_t value);
    void SetGamePropertyFloat(const std::string& name, double value, int32_t index);
    void AddGamePropertyFloat(const std::string& name, double value);
    void SetGamePropertyEntity(const std::string& name, const NbEntity* entity, int32_t index);
    void AddGamePropertyEntity(const std::string& name, const NbEntity* entity);
    void SetGamePropertyEntityById(const std::string& name, int32_t entityId, int32_t index);
    std::string GetGamePropertyString(const std::string& name, int32_t index) const;
    int32_t GetGamePropertyInt(const std::string& name, int32_t index) const;
    double GetGamePropertyFloat(const std::string& name, int32_t index) const;
    NbEntity* GetGamePropertyEntity(const std::string& name, int32_t index) const;
    uint32_t GetGamePropertyCount(const std::string& name) const;
    void DeleteGameProperty(const std::string& name, int32_t index);

    // ---- what the main window hands to the game
    // The window is closing: the level stops and the game loop ends.
    void StopLevel() override;
    NbKeyResult OnGamePadDown(const NbKeyPress& key) override;
    NbKeyResult OnGamePadUp(const NbKeyPress& key) override;
    void OnJoyButtonDown() override;
    void OnLeftDown(int x, int y, int canvasWidth, int canvasHeight) override;
    void DragSelection(int dx, int dy) override;
    bool HasActiveCamera() const override { return ActiveCamera != nullptr; }
    // Moves the active camera (refused while it follows an entity in a running level).
    void MoveActiveCamera(int dx, int dy) override;
    void AddToActiveCameraZ(int dz) override;
    void SetRedraw() override { Redraw = 1; }
    // The active camera detached and standing at (x, y, z), its offsets kept.
    void PlaceActiveCamera(int32_t x, int32_t y, int32_t z);
    // The entity becomes the level's only selected entity (none: no selection) and the
    // active camera follows it with these offsets (none: detached where it looked).
    void FollowWithActiveCamera(NbEntity* entity, int32_t offsetX, int32_t offsetY);
    bool LevelRunning() const override { return Engine.Running != 0; }
    bool LoopRunning() const override { return Engine.InGameLoop(); }
    // Draws one frame: the visible entities in drawing order with the frame events, then
    // the fade overlay. Nothing happens while the canvas is not shown.
    void RenderFrame() override;
    void SaveGame() override;

    // ---- draw ordering
    // Orders VisibleEntities: layer 0 (tiles, then objects, by z and draw order); layer 1
    // (tiles by z and draw order, then objects by the y of their hot spots), each entry
    // after the objects it covers; layer 2 (tiles, then objects by hot-spot y); layer 3
    // (tiles, then objects by z). Other layers are not drawn.
    void SortForDrawing();
    // Appends to VisibleEntities, and takes out of `list`, the layer-1 objects that
    // `entity` covers, each after what it covers in turn, at most four calls deep.
    void PullOverlapping(std::vector<NbEntity*>& list, NbEntity* entity);
    // 1 when both entities have masks whose second areas overlap, else 0.
    static int BoxOverlap(const NbEntity* a, const NbEntity* b);
    // -1 when a covers b (a's blue mask pixels lie on b's alpha-255 footprint), else
    // BoxOverlap(a, b).
    static int PixelCollide(const NbEntity* a, const NbEntity* b);

    NbGameSettings Settings {};
    float GameTransparency = 0.5f;
    int32_t GameTransparencyFadeTime = 500;
    // The renderer font for texts without a font of their own; -1 after a level load.
    int32_t DefaultFont = 0;
    float FadeLevel = 1.0f;
    uint8_t FadeOn = 1;
    uint8_t Redraw = 1;
    NbEngine Engine;
    NbLocalisation Localisation;
    // The entities of the current frame in drawing order; borrowed from the level.
    std::vector<NbEntity*> VisibleEntities;
    NbCamera DefaultCamera;
    // The camera the world is drawn and picked through: the default camera from start to
    // shut-down.
    NbCamera* ActiveCamera = &DefaultCamera;
    std::array<int32_t, 3> JoyDeadZone { 1200, 1200, 1200 };
    // The game-pad map: slot i (from 1) is entry i - 1 of each.
    std::vector<int32_t> PadButtons;
    std::vector<int32_t> PadKeys;
    std::vector<std::string> PadNames;
    NbPropertyMap GameProperties;

private:
    // Clears the entries it takes instead of erasing them; returns how many it took.
    int PullOverlapping(std::vector<NbEntity*>& list, NbEntity* entity, int depth);

    // SortForDrawing's working storage, kept from frame to frame (it runs no handler, so it
    // is never entered twice at once).
    std::vector<NbEntity*> FloorEntities, RaisedTiles, Objects;
    std::vector<NbDrawSortRecord> SortRecords, SortSpace;
};
