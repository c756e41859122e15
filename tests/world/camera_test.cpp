/*
 * Checks how NbCamera follows an NbEntity: while following, the reported position is the entity's
 * current X and Y plus OffsetX and OffsetY, with the entity's own Z. The tests pin down what each
 * way of changing the camera does to the stored position and offsets: detaching, PlaceAt, Follow,
 * the Move and SetPos calls, and switching to another entity. Moves made while following are
 * refused only when the context's Running flag is set.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "world/animate_entity.h"
#include "world/camera.h"
#include "world/world_context.h"

namespace {

struct CameraFixture : ::testing::Test {
    NbBasicWorldContext Context;
    NbEntity Target;
    NbCamera View;

    // Target sits at (100, 50, 7) in every test, and View is never placed here, so it starts free
    // and reads as the origin.
    CameraFixture()
    {
        Target.X = 100;
        Target.Y = 50;
        Target.Z = 7;
    }

    void ExpectPosition(int32_t x, int32_t y, int32_t z) const
    {
        EXPECT_EQ(View.GetPosX(), x);
        EXPECT_EQ(View.GetPosY(), y);
        EXPECT_EQ(View.GetPosZ(), z);
    }
};

using CameraFollowing = CameraFixture;

TEST_F(CameraFollowing, FollowingAddsTheOffsetsToTheEntitysPosition)
{
    ExpectPosition(0, 0, 0);
    View.SetFollowedEntity(&Target);
    View.OffsetX = 10;
    View.OffsetY = -20;
    // 100 + 10 = 110 and 50 − 20 = 30, while Z comes straight from the entity as 7, since there is
    // no Z offset.
    ExpectPosition(110, 30, 7);
    Target.X = 200;
    // The camera reads the entity each time rather than keeping a copy: moving Target to X 200
    // gives 210 at once.
    ExpectPosition(210, 30, 7);
}

TEST_F(CameraFollowing, DetachingKeepsTheView)
{
    View.SetFollowedEntity(&Target);
    View.OffsetX = 10;
    View.OffsetY = -20;
    // Detaching copies the entity's position into X, Y and Z and keeps both offsets, so the
    // reported view does not jump.
    View.SetFollowedEntity(nullptr);
    EXPECT_EQ(View.GetFollowedEntity(), nullptr);
    EXPECT_EQ(View.X, 100);
    EXPECT_EQ(View.Y, 50);
    EXPECT_EQ(View.Z, 7);
    EXPECT_EQ(View.OffsetX, 10);
    EXPECT_EQ(View.OffsetY, -20);
    ExpectPosition(110, 30, 7);
}

TEST_F(CameraFollowing, PlacingDetachesAndKeepsTheOffsets)
{
    View.Follow(&Target, 5, -5);
    ExpectPosition(105, 45, 7);
    // PlaceAt sets X, Y and Z but keeps the offsets 5 and −5, giving 100 + 5 = 105, 200 − 5 = 195
    // and 0.
    View.PlaceAt(100, 200, 0);
    EXPECT_EQ(View.GetFollowedEntity(), nullptr);
    ExpectPosition(105, 195, 0);
    // Following again starts from the entity with the new offsets only.
    View.Follow(&Target, 1, 2);
    ExpectPosition(101, 52, 7);
    // Following none keeps the view, moved by the new offsets less the old ones.
    View.Follow(nullptr, 10, 20);
    // 101 + (10 − 1) = 110 and 52 + (20 − 2) = 70, while Z stays at the entity's 7.
    ExpectPosition(110, 70, 7);
}

TEST_F(CameraFollowing, MovesWhileFollowingAreRefusedOnlyWhileTheLevelRuns)
{
    struct Case {
        const char* Name;
        bool Following;
        bool Running;
        int32_t ExpectedX;
        int32_t ExpectedZ;
    };
    // Only a followed camera in a running level ignores the moves and shows the entity at (100,
    // 50, 7). Stopped, the moves add to the followed position, giving 105, 47, 8. A free camera
    // moves from the origin to 5, −3, 1 either way.
    const Case cases[] = {
        { "following, stopped", true, false, 105, 8 },
        { "following, running", true, true, 100, 7 },
        { "free, stopped", false, false, 5, 1 },
        { "free, running", false, true, 5, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new camera for each row keeps moves from piling up, while the shared Context has
        // Running set again on every row.
        NbCamera camera;
        Context.Running = c.Running;
        if (c.Following)
            camera.SetFollowedEntity(&Target);
        camera.MoveX(5);
        camera.MoveY(-3);
        camera.MoveZ(1);
        EXPECT_EQ(camera.GetPosX(), c.ExpectedX);
        // Case has no Y field, so the expected Y is picked here: 50 when moves are refused, 47
        // when following while stopped, −3 for a free camera.
        EXPECT_EQ(camera.GetPosY(), c.Following && c.Running ? 50 : (c.Following ? 47 : -3));
        EXPECT_EQ(camera.GetPosZ(), c.ExpectedZ);
    }
}

TEST_F(CameraFollowing, AMoveMadeWhileFollowingIsDroppedAtTheDetach)
{
    View.SetFollowedEntity(&Target);
    View.OffsetX = 10;
    View.MoveX(5);
    EXPECT_EQ(View.GetPosX(), 115);
    View.SetFollowedEntity(nullptr);
    // The move showed as 115 while following, but after detaching the view is the entity's 100
    // plus the offset of 10.
    EXPECT_EQ(View.GetPosX(), 110);
}

TEST_F(CameraFollowing, SettersWorkOnlyOnAFreeCameraAndClearThatOffset)
{
    View.OffsetX = 4;
    View.OffsetY = 6;
    // On a free camera each setter sets its coordinate and zeroes only its own offset: OffsetX
    // drops to 0 while OffsetY keeps 6.
    View.SetPosX(30);
    EXPECT_EQ(View.OffsetX, 0);
    EXPECT_EQ(View.OffsetY, 6);
    View.SetPosY(40);
    View.SetPosZ(2);
    ExpectPosition(30, 40, 2);

    View.SetFollowedEntity(&Target);
    View.OffsetX = 1;
    // While following, the setters change nothing: the view stays at 100 + 1, 50, 7 and OffsetX
    // keeps 1.
    View.SetPosX(999);
    View.SetPosY(999);
    View.SetPosZ(999);
    ExpectPosition(101, 50, 7);
    EXPECT_EQ(View.OffsetX, 1);
}

TEST_F(CameraFollowing, FollowingAnotherEntityClearsTheOffsets)
{
    NbEntity other;
    other.X = -40;
    View.SetFollowedEntity(&Target);
    View.OffsetX = 10;
    View.OffsetY = -20;
    // Switching straight to another entity zeroes both offsets, so the view is other's (−40, 0,
    // 0).
    View.SetFollowedEntity(&other);
    EXPECT_EQ(View.OffsetX, 0);
    EXPECT_EQ(View.OffsetY, 0);
    ExpectPosition(-40, 0, 0);
}

TEST_F(CameraFollowing, AnAnimatedEntitysShiftIsPartOfItsPosition)
{
    NbAnimateEntity walker;
    walker.X = 10;
    walker.ShiftX = 2.5f;
    walker.Y = 3;
    walker.ShiftY = -0.5f;
    View.SetFollowedEntity(&walker);
    // The shift is added before the result becomes an integer: 10 + 2.5 reads as 12 and 3 − 0.5
    // reads as 2.
    ExpectPosition(12, 2, 0);
}

} // namespace
