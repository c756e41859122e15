// The program asked to end while it is busy: a script that never returns, a level of a
// great many entities being loaded, a level or a pack entry that claims far more than it
// will ever give, a frame that takes long to draw, a walk that never ends, and the message
// boxes the program shows. A termination request, or closing the window, must end it the
// orderly way all the same: "Game.cnf" written whole, the display mode put back.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <wx/mstream.h>
#include <zlib.h>

#include "core/binary_stream.h"
#include "core/tga.h"
#include "engine/entity_factory.h"
#include "engine/game.h"
#include "tests/engine/game_folder.h"
#include "tests/support/child_process.h"
#include "tests/support/program_on_x.h"
#include "tests/support/test_support.h"
#include "tests/support/x_server.h"
#include "world/animate_entity.h"
#include "world/entity.h"

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string Title = "NbEnding";
// Far longer than an orderly close takes, even under the sanitizers on a loaded machine;
// far shorter than any of these states lasts when nothing ends it.
constexpr auto EndBound = 20s;

std::string U32(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    return bytes;
}

std::string Compress(const std::string& bytes)
{
    std::string out(compressBound(bytes.size()), '\0');
    uLongf length = out.size();
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                  reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 1),
        Z_OK);
    out.resize(length);
    return out;
}

// Level files made by the engine's own writer, with any number of entity records.
class LevelMaker {
public:
    // A level of one entity, written to learn the bytes around the entity section.
    LevelMaker(std::function<void(NbEngine&)> setUp, std::unique_ptr<NbEntity> entity)
        : Entity(entity.get())
    {
        setUp(Game.Engine);
        Entity->IsTile = 0;
        Entity->Id = 1;
        Game.Engine.Entities[1] = std::move(entity);
        wxMemoryOutputStream out;
        EXPECT_TRUE(Game.Engine.SaveLevel(out));
        std::string level(out.GetSize(), '\0');
        out.CopyTo(level.data(), level.size());
        const std::string record = Record(1);
        const size_t at = level.find(record);
        EXPECT_NE(at, std::string::npos);
        EXPECT_GE(at, 4u);
        Before = level.substr(0, at - 4);
        After = level.substr(at + record.size());
    }

    // The record of the entity under another id.
    std::string Record(int32_t id)
    {
        Entity->Id = id;
        wxMemoryOutputStream out;
        NbStreamWriter writer(out);
        writer.WriteByte(static_cast<uint8_t>(Entity->Kind));
        Entity->SaveToStream(writer);
        writer.Flush();
        std::string bytes(out.GetSize(), '\0');
        out.CopyTo(bytes.data(), bytes.size());
        return bytes;
    }

    // The inflated level with `count` entities of ids 1 to count.
    std::string Level(int32_t count)
    {
        std::string level = Before + U32(static_cast<uint32_t>(count));
        for (int32_t id = 1; id <= count; ++id)
            level += Record(id);
        return level + After;
    }

    std::string Before;
    std::string After;

private:
    NbGame Game;
    NbEntity* Entity;
};

std::unique_ptr<NbEntity> PlainEntity()
{
    auto entity = NbNewEntityOfKind(NbEntityKindEntity);
    entity->Kind = NbEntityKindEntity;
    return entity;
}

std::function<void(NbEngine&)> WithLevelScript(const std::string& name)
{
    return [name](NbEngine& engine) { engine.LevelScriptName = name; };
}

enum class Ask { Signal, CloseWindow };

struct EndingCase {
    const char* Name;
    // Writes the game's files into the folder, the start level "start.level" among them.
    std::function<void(const NbTempDir&)> Make;
    // How the test knows the state is reached: this text on standard error, or a message
    // box; the main window alone when neither is asked for.
    std::string Reached;
    bool Box;
    Ask How;
    // What standard error holds once the program has ended.
    std::vector<std::string> Said;
};

void PrintTo(const EndingCase& c, std::ostream* out)
{
    *out << c.Name;
}

void WriteLevel(const NbTempDir& data, const std::string& name, const std::string& inflated)
{
    data.Write("levels/" + name, Compress(inflated));
}

void WriteScriptLevel(const NbTempDir& data, const std::string& script)
{
    LevelMaker maker(WithLevelScript(script), PlainEntity());
    WriteLevel(data, "start.level", maker.Level(0));
}

void WriteDot(const NbTempDir& data)
{
    const std::vector<uint8_t> white(8 * 8 * 3, 255);
    EXPECT_TRUE(WriteTga((data / "dot.tga").string(), 8, 8, white.data(), false));
}

std::string BigLevel()
{
    auto entity = PlainEntity();
    entity->ScriptFileName = "entity.amx";
    LevelMaker maker(WithLevelScript("big_level.amx"), std::move(entity));
    return maker.Level(50001);
}

