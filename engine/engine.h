// The engine: the one object that holds the loaded level (its textures, tiles, entities and
// effects, the selection, the per-index counters, the named selectors, the level and pause
// scripts), the level's life-cycle, pause, next-level and input state, and the registry that
// maps image file names to textures. It is the world model's context and the script host's
// environment, and owns the level script.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include <wx/timer.h>

#include "engine/canvas_input.h"
#include "engine/game_loop.h"
#include "script/script_environment.h"
#include "script/script_owner.h"
#include "world/world_context.h"

class NbEntity;
class NbGame;
class NbInterfaceEntity;
class NbJoystick;
class NbRenderer;
class NbScript;
class NbStreamReader;
class NbTexture;
class wxInputStream;
class wxOutputStream;

// Owned level objects by id. Walks go in id order, so level files are written the same
// way every time and everything that visits the level does so in one repeatable order.
using NbEntityMap = std::map<int32_t, std::unique_ptr<NbEntity>>;
using NbTextureMap = std::map<int32_t, std::unique_ptr<NbTexture>>;
// A named set of entity ids; ids, not pointers, so it keeps no entity alive.
using NbSelector = std::set<int32_t>;

struct NbBackgroundColour {
    uint8_t Red = 0;
    uint8_t Green = 128;
    uint8_t Blue = 0;
};

class NbEngine : public wxTimer, public NbScriptOwner {
public:
    // The version the level writer writes.
    static constexpr int32_t CurrentLevelVersion = 10;
    // The largest inflated level file the reader takes in.
    static constexpr size_t MaxLevelFileBytes = size_t(1) << 30;
    // How much of a level file is inflated before its records are read; the rest of a
    // longer one only as far as its records go.
    static constexpr size_t LevelReadAheadBytes = size_t(16) << 20;

    // Becomes the current world context and script environment (through two small sides of
    // its own, so that its fields keep their names); the ones before come back when it goes.
    NbEngine();
    ~NbEngine() override;
    NbEngine(const NbEngine&) = delete;
    NbEngine& operator=(const NbEngine&) = delete;

    // Deletes the level's content and resets the level state (music, counters, selectors,
    // the modified flag and the next-level request stay). Always true.
    virtual bool ClearLevel();
    virtual bool ResetLevel() { return ClearLevel(); }
    // Deletes every tile and the textures they use.
    void ClearTiles();

    // ---- level life cycle
    // Loads "levels/<file name>" (any folder in `name` is dropped) after emptying the data
    // file cache, and keeps that path as LevelFileName. A missing file loads nothing, nor
    // does one that cannot be read or inflated (named as damaged, not as missing). Always
    // true.
    virtual bool LoadLevelByName(const std::string& name);
    // Starts the loaded level. The first start runs the level script's and then every entity
    // script's "main" (an entity given its script by SetEntityScript meanwhile keeps it, and
    // its "main" is not run again) and fires the start-level event once the level runs; a
    // later start only restarts the scripts' timers and the animation.
    virtual void StartLevel();
    // Fires the stop-level event while handlers still run, then stops the loop, the camera's
    // following, the input, the animation and every script timer, and frees the level's
    // sounds. The level stays loaded.
    virtual void StopLevel();
    // Only the pause script's handlers and timers run, and nothing animates, until resumed.
    virtual void PauseLevel();
    // Unpauses; the loop measures its time afresh from here. Nothing when not paused.
    virtual void ResumeLevel();
    // Stops the level, writes "Game.cnf" and loads and starts NextLevelName (a bare name
    // from "levels/"). A named level whose file is not there, or cannot be read or inflated
    // (or is too short to hold a version), is told on standard error before anything stops:
    // the running level plays on, and the answer is false. When no level is named the old
    // level stays, stopped; a level whose records are damaged replaces it with what of it
    // was whole.
    virtual bool StartNextLevel();
    void SetNextLevel(const std::string& name) { NextLevelName = name; }
    // Asks the loop to switch at the end of its pass; a non-empty name becomes the next
    // level first, the empty name keeps the one already named.
    void RequestLevelSwitch(const std::string& name);

