// The level's life: loading by name, the first start (scripts' mains, the start-level event)
// and later starts, stopping, pausing and resuming, and the switch to the next level.
#include <memory>
#include <string>
#include <vector>

#include "core/app_core.h"
#include "core/data_names.h"
#include "core/termination.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "script/script.h"
#include "script/script_event.h"
#include "sound/sound_engine.h"
#include "world/animate_entity.h"
#include "world/camera.h"
#include "world/entity.h"
#include "world/entity_registry.h"

namespace {

// Animated entities tick every pass once started; the interval only says they were started.
constexpr int32_t AnimationIntervalMs = 10;

bool HasFolder(const std::string& name)
{
    return name.find_first_of("/\\") != std::string::npos;
}

bool IsAnimatedKind(const NbEntity& entity)
{
    return entity.Kind == NbEntityKindAnimate || entity.Kind == NbEntityKindInterface;
}

// What a level file that is not there is told with, at start-up and at a switch alike.
void ReportMissingLevel(const std::string& path)
{
    NbReportLoadProblem("level", NormaliseDataName(path),
        "not found in the data pack or the data folder; nothing is loaded");
}

void FireLevelEvent(int32_t kind)
{
    FireEvent({ .Kind = kind });
}

// The handles of the level's entities: scripts run while they are walked, and may create
// and destroy entities; a handle names its entity only while it lives.
std::vector<uint32_t> EntityHandles(const NbEntityMap& entities)
{
    std::vector<uint32_t> handles;
    handles.reserve(entities.size());
    for (const auto& [id, entity] : entities)
        if (entity)
            handles.push_back(entity->GetHandle());
    return handles;
}

template <typename Action> void ForEachRegistration(const NbScript* script, Action action)
{
    if (script == nullptr)
        return;
    // A copy of the list: nothing here runs script code, but the copy keeps every
    // registration alive for the walk whatever happens to the script.
    const std::vector<std::shared_ptr<NbScriptEvent>> registrations = script->GetRegistrations();
    for (const auto& registration : registrations)
        action(*registration);
}

} // namespace

bool NbEngine::LoadLevelByName(const std::string& name)
{
    const size_t folderEnd = name.find_last_of("/\\");
    const std::string fileName = folderEnd == std::string::npos ? name : name.substr(folderEnd + 1);
    const std::string path = "levels/" + fileName;
    if (HasAppCore()) {
        GetAppCore().ClearFileCache();
        // A missing file loads nothing and keeps what the engine held; so does one that is
        // there but cannot be read, named as damaged instead. (A file whose reading a
        // termination request cut short is not missing.)
        if (ReadLevelFileAs(path) == LevelRead::Missing && !fileName.empty()
            && !NbTerminationRequested())
            ReportMissingLevel(path);
    }
    LevelFileName = path;
    return true;
}

void NbEngine::StartRegistrations(NbScript* script)
{
    ForEachRegistration(script, [](NbScriptEvent& registration) {
        if (registration.Interval != 0)
            registration.Start(registration.Interval, registration.OneShot != 0);
    });
}

