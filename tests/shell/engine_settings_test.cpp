// "GameEngine.cnf" in a folder of its own -> the settings fields, the working directory
// and the data pack's name; the file itself is never changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include <wx/fileconf.h>

#include "shell/engine_settings.h"
#include "tests/support/test_support.h"

namespace {
namespace fs = std::filesystem;

struct Settings {
    float Version = 1.0f;
    int32_t StartX = 0, StartY = 0, SizeX = 800, SizeY = 600, FullScreen = 0;
    int AssertToFile = 0, CacheAnims = 0, FinalVersion = 0, RenderMask = 0, TraceScriptDebug = 0;
    std::string Title = "nbengine";
    std::string PackFileName;
    // Empty means the working directory stays the temporary folder itself, because the check below
    // takes the canonical form of the folder's path joined with this value.
    std::string WorkingDirectory; // relative to the folder the file is in
};

// One scenario: the settings text or its absence, the extra files to lay out, the fields expected
// afterwards, and an optional hook run on the app before loading (nullptr means none).
struct SettingsCase {
    const char* Name;
    std::optional<std::string> File; // none: there is no "GameEngine.cnf"
    // Each name is written with the content "x" before the settings file; the case "a folder is no
    // pack" relies on a name with a slash making its first part a folder.
    std::vector<std::string> OtherFiles;
    Settings Expected;
    std::function<void(NbAppCore&)> Before = nullptr;
};

// Starts from the defaults and applies only the case's differences, so each case lists just the
// fields it changes.
Settings With(std::function<void(Settings&)> change)
{
    Settings settings;
    change(settings);
    return settings;
}

TEST(EngineSettingsFile, EachContentGivesItsFieldsDirectoryAndPackAndTheFileStaysAsItWas)
{
    // Text of good settings, made too long to be a settings file by a long comment.
    const std::string LargeFile
        = "AppTitle=Demo\nSizeX=1024\n# " + std::string(64 * 1024, 'x') + "\n";
    // Set before the cases so that "$NB_SETTINGS_TEST_TITLE" expands to "FromEnvironment"; the
    // third argument replaces any value already there.
    setenv("NB_SETTINGS_TEST_TITLE", "FromEnvironment", 1);
    const SettingsCase cases[] = {
        { "no file: the start-up defaults", std::nullopt, {}, Settings {} },
        { "no file, a pack named after the program", std::nullopt, { "nbengine.dat" },
            With([](Settings& s) { s.PackFileName = "nbengine.dat"; }) },
        { "every key",
            "AssertToFile=1\nAppVersion=1.25\nStartX=10\nStartY=-20\nSizeX=1024\nSizeY="
            "768\nCacheAnims=1\n"
            "FullScreen=2\nAppTitle=Demo\nFinalVersion=1\nRenderMask=1\nEnableTraceScriptDebug=1\n",
            {}, With([](Settings& s) {
                // The chained assignment sets all five flags to 1.
                s.AssertToFile = s.CacheAnims = s.FinalVersion = s.RenderMask = s.TraceScriptDebug
                    = 1;
                // 1.25 is exact in binary floating point, so the EXPECT_EQ on the float below
                // compares exactly.
                s.Version = 1.25f;
                s.StartX = 10;
                // A negative start position is taken as written, unlike a size below 1.
                s.StartY = -20;
                s.SizeX = 1024;
                s.SizeY = 768;
                s.FullScreen = 2;
                s.Title = "Demo";
            }) },
        { "only the size", "SizeX=1024\nSizeY=768\n", {}, With([](Settings& s) {
             s.SizeX = 1024;
             s.SizeY = 768;
         }) },
        { "a title with its pack beside the file", "AppTitle=Demo\n", { "Demo.dat" },
            With([](Settings& s) {
                s.Title = "Demo";
                // The pack's name is the title plus ".dat": AppTitle=Demo gives "Demo.dat", found
                // beside the file.
                s.PackFileName = "Demo.dat";
            }) },
        { "the pack is looked for in AppDir, after the change", "AppTitle=Demo\nAppDir=data\n",
            { "data/Demo.dat" }, With([](Settings& s) {
                s.Title = "Demo";
                s.PackFileName = "Demo.dat";
                // The pack is found only inside AppDir, because the directory has changed by then.
                s.WorkingDirectory = "data";
            }) },
        { "a pack beside the file is not seen from AppDir", "AppTitle=Demo\nAppDir=data\n",
            { "Demo.dat", "data/x" }, With([](Settings& s) {
                s.Title = "Demo";
                // "data/x" only makes the folder exist; Demo.dat lies beside the file, not in
                // data, so no pack name is set.
                s.WorkingDirectory = "data";
            }) },
        { "an AppDir that does not exist changes nothing", "AppTitle=Demo\nAppDir=missing\n",
            { "Demo.dat" }, With([](Settings& s) {
                // The working directory stays where it was, so Demo.dat beside the file is still
                // found.
                s.Title = "Demo";
                s.PackFileName = "Demo.dat";
            }) },
        { "a folder is no pack", "AppTitle=Demo\n", { "Demo.dat/inside" },
            With([](Settings& s) { s.Title = "Demo"; }) },
        { "no pack in editor mode", "AppTitle=Demo\n", { "Demo.dat" },
            With([](Settings& s) { s.Title = "Demo"; }),
            [](NbAppCore& app) { app.EditorMode = 1; } },
        { "keys in a group are not seen", "[Window]\nSizeX=1024\nAppTitle=Grouped\n", {},
            Settings {} },
        // The file format drops the spaces after "=", keeps those at the end of a text.
        { "Windows line ends and spaces around values",
            "SizeX = 1024 \r\nAppTitle= Demo \r\nRenderMask=1\r\n", {}, With([](Settings& s) {
                s.SizeX = 1024;
                // The space after "=" is dropped and the trailing one kept: " Demo " becomes "Demo
                // ".
                s.Title = "Demo ";
                s.RenderMask = 1;
            }) },
        { "values of the wrong form keep their defaults",
            "SizeX=abc\nStartX=12abc\nAppVersion=1,5\nRenderMask=yes\nSizeY="
            "99999999999\nFullScreen=\n",
            {}, Settings {} },
        { "any number other than 0 is true", "RenderMask=2\nCacheAnims=-1\nAssertToFile=0\n", {},
            With([](Settings& s) {
                // Any value other than 0 reads as 1: RenderMask=2 gives 1, and CacheAnims=-1 gives
                // 1.
                s.RenderMask = 1;
                s.CacheAnims = 1;
            }) },
        { "bytes beyond ASCII come back as they were", "AppTitle=D\xE9mo\x80\n",
            { "D\xE9mo\x80.dat" }, With([](Settings& s) {
                // The bytes of the title and the pack name come back exactly as they were in the
                // file.
                s.Title = "D\xE9mo\x80";
                s.PackFileName = "D\xE9mo\x80.dat";
            }) },
        { "environment variables are expanded", "AppTitle=$NB_SETTINGS_TEST_TITLE\n", {},
            With([](Settings& s) { s.Title = "FromEnvironment"; }) },
        { "sizes outside 1 to 8192 keep the defaults", "SizeX=0\nSizeY=-1\nAppTitle=Demo\n", {},
            With([](Settings& s) { s.Title = "Demo"; }) },
        { "sizes far too large keep the defaults", "SizeX=100000\nSizeY=2147483647\n", {},
            Settings {} },
        { "the edges of the range are taken", "SizeX=1\nSizeY=8192\n", {}, With([](Settings& s) {
             // Both ends of 1 to 8192 are accepted.
             s.SizeX = 1;
             s.SizeY = 8192;
         }) },
        { "just beyond the range", "SizeX=8193\nSizeY=8192\n", {},
            With([](Settings& s) { s.SizeY = 8192; }) },
        { "a file with a control byte is not read at all", "AppTitle=Demo\nSizeX=1024\n\x01\n", {},
            Settings {} },
        { "nor one with a zero byte", std::string("AppTitle=Demo\n\0\n", 16), {}, Settings {} },
        { "nor one larger than 64 KiB", LargeFile, {}, Settings {} },
    };

    // Each case gets a fresh folder. The extra files and the settings file are written first, and
    // then the folder is entered, because NbOpenEngineSettingsFile takes no path.
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.Name);
        NbTempDir dir;
        for (const std::string& other : c.OtherFiles)
            dir.Write(other, "x");
        if (c.File)
            dir.Write("GameEngine.cnf", *c.File);
        NbScopedWorkingDirectory inFolder(dir.Path());