    // ---- what scripts steer: the level's times, the end of the program, the pause
    // Each time is kept twice: whole seconds (ms / 1000, truncated, its low 16 bits), which
    // the fade overlay's strength divides by, and the exact countdown in ms, which the loop
    // runs down. A time of 0 or less counts as run out.
    void SetFadeInTime(int32_t milliseconds);
    void SetFadeOutTime(int32_t milliseconds);
    // Also asks for the level switch: with no next level named, the level stops at the end
    // of the pass and the program ends once the countdowns have run out.
    void SetTimeOutTime(int32_t milliseconds);
    // Ends the program through the countdowns: no next level and a 1 ms time-out, after
    // which the rest of the level's fade-out plays.
    void RequestExit();
    // Pauses the level and every sound, then loads the pause script and runs its "main" to
    // its end. Nothing when already paused. A pause script left from an earlier pause goes
    // first (after its running call returns, when it is the caller). When the file does not
    // load, the pause is undone: nothing could resume it. True when the pause script runs.
    bool PauseWithScript(const std::string& fileName);
    // Unpauses the level and every sound; nothing when not paused. The pause script stays
    // until the loop's next pass.
    void ResumeWithSounds();
    // The level's background-music record (which nothing plays).
    void SetBckMusic(const std::string& fileName, int32_t number);

    // ---- the game loop
    // The engine timer's notification: runs the loop until the level stops, the time-out
    // ends it or the window closes.
    void Notify() override;
    // Start-up's one-shot 20 ms timer, whose notification enters the loop.
    void StartGameLoopTimer();
    // The loop: passes while the run value is not 0 and the window is not closing, then the
    // end (the program ends when no next level is named, outside the editing mode).
    void RunGameLoop();
    // The loop runs (from its first pass until its end has been handled).
    bool InGameLoop() const { return InLoop; }
    // One pass: time, input, ticks, deletions, countdowns, one frame, window events and the
    // level switch.
    void RunPass();
    // Now on the loop's clock (the host's, else a monotonic clock of our own).
    int64_t NowMs() const;
    // The host's joystick when it has a usable one.
    NbJoystick* UsableJoystick() const;

    // ---- input: keys as game-pad buttons and direction keys, the editing mode's picking
    // and dragging (only while no level runs)
    virtual NbKeyResult OnGamePadDown(const NbKeyPress& key);
    virtual NbKeyResult OnGamePadUp(const NbKeyPress& key);
    // Some joystick button went down; the loop polls the buttons themselves and takes the
    // press there.
    void OnJoyButtonDown();
    // A left click at canvas pixel (x, y) of a canvas of width x height: the topmost entity
    // under it becomes the selection, followed by the camera.
    void OnLeftDown(int x, int y, int width, int height);
    // As OnLeftDown, leaving the camera's previous entity alone.
    void PickAndFollow(int x, int y, int width, int height);
    void DragSelection(int dx, int dy);
    // The topmost entity (greatest z, then greatest id) with an image whose rectangle holds
    // the world point, among all entities, or among the index's world group (tiles too).
    NbEntity* FindTopmostAt(int32_t x, int32_t y) const;
    NbEntity* FindTopmostInIndex(int32_t x, int32_t y) const;

    // Background music: no part of the program plays the music BckMusicFile names; the
    // natives StartBckMusic and StopBckMusic call these, which do nothing.
    void StartBckMusic() { }
    void StopBckMusic() { }

    // ---- level files
    // Replaces the level by the one in the inflated stream. A version other than the
    // current one is reported and read by its own rules. False when the stream ends early
    // or holds a damaged record: the level then holds what was whole up to there.
    virtual bool LoadLevel(wxInputStream& stream);
    // Writes the level, uncompressed, at the current version; false when the stream did not
    // take every byte.
    virtual bool SaveLevel(wxOutputStream& stream);
    // The editor's save of the level to LevelFileName, asking first (editor mode only).
    virtual void SaveLevelWithPrompt();
    // Opens a level file through the data files, inflates it (zlib or gzip) and loads it. A
    // file that cannot be inflated or read whole is reported with its name. False when the
    // file is missing (nothing changes) or damaged.
    bool ReadLevelFile(const std::string& name);
    // Writes the level, compressed, to `path` through a checked temporary file; with
    // `keepBackup` an existing file is also kept as the ".bak" beside it once the new one is
    // checked (the old file keeps its name until the new one takes it). Refused, with a
    // message, when images gave their pixels up for play or are larger than a level file
    // can hold. False when the level was not written; the old file is then as it was.
    bool WriteLevelFile(const std::string& path, bool keepBackup);

