/*
 * Checks the name functions that data lookup relies on. Two normalisers lower ASCII letters and
 * turn backslashes into slashes: one folds doubled slashes once per pair, the other keeps them. A
 * confinement check refuses names that climb out of the data or are absolute, and ASCII-only case
 * folding leaves bytes above 127 alone.
 */
#include <gtest/gtest.h>

#include "core/data_names.h"

TEST(DataNames, NormalisationFoldsSlashesOncePerPairAndLowersAscii)
{
    // Folding replaces each pair of slashes with one in a single pass. Three slashes therefore
    // become two, and four become two as well, not one.
    struct Case {
        const char* Given;
        const char* Expected;
    } cases[] = {
        { "Levels\\Start.LEVEL", "levels/start.level" },
        { "a//b", "a/b" },
        { "a///b", "a//b" },
        { "a////b", "a//b" },
        { "a\\\\b", "a/b" },
        { "\xC4Hello", "\xC4hello" }, // bytes above 127 are kept as they are
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormaliseDataName(c.Given), c.Expected) << c.Given;
}

TEST(DataNames, PackNamesFoldCaseAndBackslashesButKeepDoubledSlashes)
{
    // Only case and backslashes fold here, so two backslashes become a doubled slash that stays.
    struct Case {
        const char* Given;
        const char* Expected;
    } cases[] = {
        { "Sounds\\Hit.WAV", "sounds/hit.wav" },
        { "sounds//hit.wav", "sounds//hit.wav" },
        { "Anim\\\\Walk.ani", "anim//walk.ani" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalisePackName(c.Given), c.Expected) << c.Given;
}

TEST(DataNames, ConfinementRefusesNamesThatLeaveTheData)
{
    // An empty name and a bare ".." are refused like escapes. A ".." that only undoes a folder
    // inside stays confined.
    struct Case {
        const char* Name;
        bool Confined;
    } cases[] = {
        { "anim/walk.ani", true },
        { "./a.tga", true },
        { "a/../b.tga", true },
        { "../secret", false },
        { "a/../../b", false },
        { "/etc/passwd", false },
        { "c:/windows/x", false },
        { "", false },
        { "..", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsConfinedDataName(c.Name), c.Confined) << c.Name;
}

TEST(DataNames, CaseFoldingIgnoresBytesOutsideAsciiLetters)
{
    EXPECT_TRUE(AsciiEqualsIgnoreCase("Walk.ANI", "walk.ani"));
    EXPECT_FALSE(AsciiEqualsIgnoreCase("\xC4", "\xE4")); // no Latin-1 folding
    // Only A to Z change. The brackets and @ next to them in ASCII stay as they are.
    EXPECT_EQ(AsciiLower("[Z]@"), "[z]@");
}
