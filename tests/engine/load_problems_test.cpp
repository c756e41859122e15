// What a game names and the engine cannot load, where play goes on without it: each file is
// named once on standard error (here, the test core's record of those lines), with what it
// is and why, and no message box is shown.
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"
#include "world/anim_library.h"
#include "world/animate_entity.h"

using LoadProblems = EngineTest;

TEST_F(LoadProblems, EachFileIsNamedOnceWithWhatItIsAndWhy)
{
    Dir.Write("gfx/bad.tga", "not an image");
    Dir.Write("anim/cut.ani", "2\n");
    struct Case {
        const char* Name;
        std::function<void()> Load;
        std::vector<std::string> Expected; // parts of the one line
    };
    const Case cases[] = {
        { "a missing start level",
            [&] {
                Game.SetStartLevelName("castle.level");
                Game.LoadStartLevel();
            },
            { "level", "levels/castle.level", "not found" } },
        { "no start level named",
            [&] {
                Game.SetStartLevelName("");
                Game.LoadStartLevel();
            },
            { "start level", "Game.cnf", "names no start level" } },
        { "a missing image", [&] { Engine.GetOrLoadImage("gfx/none.tga", nullptr, false, false); },
            { "image", "gfx/none.tga", "not found" } },
        { "an image that is no TGA",
            [&] { Engine.GetOrLoadImage("gfx/bad.tga", nullptr, true, false); },
            { "image", "gfx/bad.tga", "not a TGA image" } },
        { "a missing animation library",
            [&] {
                NbAnimateEntity entity;
                entity.SetAnimLibrary("anim/none.ani", false);
            },
            { "animation library", "anim/none.ani", "not found" } },
        { "a damaged animation library",
            [&] {
                NbAnimateEntity entity;
                entity.SetAnimLibrary("anim/cut.ani", false);
                GetAnimLibraryCache().Clear();
            },
            { "animation library", "anim/cut.ani", "Ani file error" } },
        { "a missing language", [&] { Game.Localisation.LoadLanguage("Klingon"); },
            { "language Klingon", "klingon/language.dat", "not found" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Core.Diagnostics.clear();
        Core.Messages.clear();
        c.Load();
        c.Load();
        ASSERT_EQ(Core.Diagnostics.size(), 1u) << ::testing::PrintToString(Core.Diagnostics);
        const std::string& line = Core.Diagnostics[0];
        EXPECT_EQ(line.rfind("nbengine: ", 0), 0u) << line;
        for (const std::string& part : c.Expected)
            EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
        EXPECT_TRUE(Core.Messages.empty()) << ::testing::PrintToString(Core.Messages.size());
    }
}
