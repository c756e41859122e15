// What the native families share: change announcements reach the current game and engine,
// changed flags rise only on a real change, and script floats become integers without
// undefined conversions.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/game.h"
#include "natives/native_support.h"
#include "tests/support/test_support.h"

namespace {

TEST(NativeSupport, FloatsBecomeIntegersTruncatedAndHeldAtTheEndsOfTheRange)
{
    constexpr int32_t Max = std::numeric_limits<int32_t>::max();
    constexpr int32_t Min = std::numeric_limits<int32_t>::min();
    const struct {
        float Value;
        int32_t Expected;
    } cases[] = {
        { 0.0f, 0 },
        { -0.0f, 0 },
        { 2.9f, 2 },
        { -2.9f, -2 },
        { 2147483520.0f, 2147483520 }, // the largest float below 2^31
        { 2147483648.0f, Max },
        { -2147483648.0f, Min },
        { -2147483904.0f, Min },
        { 1e30f, Max },
        { -1e30f, Min },
        { std::numeric_limits<float>::infinity(), Max },
        { -std::numeric_limits<float>::infinity(), Min },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
        { -std::numeric_limits<float>::quiet_NaN(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NbSaturatingInt(c.Value), c.Expected) << c.Value;
}

TEST(NativeSupport, TheChangedFlagRisesOnlyWhenTheValueDiffers)
{
    NbEntity entity;
    entity.Changed = 0;
    NbStoreChange(entity, entity.ScaleX, 1.0f);
    EXPECT_EQ(entity.Changed, 0);
    NbStoreChange(entity, entity.ScaleX, 2.0f);
    EXPECT_EQ(entity.ScaleX, 2.0f);
    EXPECT_EQ(entity.Changed, 1);
    // NaN never equals what is stored: storing it is always a change.
    entity.Changed = 0;
    NbStoreChange(entity, entity.Rotate, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(entity.Changed, 1);
}

TEST(NativeSupport, AnnouncementsReachTheCurrentGameAndEngineAndNothingWithoutThem)
{
    NbRaiseRedraw();
    NbRaiseModified();
    NbTestAppCore core;
    NbGame game;
    game.Redraw = 0;
    game.Engine.Modified = 0;
    NbRaiseRedraw();
    EXPECT_EQ(game.Redraw, 1);
    EXPECT_EQ(game.Engine.Modified, 0);
    NbRaiseModified();
    EXPECT_EQ(game.Engine.Modified, 1);
}

} // namespace