    // ---- image registry and entity creation
    // The "_mask" companion of an image file name, lower case.
    static std::string GetMaskFileName(const std::string& name);
    // The texture registered under exactly that name, loaded from the data files when it is
    // new (or `reload` is set). An empty name gives `fallback`; any other name a texture,
    // without pixels when the file cannot be read. A file that cannot be read is named on
    // standard error as what `use` says it is; a missing "_mask" companion is not.
    NbTexture* GetOrLoadImage(const std::string& name, NbTexture* fallback, bool reload,
        bool compress, NbImageUse use = NbImageUse::Picture);
    // A new entity of a kind (1 animated, 2 interface, else plain), copied from `source`
    // when given, filed among the entities under `id` (0: a fresh one) with the images its
    // texture file name names. Not filed in the spatial index, no script loaded.
    NbEntity* CreateEntityOfType(int32_t kind, const NbEntity* source, int32_t id);
    // A hidden interface entity holding the image of that file and its "_mask" companion,
    // for scripts to draw on demand: it takes its id before the images take theirs, is
    // filed among the entities with its tile flag kept, and stays out of the spatial
    // index. Null, with nothing taken, for an empty name.
    NbInterfaceEntity* CreateImageEntity(const std::string& fileName);
    // A text entity on the screen at (x, y) and z, filed among the entities and in the
    // spatial index; font, alignment and spacing are stored as given.
    NbInterfaceEntity* CreateTextEntity(const std::string& text, int32_t x, int32_t y, int32_t z,
        int32_t font, int32_t alignment, int32_t spacing);
    // The selection becomes that entity alone (none: empty).
    void SelectOnly(NbEntity* entity);
    // Gives the entity the registered image its texture file name names and that image's
    // mask image (each loaded and registered when new) and raises the redraw flag. An empty
    // name keeps the images it has. The spatial index is left to the caller.
    void TakeImages(NbEntity& entity);

    // ---- selectors
    uint32_t GetSelectorCount(const std::string& name) const;
    void Add2Selector(const std::string& name, int32_t id);
    // Creates an empty selector under a new name.
    NbSelector& GetSelector(const std::string& name);
    bool RemoveFromSelector(const std::string& name, int32_t id);

    // The next free texture or entity id, which then rises by one.
    int32_t TakeNextId();

    // ---- lookups
    NbEntity* FindEntity(int32_t id) const;
    NbTexture* FindTexture(int32_t id) const;
    // The renderer the level's textures and fonts are made with: the program's once it has
    // a canvas (a GL context), else none, unless a test chose one.
    NbRenderer* LevelRenderer() const;

    // The engine as the world model's context and as the script host's environment.
    NbWorldContext& WorldContext() { return World; }
    NbScriptEnvironment& ScriptEnvironment() { return Environment; }

    // Owner of the level script: natives see the engine's own handle, which names no entity.
    uint32_t ScriptOwnerHandle() const override;

    // The game that holds the engine (it sets this); null for an engine on its own.
    NbGame* Game = nullptr;
    // Lets the toolkit dispatch pending window events; the level reader calls it between
    // records so that the window stays responsive. Handlers that run then see a partly
    // loaded level that does not run.
    std::function<void()> EventPump;
    // A renderer chosen in place of the program's (tests with a GL context of their own).
    NbRenderer* RendererOverride = nullptr;
    // What the loop takes from outside (clock, joystick, drawing, window events); null: a
    // monotonic clock and nothing else.
    NbLoopHost* Host = nullptr;

    // The loop goes on while this is not 0: start-up sets 20, a level switch 10, a stop or
    // the end of a time-out 0.
    int32_t RunValue = 0;
    // The window is closing: the loop ends at its next head whatever else the pass did.
    uint8_t CloseRequested = 0;
    // The current pass's length; ResumeLevel measures it afresh.
    int32_t PassElapsedMs = 0;
    float PassElapsedSeconds = 0.0f;