        NbTestAppCore app;
        // Matches the default title in Settings, so the case "no file, a pack named after the
        // program" expects "nbengine.dat".
        app.AppTitle = "nbengine";
        if (c.Before)
            c.Before(app);
        {
            // Scoped so that the configuration object is deleted before the file's bytes are
            // compared below.
            std::unique_ptr<wxFileConfig> config(NbOpenEngineSettingsFile());
            // Loading reports success in every case, including no file, malformed values and a
            // refused file.
            EXPECT_TRUE(NbLoadEngineSettings(app, *config));
            NbLoadTraceScriptDebugSetting(app, *config);
        } // deleting the configuration object is where a write would happen

        const Settings& e = c.Expected;
        EXPECT_EQ(app.AppVersion, e.Version);
        EXPECT_EQ(app.StartX, e.StartX);
        EXPECT_EQ(app.StartY, e.StartY);
        EXPECT_EQ(app.SizeX, e.SizeX);
        EXPECT_EQ(app.SizeY, e.SizeY);
        EXPECT_EQ(app.FullScreen, e.FullScreen);
        EXPECT_EQ(app.AssertToFile, e.AssertToFile);
        EXPECT_EQ(app.CacheAnims, e.CacheAnims);
        EXPECT_EQ(app.FinalVersion, e.FinalVersion);
        EXPECT_EQ(app.RenderMask, e.RenderMask);
        EXPECT_EQ(app.TraceScriptDebug, e.TraceScriptDebug);
        EXPECT_EQ(app.AppTitle, e.Title);
        EXPECT_EQ(app.PackFileName, e.PackFileName);
        // Canonical paths are compared, so symbolic links in the temporary folder's path do not
        // cause a mismatch.
        EXPECT_EQ(fs::current_path(), fs::canonical(dir.Path() / e.WorkingDirectory));
        // No case sets these two switches, so both are 1 after every load.
        EXPECT_EQ(app.EntityMaskSwitch, 1);
        EXPECT_EQ(app.TileMaskSwitch, 1);
        // The file must keep every byte it had, and when there was none, loading must not create
        // it.
        if (c.File)
            EXPECT_EQ(NbTempDir::Read(dir / "GameEngine.cnf"), *c.File);
        else
            EXPECT_FALSE(fs::exists(dir / "GameEngine.cnf"));
    }
}
} // namespace