void NbEngine::StartLevel()
{
    CurrentScope current(*this);
    NbCamera* camera = Game != nullptr ? Game->ActiveCamera : nullptr;

    // The camera ends up following the last selected entity.
    if (camera != nullptr)
        for (const auto& [id, entity] : SelectedEntities)
            camera->SetFollowedEntity(entity);

    const bool firstStart = Started == 0;
    if (firstStart) {
        if (LevelScript != nullptr && LevelScript->LoadScript(LevelScriptName) == 0)
            LevelScript->RunPublic("");
        // Libraries, sequences and scripts are only loaded here: no script code runs. An
        // entity that the level script already gave a script (SetEntityScript, which ran
        // its "main") keeps it: a fresh copy would make everything its "main" made twice
        // and drop what it registered. A level of many entities takes long: a termination
        // request leaves the rest.
        for (auto& [id, entity] : Entities) {
            if (NbCheckTermination())
                break;
            if (IsAnimatedKind(*entity) && entity->IsKindOf(NbAnimateEntity::ClassInfo)) {
                auto& animated = static_cast<NbAnimateEntity&>(*entity);
                animated.SetAnimLibrary(std::string(animated.LibraryFileName), false);
                animated.SetSequence(std::string(animated.SequenceName));
            }
            if (entity->Script == nullptr)
                entity->SetScript(std::string(entity->ScriptFileName));
        }
    }

    const std::vector<uint32_t> handles = EntityHandles(Entities);
    const NbEntityRegistry& registry = GetEntityRegistry();
    for (uint32_t handle : handles) {
        if (NbCheckTermination())
            break;
        NbEntity* entity = registry.Resolve(handle);
        if (entity == nullptr || entity->Script == nullptr)
            continue;
        if (!firstStart)
            StartRegistrations(entity->Script);
        else if (!entity->Script->HasRunMain()) // SetEntityScript ran it before this turn
            entity->Script->RunPublic("");
    }

    if (firstStart) {
        // A level without a time-out still counts one millisecond of each, used up by the
        // loop's first three passes.
        TimeOutLeft = TimeOut != 0 ? int64_t(TimeOut) * 1000 : 1;
        FadeInLeft = TimeOut != 0 ? int64_t(FadeIn) * 1000 : 1;
        FadeOutLeft = TimeOut != 0 ? int64_t(FadeOut) * 1000 : 1;
        FadeInOverlay = FadeOutOverlay = TimeOut != 0;
        CountdownsOver = false;
    } else {
        StartRegistrations(LevelScript);
    }

    ClearInputFlags();

    for (auto& [id, entity] : Entities)
        if (IsAnimatedKind(*entity))
            entity->Start(AnimationIntervalMs, false);

    for (uint32_t handle : handles)
        if (NbEntity* entity = registry.Resolve(handle))
            ForEachRegistration(entity->Script, [](NbScriptEvent& r) { r.OnStartLevel(); });
    ForEachRegistration(LevelScript, [](NbScriptEvent& r) { r.OnStartLevel(); });

    RebuildSpatialIndex(false);
    Running = 1;
    if (firstStart) {
        Started = 1;
        FireLevelEvent(NBEVENT_ONSTARTLEVEL);
    }
    TimeBase = NowMs();
}

void NbEngine::StopLevel()
{
    CurrentScope current(*this);
    // Handlers still run: the level is stopped only after the event.
    FireLevelEvent(NBEVENT_ONSTOPLEVEL);

    wxTimer::Stop();
    RunValue = 0;
    if (Game != nullptr && Game->ActiveCamera != nullptr)
        Game->ActiveCamera->SetFollowedEntity(nullptr);
    ClearInputFlags();
    Running = 0;

    // From here on no script code runs: the live maps can be walked.
    for (auto& [id, entity] : Entities) {
        if (entity->IsKindOf(NbAnimateEntity::ClassInfo))
            entity->Stop();
        ForEachRegistration(entity->Script, [](NbScriptEvent& r) { r.OnStopLevel(); });
    }
    ForEachRegistration(LevelScript, [](NbScriptEvent& r) { r.OnStopLevel(); });
    for (auto& [id, entity] : Entities) {
        if (entity->IsKindOf(NbAnimateEntity::ClassInfo))
            entity->Stop();
        ForEachRegistration(entity->Script, [](NbScriptEvent& r) { r.Stop(); });
    }
    ForEachRegistration(LevelScript, [](NbScriptEvent& r) { r.Stop(); });
    ForEachRegistration(PauseScript, [](NbScriptEvent& r) { r.Stop(); });

    if (HasAppCore()) {
        GetSoundEngine().FreeSamples();
        GetSoundEngine().CloseUserStreams();
    }
}

void NbEngine::ClearInputFlags()
{
    CurrentDirection = -1;
    KeyLeft = KeyRight = KeyUp = KeyDown = 0;
    AnyInput = 0;
    ButtonDown.fill(0);
    // A joystick button still held counts as pressed anew.
    JoystickButtons = 0;
}

void NbEngine::PauseLevel()
{
    Paused = 1;
}

void NbEngine::ResumeLevel()
{
    if (Paused == 0)
        return;
    Paused = 0;
    TimeBase = NowMs();
    // The rest of the current pass counts (about) no time; the next measures from here.
    const int64_t now = NowMs();
    PassElapsedMs = static_cast<int32_t>(static_cast<uint32_t>(now - TimeBase));
    TimeBase = now;
    PassElapsedSeconds = static_cast<float>(PassElapsedMs / 1000.0);
}

