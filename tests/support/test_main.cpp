// Main of the headless tests: the toolkit's base services without a display.
#include <clocale>

#include <gtest/gtest.h>
#include <wx/init.h>

#include "tests/support/test_support.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::setlocale(LC_ALL, "C");
    wxInitializer toolkit;
    if (!toolkit.IsOk())
        return 2;
    NbInstallAssertHandlerForTests();
    NbForgetTerminationBetweenTests();
    return RUN_ALL_TESTS();
}