    std::string NextLevelName;
    std::string LevelFileName;
    std::string LevelScriptName;
    std::string BckMusicFile;
    int16_t TimeOut = 0;
    int16_t FadeIn = 0;
    int16_t FadeOut = 0;
    int64_t TimeOutLeft = 0;
    int64_t FadeInLeft = 0;
    int64_t FadeOutLeft = 0;
    // Whether running the fade-in and the fade-out down lays the black overlay: not for the
    // one-millisecond countdowns a level without a time-out starts with, which ask for no
    // fade (a fade a script asks for meanwhile shows).
    bool FadeInOverlay = true;
    bool FadeOutOverlay = true;
    int64_t TimeBase = 0;
    uint8_t Running = 0;
    uint8_t Paused = 0;
    uint8_t Started = 0;
    uint8_t NextLevelRequest = 0;
    int32_t LevelParam1 = 0;
    int32_t LevelParam2 = 0;
    int32_t LevelParam3 = 5000;
    int32_t LevelParam4 = 5000;
    // The version of the level file being read (the record readers test it).
    int32_t LevelVersion = CurrentLevelVersion;
    int32_t BckMusicParam = 100;
    int32_t BckMusicExtra = -1;
    NbBackgroundColour BackgroundColour;
    NbTextureMap Textures;
    // The masks made from an old level's colour planes, only while that level is read.
    NbTextureMap MaskTextures;
    NbEntityMap Entities;
    NbEntityMap Tiles;
    // Borrowed from Entities.
    std::map<int32_t, NbEntity*> SelectedEntities;
    NbEntityMap Effects;
    std::map<int32_t, int32_t> Counters;
    std::map<std::string, NbSelector> Selectors;
    uint8_t Modified = 0;
    std::unordered_map<std::string, int32_t> TextureIds;
    // Owned, as is LevelScript.
    NbScript* PauseScript = nullptr;
    int32_t NextId = 1;
    int32_t NextMaskId = 1;
    uint8_t KeyLeft = 0;
    uint8_t KeyRight = 0;
    uint8_t KeyUp = 0;
    uint8_t KeyDown = 0;
    int32_t CurrentDirection = -1;
    std::array<uint8_t, 10> ButtonDown {};
    uint8_t AnyInput = 0;
    NbScript* LevelScript = nullptr;

private:
    class WorldSide : public NbWorldContext {
    public:
        explicit WorldSide(NbEngine& engine)
            : Engine(engine)
        {
        }
        int32_t LevelVersion() const override { return Engine.LevelVersion; }
        void MarkLevelModified() override { Engine.Modified = 1; }
        void AddToCounter(int32_t counterIndex, int32_t delta) override;
        NbEntity* FindLevelEntity(int32_t id) const override { return Engine.FindEntity(id); }
        NbTexture* FindLevelTexture(int32_t id) const override { return Engine.FindTexture(id); }
        int32_t TakeNextId() override { return Engine.TakeNextId(); }
        int32_t TakeNextMaskId() override;
        void FileMaskTexture(std::unique_ptr<NbTexture> mask) override;
        std::string MaskFileName(const std::string& imageName) const override
        {
            return GetMaskFileName(imageName);
        }
        int32_t DefaultFont() const override;
        void RemoveFromSpatialIndex(NbEntity& entity) override;
        void ForgetEntity(NbEntity& entity) override;
        NbTexture* GetOrLoadImage(const std::string& name, NbTexture* fallback, bool reload,
            bool compress, NbImageUse use = NbImageUse::Picture) override
        {
            return Engine.GetOrLoadImage(name, fallback, reload, compress, use);
        }
        void RequestRedraw() override;
        bool LevelRunning() const override { return Engine.Running != 0; }
        NbRenderer* Renderer() const override { return Engine.LevelRenderer(); }

    private:
        NbEngine& Engine;
    };