// The entity count claims 2^31 - 1 and a gigabyte of records follows.
void WriteClaimingLevel(const NbTempDir& data)
{
    LevelMaker maker([](NbEngine&) {}, PlainEntity());
    const std::string record = maker.Record(5);
    std::string chunk;
    while (chunk.size() < (1u << 20))
        chunk += record;
    data.Write("levels/start.level",
        NbCompressRepeating(
            maker.Before + U32(0x7FFFFFFF), chunk, (size_t(1) << 30) / chunk.size()));
}

const EndingCase Cases[] = {
    { "EndlessMainSignalled",
        [](const NbTempDir& data) { WriteScriptLevel(data, "endless_main.amx"); },
        "reached-endless-main.amx", false, Ask::Signal,
        { "Fatal Script Error: Termination request at endless_main.amx :: main\n" } },
    { "EndlessMainWindowClosed",
        [](const NbTempDir& data) { WriteScriptLevel(data, "endless_main.amx"); },
        "reached-endless-main.amx", false, Ask::CloseWindow,
        { "Fatal Script Error: Termination request at endless_main.amx :: main\n" } },
    { "EndlessHandlerSignalled",
        [](const NbTempDir& data) { WriteScriptLevel(data, "endless_handler.amx"); },
        "reached-endless-handler.amx", false, Ask::Signal,
        { "Fatal Script Error: Termination request at endless_handler.amx :: 0\n" } },
    { "EndlessHandlerWindowClosed",
        [](const NbTempDir& data) { WriteScriptLevel(data, "endless_handler.amx"); },
        "reached-endless-handler.amx", false, Ask::CloseWindow,
        { "Fatal Script Error: Termination request at endless_handler.amx :: 0\n" } },
    { "ManyScriptedEntitiesAtStartSignalled",
        [](const NbTempDir& data) { WriteLevel(data, "start.level", BigLevel()); },
        "reached-big-level.amx", false, Ask::Signal, {} },
    { "ManyScriptedEntitiesAtStartWindowClosed",
        [](const NbTempDir& data) { WriteLevel(data, "start.level", BigLevel()); },
        "reached-big-level.amx", false, Ask::CloseWindow, {} },
    { "ManyScriptedEntitiesInPlaySignalled",
        [](const NbTempDir& data) {
            WriteScriptLevel(data, "go_big.amx");
            WriteLevel(data, "big.level", BigLevel());
        },
        "reached-big-level.amx", false, Ask::Signal, {} },
    { "LevelClaimingTwoBillionEntitiesSignalled", WriteClaimingLevel, "", false, Ask::Signal, {} },
    { "PackedLevelOfFourGigabytesSignalled",
        [](const NbTempDir& data) {
            data.Write(Title + ".dat", NbFourGigabytePack({ "levels/start.level" }));
        },
        "", false, Ask::Signal, {} },
    { "PackedAnimationLibraryOfFourGigabytesSignalled",
        [](const NbTempDir& data) {
            auto entity = NbNewEntityOfKind(NbEntityKindAnimate);
            entity->Kind = NbEntityKindAnimate;
            static_cast<NbAnimateEntity&>(*entity).LibraryFileName = "anim/bomb.ani";
            LevelMaker maker([](NbEngine&) {}, std::move(entity));
            WriteLevel(data, "start.level", maker.Level(1));
            data.Write(Title + ".dat", NbFourGigabytePack({ "anim/bomb.ani" }));
        },
        "", false, Ask::Signal, {} },
    { "PackedFontOfFourGigabytesWindowClosed",
        [](const NbTempDir& data) {
            auto entity = PlainEntity();
            entity->PosType = 2;
            entity->TextureFileName = "fonts/bomb.tga";
            LevelMaker maker([](NbEngine&) {}, std::move(entity));
            WriteLevel(data, "start.level", maker.Level(1));
            data.Write(Title + ".dat", NbFourGigabytePack({ "fonts/bomb.tga" }));
        },
        "", false, Ask::CloseWindow, {} },
    { "DrawingAHundredThousandLinesAFrameSignalled",
        [](const NbTempDir& data) {
            WriteDot(data);
            WriteScriptLevel(data, "drawing.amx");
        },
        "reached-drawing.amx", false, Ask::Signal, {} },
    { "DrawingAHundredThousandLinesAFrameWindowClosed",
        [](const NbTempDir& data) {
            WriteDot(data);
            WriteScriptLevel(data, "drawing.amx");
        },
        "reached-drawing.amx", false, Ask::CloseWindow, {} },
    { "WalkWithinAWalkWithoutEndSignalled",
        [](const NbTempDir& data) {
            WriteDot(data);
            WriteScriptLevel(data, "iterating.amx");
        },
        "reached-iterating.amx", false, Ask::Signal, {} },
    { "ScriptFaultBoxSignalled",
        [](const NbTempDir& data) { WriteScriptLevel(data, "faulting.amx"); }, "", true,
        Ask::Signal, { "Fatal Script Error: Divide by zero at faulting.amx :: main\n" } },
    { "ScriptFaultBoxWindowClosed",
        [](const NbTempDir& data) { WriteScriptLevel(data, "faulting.amx"); }, "", true,
        Ask::CloseWindow, { "Fatal Script Error: Divide by zero at faulting.amx :: main\n" } },
    { "LevelVersionBoxSignalled",
        [](const NbTempDir& data) {
            LevelMaker maker([](NbEngine&) {}, PlainEntity());
            std::string level = maker.Level(0);
            level.replace(0, 4, U32(11));
            WriteLevel(data, "start.level", level);
        },
        "", true, Ask::Signal, { "Bad Levelfile version (11) !\n" } },
    { "IterationNativeBoxSignalled",
        [](const NbTempDir& data) { WriteScriptLevel(data, "missing_callback.amx"); }, "", true,
        Ask::Signal, { "IterateEntityPropertyEntity: NoSuchCallback function not found.\n" } },
};

