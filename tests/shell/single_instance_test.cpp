// A second claim of the application name, while another process holds it, is refused
// with the log text.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <wx/log.h>
#include <wx/snglinst.h>

#include "shell/single_instance.h"
#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

namespace {
class RecordedLog : public wxLog {
public:
    RecordedLog()
        : Previous(wxLog::SetActiveTarget(this))
    {
    }
    ~RecordedLog() override { wxLog::SetActiveTarget(Previous); }
    std::vector<std::pair<wxLogLevel, std::string>> Lines;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override
    {
        Lines.emplace_back(level, text.ToStdString());
    }

private:
    wxLog* Previous;
};

// Another process that holds the claim until it is told to let go.
class OtherInstance {
public:
    OtherInstance(const wxString& name, const std::string& directory)
    {
        if (pipe(Ready) != 0 || pipe(Release) != 0)
            return;
        Pid = fork();
        if (Pid == 0) {
            close(Ready[0]);
            close(Release[1]);
            auto claim = NbClaimSingleInstance(name, directory);
            char answer = claim ? 'y' : 'n';
            ssize_t ignored = write(Ready[1], &answer, 1);
            ignored = read(Release[0], &answer, 1);
            (void)ignored;
            _exit(0);
        }
        close(Ready[1]);
        close(Release[0]);
        char answer = 0;
        Claimed = read(Ready[0], &answer, 1) == 1 && answer == 'y';
        close(Ready[0]);
    }
    void LetGo()
    {
        if (Pid <= 0)
            return;
        close(Release[1]);
        int status = 0;
        waitpid(Pid, &status, 0);
        Pid = -1;
    }
    ~OtherInstance() { LetGo(); }
    bool Claimed = false;

private:
    int Ready[2] = { -1, -1 };
    int Release[2] = { -1, -1 };
    pid_t Pid = -1;
};

TEST(SingleInstance, ASecondInstanceIsRefusedWithTheLogTextAndTheNameIsFreeAgainAfterwards)
{
    NbTempDir home;
    OtherInstance other("nbtest", home.Path().string());
    ASSERT_TRUE(other.Claimed);
    {
        RecordedLog log;
        EXPECT_EQ(NbClaimSingleInstance("nbtest", home.Path().string()), nullptr);
        ASSERT_EQ(log.Lines.size(), 1u);
        EXPECT_EQ(log.Lines[0].first, wxLOG_Error);
        EXPECT_EQ(log.Lines[0].second, "Another program instance is already running, aborting.");

        // Another name is another program.
        EXPECT_NE(NbClaimSingleInstance("nbother", home.Path().string()), nullptr);
        EXPECT_EQ(log.Lines.size(), 1u);
    }
    other.LetGo();
    RecordedLog log;
    EXPECT_NE(NbClaimSingleInstance("nbtest", home.Path().string()), nullptr);
    EXPECT_TRUE(log.Lines.empty());
}

TEST(SingleInstance, AProgramThatDiedWithoutCleaningUpDoesNotBlockTheName)
{
    NbTempDir home;
    const NbForkedEnd end = NbRunForked([&]() -> int {
        auto claim = NbClaimSingleInstance("nbtest", home.Path().string());
        _exit(claim ? 0 : 1); // no destructor: the lock file stays behind
    });
    ASSERT_EQ(end.ExitCode, 0);
    RecordedLog log;
    EXPECT_NE(NbClaimSingleInstance("nbtest", home.Path().string()), nullptr);
}
} // namespace
