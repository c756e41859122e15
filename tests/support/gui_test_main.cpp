// Main of the display tests: starts the toolkit's GUI (an X server must be there, e.g.
// Xvfb) and runs the tests inside it. Listing tests needs no display.
#include <clocale>
#include <cstring>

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
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (OnlyListing(argc, argv))
        return RUN_ALL_TESTS();

    std::setlocale(LC_ALL, "C");
    wxApp::SetInstance(new NbGuiTestApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "the toolkit did not start: is DISPLAY set (run under xvfb-run)?\n");
        return 2;
    }
    std::setlocale(LC_ALL, "C"); // GTK sets the locale from the environment
    NbInstallAssertHandlerForTests();
    wxTheApp->CallOnInit();
    int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