ino_t InodeOf(const fs::path& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class EndingProgram : public ::testing::TestWithParam<EndingCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Session.Ok()) << "Xvfb did not start";
        ASSERT_TRUE(NbAddScreenModes(Session.Display(), 800, 600, { 60, 75 }));
        Desktop = NbCurrentScreenMode(Session.Display());

        Data.Write("GameEngine.cnf", "AppTitle=" + Title + "\nSizeX=800\nSizeY=600\n");
        for (const auto& script : fs::directory_iterator(NB_ENDING_SCRIPT_DIR))
            fs::copy_file(script.path(), Data / script.path().filename().string());
        NbScopedWorkingDirectory inData(Data.Path());
        GetParam().Make(Data);
        NbGame game;
        ASSERT_TRUE(NbWriteStartSettings(game, "start.level"));
        SettingsWritten = NbTempDir::Read(Data / "Game.cnf");
    }

    NbTestAppCore Core;
    NbProgramOnX Session;
    NbTempDir Data;
    NbScreenMode Desktop;
    std::string SettingsWritten;
};

TEST_P(EndingProgram, EndsTheOrderlyWayWhenAsked)
{
    const EndingCase& c = GetParam();
    const ino_t settingsBefore = InodeOf(Data / "Game.cnf");
    auto program = Session.Start(NB_BINARY_DIR "/shell/nbengine", Data.Path());
    const unsigned long window = Session.WaitForWindow("^" + Title + "$");
    ASSERT_NE(window, 0u) << program->Stderr();
    EXPECT_EQ(NbCurrentScreenMode(Session.Display()), (NbScreenMode { 800, 600, 75 }));
    if (!c.Reached.empty()) {
        ASSERT_TRUE(NbWaitUntil(
            [&] { return program->Stderr().find(c.Reached) != std::string::npos; }, 60s))
            << program->Stderr();
    }
    if (c.Box) {
        // Any other window the program shows now is the box, whatever it is called.
        ASSERT_TRUE(NbWaitUntil(
            [&] {
                for (unsigned long shown : NbSearchWindows(Session.Display(),
                         { "--onlyvisible", "--pid", std::to_string(program->Id()) }))
                    if (shown != window)
                        return true;
                return false;
            },
            60s))
            << program->Stderr();
    }
    ASSERT_TRUE(program->Running()) << program->Stderr();

    if (c.How == Ask::Signal)
        program->SendSignal(SIGTERM);
    else
        ASSERT_TRUE(NbRequestWindowClose(Session.Display(), window));
    ASSERT_TRUE(program->Wait(EndBound)) << "still running\n" << program->Stderr();

    EXPECT_EQ(program->KilledBy, 0) << program->Stderr();
    EXPECT_EQ(program->ExitCode, 0) << program->Stderr();
    for (const std::string& said : c.Said)
        EXPECT_NE(program->Stderr().find(said), std::string::npos) << program->Stderr();
    // Nothing these games name is missing or damaged (but the scripts the test scripts name
    // to say how far they came): a read that the request cut short (a packed file of
    // gigabytes still inflating) is named nowhere.
    std::istringstream lines(program->Stderr());
    for (std::string line; std::getline(lines, line);) {
        if (line.find("reached-") != std::string::npos)
            continue;
        EXPECT_EQ(line.find("not found in the data pack"), std::string::npos) << line;
        EXPECT_EQ(line.find("damaged or cannot be read"), std::string::npos) << line;
    }
    EXPECT_NE(InodeOf(Data / "Game.cnf"), settingsBefore) << "written anew at the exit";
    EXPECT_EQ(NbTempDir::Read(Data / "Game.cnf"), SettingsWritten);
    EXPECT_TRUE(NbWaitUntil([&] { return NbCurrentScreenMode(Session.Display()) == Desktop; }, 5s))
        << "the display mode was not put back";
}

INSTANTIATE_TEST_SUITE_P(States, EndingProgram, ::testing::ValuesIn(Cases),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return info.param.Name; });

} // namespace