bool NbEngine::StartNextLevel()
{
    const std::string name = HasFolder(NextLevelName) ? NextLevelName : "levels/" + NextLevelName;
    const auto stopForTheSwitch = [this] {
        StopLevel();
        if (Game != nullptr)
            Game->SaveSettings(NbGame::SettingsFileName);
    };
    // The switch to no level stops the level, as a time-out with no next level does.
    if (NextLevelName.empty()) {
        stopForTheSwitch();
        return true;
    }
    // The file is found and read ahead before the running level stops: a level stopped for
    // a name that leads nowhere, or for a file that cannot be read, could never be started
    // again, and its keys and timers were dead.
    switch (ReadLevelFileAs(name, stopForTheSwitch)) {
    case LevelRead::Missing:
        // (A file whose reading a termination request cut short is not missing.)
        if (!NbTerminationRequested())
            ReportMissingLevel(name);
        return false;
    case LevelRead::Unreadable: // named as damaged already
        return false;
    case LevelRead::Whole:
    case LevelRead::Damaged: // read in part, it replaced the old level all the same
        break;
    }
    LevelFileName = name;
    StartLevel();
    // Whatever the start set: a level reached by a switch has no one-millisecond countdowns.
    TimeOutLeft = int64_t(TimeOut) * 1000;
    FadeInLeft = int64_t(FadeIn) * 1000;
    FadeOutLeft = int64_t(FadeOut) * 1000;
    FadeInOverlay = FadeOutOverlay = true;
    return true;
}

void NbEngine::RequestLevelSwitch(const std::string& name)
{
    if (!name.empty())
        SetNextLevel(name);
    NextLevelRequest = 1;
}

namespace {

// Whole seconds of a time in ms as the 16-bit seconds fields keep them.
int16_t WholeSeconds(int32_t milliseconds)
{
    return static_cast<int16_t>(static_cast<uint16_t>(milliseconds / 1000));
}

} // namespace

void NbEngine::SetFadeInTime(int32_t milliseconds)
{
    FadeIn = WholeSeconds(milliseconds);
    FadeInLeft = milliseconds;
    FadeInOverlay = true;
}

void NbEngine::SetFadeOutTime(int32_t milliseconds)
{
    FadeOut = WholeSeconds(milliseconds);
    FadeOutLeft = milliseconds;
    FadeOutOverlay = true;
}

void NbEngine::SetTimeOutTime(int32_t milliseconds)
{
    TimeOut = WholeSeconds(milliseconds);
    TimeOutLeft = milliseconds;
    NextLevelRequest = 1;
}

void NbEngine::RequestExit()
{
    NextLevelName.clear();
    // Non-zero seconds make the loop end once the countdowns have run out.
    TimeOut = 1;
    TimeOutLeft = 1;
}

bool NbEngine::PauseWithScript(const std::string& fileName)
{
    if (Paused != 0)
        return false;
    PauseLevel();
    GetSoundEngine().PauseAll();
    // A script still running (it resumed and paused again from its own "main") is freed
    // when its call returns; nothing here touches it again.
    if (PauseScript != nullptr) {
        NbScript* previous = PauseScript;
        PauseScript = nullptr;
        delete previous;
    }
    auto* script = new NbScript();
    script->SetOwner(nullptr);
    PauseScript = script;
    if (script->LoadScript(fileName) != 0) {
        // Only the pause script's handlers run while paused: without one, nothing could
        // ever resume the game.
        PauseScript = nullptr;
        delete script;
        ResumeWithSounds();
        return false;
    }
    // "main" may resume, pause again and so replace (and free) this very script: it is
    // not touched after the call.
    script->RunPublic("");
    return true;
}

void NbEngine::ResumeWithSounds()
{
    if (Paused == 0)
        return;
    ResumeLevel();
    GetSoundEngine().ResumeAll();
}

void NbEngine::SetBckMusic(const std::string& fileName, int32_t number)
{
    BckMusicFile = fileName;
    BckMusicParam = number;
}
