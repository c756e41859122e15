// Main of the display tests: starts the toolkit's GUI (an X server must be there, e.g.
// Xvfb) and runs the tests inside it. Listing tests needs no display.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "tests/support/test_support.h"

namespace {
class NbGuiTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

bool OnlyListing(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

// Xvfb now and then resets a new client's connection when many start at once. The toolkit
// cannot be started twice in one process, so a failed start runs the test again from the
// top, a few times, before it counts as a failure.
[[noreturn]] void RetryOrFail(const std::vector<std::string>& originalArgs)
{
    const char* previous = std::getenv("NB_GUI_START_ATTEMPT");
    int attempt = previous ? std::atoi(previous) : 0;
    if (attempt < 5) {
        std::string next = std::to_string(attempt + 1);
        setenv("NB_GUI_START_ATTEMPT", next.c_str(), 1);
        usleep(200000 * (attempt + 1));
        std::vector<char*> args;
        for (const std::string& arg : originalArgs)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv("/proc/self/exe", args.data());
    }
    fprintf(stderr, "the toolkit did not start: is DISPLAY set (run under xvfb-run)?\n");
    std::exit(2);
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> originalArgs(argv, argv + argc);
    ::testing::InitGoogleTest(&argc, argv);
    if (OnlyListing(argc, argv))
        return RUN_ALL_TESTS();

    std::setlocale(LC_ALL, "C");
    wxApp::SetInstance(new NbGuiTestApp);
    if (!wxEntryStart(argc, argv))
        RetryOrFail(originalArgs);
    std::setlocale(LC_ALL, "C"); // GTK sets the locale from the environment
    NbInstallAssertHandlerForTests();
    NbForgetTerminationBetweenTests();
    wxTheApp->CallOnInit();
    int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
