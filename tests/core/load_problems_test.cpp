// The lines written to standard error about files the game names and the engine cannot
// load: their form, once per file, and the data pack's own.
#include <string>

#include <gtest/gtest.h>

#include "core/app_core.h"
#include "tests/support/test_support.h"
#include "tools/packer/pack_writer.h"

TEST(LoadProblems, OneLinePerFileOnStandardErrorAndNoMessageBox)
{
    NbAppCore core; // no recorder: the real standard error stream
    int boxes = 0;
    core.SetMessageHandler([&](const wxString&, const wxString&, long) {
        ++boxes;
        return wxOK;
    });
    testing::internal::CaptureStderr();
    core.ReportLoadProblem("level", "levels/a.level", "not found");
    core.ReportLoadProblem("level", "levels/a.level", "not found");
    core.ReportLoadProblem("image", "gfx/b.tga", "not a TGA image");
    core.ReportLoadProblem("animation library", "levels/a.level", "another reason");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "nbengine: level levels/a.level: not found\n"
        "nbengine: image gfx/b.tga: not a TGA image\n");
    EXPECT_EQ(boxes, 0);
}

TEST(LoadProblems, APackWhoseIndexListsNoFilesIsNamed)
{
    NbTestAppCore core;
    NbTempDir dir;
    NbScopedWorkingDirectory inDir(dir.Path());
    dir.Write("Game.dat", BuildDataPack({}));
    dir.Write("Full.dat", BuildDataPack({ { "levels/start.level", "x" } }));

    core.PackFileName = "Full.dat";
    EXPECT_TRUE(core.ReadPackIndex());
    EXPECT_TRUE(core.Diagnostics.empty());

    core.PackFileName = "Game.dat";
    core.ReadPackIndex();
    ASSERT_EQ(core.Diagnostics.size(), 1u);
    EXPECT_NE(core.Diagnostics[0].find("data pack Game.dat"), std::string::npos)
        << core.Diagnostics[0];
    EXPECT_NE(core.Diagnostics[0].find("lists no files"), std::string::npos);
    EXPECT_TRUE(core.Messages.empty());
}