    class EnvironmentSide : public NbScriptEnvironment {
    public:
        explicit EnvironmentSide(NbEngine& engine)
            : Engine(engine)
        {
        }
        bool IsPaused() const override { return Engine.Paused != 0; }
        bool IsRunning() const override { return Engine.Running != 0; }
        const NbScript* PauseScript() const override { return Engine.PauseScript; }
        bool EntityPosition(uint32_t handle, int32_t& x, int32_t& y) const override;

    private:
        NbEngine& Engine;
    };

    // Makes the engine the current world context for a scope: entities built and destroyed
    // in it count, file and forget themselves in this level whatever else was made current.
    class CurrentScope {
    public:
        explicit CurrentScope(NbEngine& engine);
        ~CurrentScope();
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;

    private:
        NbWorldContext* Previous;
    };

    // How far a level file was read: not found, there but not inflated or too short to
    // hold a version (named as damaged; nothing changed), read whole, or read in part (the
    // level holds what was whole).
    enum class LevelRead { Missing, Unreadable, Whole, Damaged };
    // `beforeLoad` runs only once the file is found and read ahead, just before the level
    // is replaced: whatever must not happen for a level that cannot be read goes there.
    LevelRead ReadLevelFileAs(
        const std::string& name, const std::function<void()>& beforeLoad = {});

    void ForgetEntity(NbEntity& entity);
    bool ReadLevelContent(NbStreamReader& reader);
    bool ReadTextures(NbStreamReader& reader);
    bool ReadEntities(NbStreamReader& reader, NbEntityMap& section);
    bool ReadLevelData(NbStreamReader& reader);
    void FinishLevelRead();
    void ConvertOldMasks();
    void GiveFont(NbEntity& entity);
    // Files an entity under its id; an entity the id held before is freed.
    void File(NbEntityMap& section, std::unique_ptr<NbEntity> entity);
    void DeleteAll(NbEntityMap& section);
    // Files the level's tiles and entities in the spatial index anew, or only empties it.
    void RebuildSpatialIndex(bool clearOnly);
    void DeleteScripts();
    void RaiseNextIdPast(int32_t id);
    bool LevelImagesHavePixels() const;
    void PumpEvents();
    // Steps of the loop and the life cycle.
    NbLoopHost& LoopHost() const;
    void PollJoystick(NbDirectionFlags& joystick, int32_t& direction);
    void ChangeDirection(int32_t direction);
    void TickPass(int32_t elapsedMs);
    void DeleteInactiveEntities();
    void RunCountdowns();
    void EndGameLoop();
    void ReportLoopFault(int code);
    void ClearInputFlags();
    // A key or button press: the fade-in, time-out and fade-out running when it came end
    // now, before its handlers run, so that what they (or anything later) start plays whole.
    void TakePress();
    void NudgeFollowedEntity(int keyCode);
    void Pick(int x, int y, int width, int height, bool leaveFirst);
    void StartRegistrations(NbScript* script);
    void ShowMessage(const std::string& text, long style) const;

    WorldSide World { *this };
    EnvironmentSide Environment { *this };
    NbWorldContext* PreviousContext = nullptr;
    NbScriptEnvironment* PreviousEnvironment = nullptr;
    NbEngine* PreviousEngine = nullptr;

    // The loop's own state for one run: the next pass counts 100 ms after a long one; the
    // view rectangle stays when there is no camera; short passes carry their time to the
    // next tick.
    bool InLoop = false;
    bool LongPass = false;
    int64_t ViewX = 0;
    int64_t ViewY = 0;
    int32_t CarriedMs = 0;
    // The fade-in, time-out and fade-out have all run out (since the last pass that still
    // counted one down, or the level's start): a level with a time-out asks for its next
    // level only once, so that a next level that cannot be had is not tried every pass.
    bool CountdownsOver = false;
    // The joystick's buttons held at the last poll (bit n - 1 for button n), as their events
    // have them (a level's start clears it) and as the device has them (every button).
    uint32_t JoystickButtons = 0;
    uint32_t JoystickHeld = 0;
};

// The engine the script natives act on: the one constructed last that still exists (the
// game's, in the program); the one before comes back when it goes. Null when there is none.
NbEngine* GetCurrentEngine();
