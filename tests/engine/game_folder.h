// The files a game folder needs for the real program to start play at a level of the test's
// own, written by the engine's own writers in the working folder: the level under levels/
// and "Game.cnf" naming it.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/game.h"

// "Game.cnf" with fresh game settings, naming the level play starts at.
inline testing::AssertionResult NbWriteStartSettings(NbGame& game, const std::string& startLevel)
{
    game.ResetGameSettings();
    game.SetStartLevelName(startLevel);
    if (!game.SaveSettings("Game.cnf"))
        return testing::AssertionFailure() << "Game.cnf was not written";
    return testing::AssertionSuccess();
}

// The level `game` holds as levels/NAME, and the settings that start play at it.
inline testing::AssertionResult NbWriteStartLevel(NbGame& game, const std::string& levelName)
{
    std::filesystem::create_directories("levels");
    if (!game.Engine.WriteLevelFile("levels/" + levelName, false))
        return testing::AssertionFailure() << "levels/" << levelName << " was not written";
    return NbWriteStartSettings(game, levelName);
}
