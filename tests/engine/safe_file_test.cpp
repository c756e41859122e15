// Replacing files through checked temporaries: what interrupted saves leave behind, and
// that the next save clears it without touching anything else.
#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "engine/safe_file.h"
#include "tests/support/child_process.h"
#include "tests/support/failing_rename.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A save in a child process that the kernel kills part way through writing (the file size
// limit is exceeded with SIGXFSZ at its default action): a real kill, not a failure path.
void SaveKilledPartWay(const std::string& path)
{
    const NbForkedEnd end = NbRunForked([&] {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit { 16, 16 };
        setrlimit(RLIMIT_FSIZE, &limit);
        NbReplaceFile(path, std::string(4096, 'n'));
        return 0;
    });
    ASSERT_NE(end.KilledBy, 0) << "the save was not killed (exit code " << end.ExitCode << ")";
    EXPECT_EQ(end.KilledBy, SIGXFSZ);
}

} // namespace

TEST(SafeFile, TheNextSaveClearsTheTemporariesOfKilledSavesAndNothingElse)
{
    NbTempDir dir;
    NbScopedWorkingDirectory inDir(dir.Path());
    dir.Write("Game.cnf", "old");
    // Files that are not ours to remove: other names, and a temporary of a process that
    // still runs (pid 1 always does), which may be a save in progress.
    const std::set<std::string> others = { "Game.cnf", "Game.cnf.backup", "Game.cnf.nbsave-notes",
        "Game.cnf.nbsave-1-abcdef", "Other.cnf" };
    for (const std::string& name : others) {
        if (name != "Game.cnf")
            dir.Write(name, "someone's");
    }
    fs::create_directory(dir / "Game.cnf.nbsave-99999999-folder");

    for (int kill = 0; kill < 3; ++kill)
        SaveKilledPartWay("Game.cnf");
    EXPECT_EQ(NbTempDir::Read(dir / "Game.cnf"), "old") << "a killed save keeps the old file";
    ASSERT_GT(Names(dir.Path()).size(), others.size() + 1) << "the kills left temporaries";

    ASSERT_TRUE(NbReplaceFile("Game.cnf", "new"));
    EXPECT_EQ(NbTempDir::Read(dir / "Game.cnf"), "new");
    std::set<std::string> expected = others;
    expected.insert("Game.cnf.nbsave-99999999-folder");
    EXPECT_EQ(Names(dir.Path()), expected);
    for (const std::string& name : others) {
        if (name != "Game.cnf") {
            EXPECT_EQ(NbTempDir::Read(dir / name), "someone's") << name;
        }
    }
}

TEST(SafeFile, ABackupKeepsTheOldBytesAndTheNewFileTakesTheName)
{
    NbTempDir dir;
    NbScopedWorkingDirectory inDir(dir.Path());
    struct Case {
        const char* Name;
        bool OldFile;
        bool OldBackup;
    } cases[] = {
        { "old file and old backup", true, true },
        { "old file only", true, false },
        { "nothing yet", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(dir / "a.level");
        fs::remove(dir / "a.bak");
        if (c.OldFile)
            dir.Write("a.level", "old");
        if (c.OldBackup)
            dir.Write("a.bak", "older");
        ASSERT_TRUE(NbReplaceFile("a.level", "new", "a.bak"));
        EXPECT_EQ(NbTempDir::Read(dir / "a.level"), "new");
        if (c.OldFile) {
            EXPECT_EQ(NbTempDir::Read(dir / "a.bak"), "old");
        } else {
            EXPECT_EQ(fs::exists(dir / "a.bak"), c.OldBackup);
        }
        EXPECT_EQ(Names(dir.Path()).size(), c.OldFile || c.OldBackup ? 2u : 1u);
    }
}

TEST(SafeFile, ASaveThatDiesBeforeItsBackupTakesTheNameLeavesTheOldBackup)
{
    NbTempDir dir;
    NbScopedWorkingDirectory inDir(dir.Path());
    dir.Write("a.level", "old");
    dir.Write("a.bak", "older");
    {
        // The new backup never reaches its name: all a kill there can leave.
        NbFailingRename failing(dir / "a.bak");
        EXPECT_FALSE(NbReplaceFile("a.level", "new", "a.bak"));
    }
    EXPECT_EQ(NbTempDir::Read(dir / "a.bak"), "older") << "a backup at every instant";
    EXPECT_EQ(NbTempDir::Read(dir / "a.level"), "old");
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string> { "a.level", "a.bak" }));

    // The backup's temporary of a save that was killed goes with the next save.
    dir.Write("a.bak.nbsave-99999999-abcdef", "old");
    ASSERT_TRUE(NbReplaceFile("a.level", "new", "a.bak"));
    EXPECT_EQ(NbTempDir::Read(dir / "a.bak"), "old");
    EXPECT_EQ(NbTempDir::Read(dir / "a.level"), "new");
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string> { "a.level", "a.bak" }));
}
