// The geometry natives called by a compiled script: single-precision answers compared bit
// for bit with values worked out step by step in single precision, triangles of both
// windings, and areas that do not wrap.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "tests/natives/level_natives_fixture.h"
#include "world/camera.h"

namespace {

cell Bits(float value)
{
    return std::bit_cast<cell>(value);
}

class GeometryNativesTest : public LevelNativesTest {
protected:
    // An entity whose reference point (position plus hot spot) is (x, y), reached with a
    // hot spot of (hx, hy).
    NbEntity& At(int32_t x, int32_t y, int32_t hx = 0, int32_t hy = 0)
    {
        NbEntity& entity = Add(0, x - hx, y - hy);
        entity.HotSpotX = hx;
        entity.HotSpotY = hy;
        return entity;
    }
    cell LineSide(float px, float py, float ax, float ay, float bx, float by)
    {
        Call(*Script, "point", Bits(px), Bits(py));
        return Call(*Script, "line_side", Bits(ax), Bits(ay), Bits(bx), Bits(by));
    }
    void Triangle(float x1, float y1, float x2, float y2, float x3, float y3)
    {
        Call(*Script, "corner", 0, Bits(x1), Bits(y1));
        Call(*Script, "corner", 1, Bits(x2), Bits(y2));
        Call(*Script, "corner", 2, Bits(x3), Bits(y3));
    }

    std::unique_ptr<NbScript> Script = Load("geometrynatives");
};

TEST_F(GeometryNativesTest, DistancesBetweenReferencePointsAreSinglePrecision)
{
    struct Case {
        int32_t Ax, Ay, Bx, By;
        uint32_t Plain, Iso; // the bits of the answers
    };
    const Case cases[] = {
        { 0, 0, 3, 4, 0x40a00000, 0x4108b43d }, // 5 and sqrt(73)
        { 0, 0, 3, -4, 0x40a00000, 0x4108b43d },
        { 10, 20, 17, -3, 0x41c05542, 0x423a1e45 },
        { -100, 5, 1234567, -7654321, 0x4aec9c61, 0x4b6a5998 },
        { 7, 7, 7, 7, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Ax << "," << c.Ay << " to " << c.Bx << "," << c.By);
        // The same reference points through positions alone and through hot spots.
        for (const int32_t hot : { 0, 25 }) {
            const cell a = HandleOf(At(c.Ax, c.Ay, hot, -hot));
            const cell b = HandleOf(At(c.Bx, c.By, -hot, hot));
            EXPECT_EQ(static_cast<uint32_t>(Call(*Script, "distance", a, b)), c.Plain);
            EXPECT_EQ(static_cast<uint32_t>(Call(*Script, "iso_distance", a, b)), c.Iso);
            EXPECT_EQ(static_cast<uint32_t>(Call(*Script, "distance", b, a)), c.Plain);
        }
    }
    const cell one = HandleOf(At(3, 4));
    for (const cell none : { cell(0), cell(-3) }) {
        EXPECT_EQ(Call(*Script, "distance", one, none), 0);
        EXPECT_EQ(Call(*Script, "iso_distance", none, one), 0);
    }
}

TEST_F(GeometryNativesTest, LineSideIsTheSignedDistanceInSinglePrecision)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float Px, Py, Ax, Ay, Bx, By;
        uint32_t Bits;
    };
    const Case cases[] = {
        { 0, -1, 0, 0, 1, 0, 0x3f800000 }, // +1
        { 0, 1, 0, 0, 1, 0, 0xbf800000 }, // -1
        { 0, 2, 0, 0, 2, 0, 0xc0000000 }, // -2: the distance, not the cross product
        { 5, 7, 2, 2, 2, 2, 0x00000000 }, // a line of two equal points: 0, no division
        { 0.1f, 0.2f, 1.3f, -2.7f, 5.5f, 3.3f, 0xc0295a04 },
        { 1000.5f, -3.25f, 7, 11, -13, 17, 0x4387ea61 },
        { 3, 4, 0, 0, 3, 4.000001f, 0x35000000 },
        { 16777217.0f, 1, 0, 0, 0, 3, 0x4b800000 },
        { -0.3f, 0.7f, 0.1f, 0.1f, 0.9f, 0.45f, 0xbf35c400 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Px << "," << c.Py << " against " << c.Ax << "," << c.Ay
                                        << " " << c.Bx << "," << c.By);
        EXPECT_EQ(static_cast<uint32_t>(LineSide(c.Px, c.Py, c.Ax, c.Ay, c.Bx, c.By)), c.Bits);
        // The other way round the sign changes (0 stays 0); the rounding may differ.
        const float original = std::bit_cast<float>(cell(c.Bits));
        const float swapped = std::bit_cast<float>(LineSide(c.Px, c.Py, c.Bx, c.By, c.Ax, c.Ay));
        EXPECT_EQ(swapped<0, original> 0);
        EXPECT_EQ(swapped > 0, original < 0);
        EXPECT_NEAR(swapped, -original, std::abs(original) * 1e-6f);
    }
    EXPECT_TRUE(std::isnan(std::bit_cast<float>(LineSide(nan, 0, 0, 0, 1, 0))));
    EXPECT_TRUE(std::isnan(std::bit_cast<float>(LineSide(0, 0, 0, 0, nan, 0))));
}

TEST_F(GeometryNativesTest, TrianglesHoldTheirInsideAndEdgesWhicheverWayRound)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int32_t X, Y;
        cell Inside;
    };
    const Case cases[] = {
        { 10, 10, 1 },
        { 60, 60, 0 },
        { 50, 0, 1 },
        { 0, 0, 1 },
        { 50, 50, 1 },
        { -1, 5, 0 },
        { 0, 101, 0 },
    };
    for (const bool reversed : { false, true }) {
        if (reversed)
            Triangle(0, 100, 100, 0, 0, 0);
        else
            Triangle(0, 0, 100, 0, 0, 100);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.X << "," << c.Y << (reversed ? " reversed" : ""));
            EXPECT_EQ(Call(*Script, "inside", HandleOf(At(c.X, c.Y))), c.Inside);
            // Through the hot spot: the reference point is what counts.
            EXPECT_EQ(Call(*Script, "inside", HandleOf(At(c.X, c.Y, 7, -3))), c.Inside);
        }
    }
    // Three equal corners: every side is 0, every point inside.
    Triangle(5, 5, 5, 5, 5, 5);
    EXPECT_EQ(Call(*Script, "inside", HandleOf(At(-1000, 1000))), 1);
    // A corner that is no number: no comparison holds, the point is outside.
    Triangle(0, 0, nan, 0, 0, 100);
    EXPECT_EQ(Call(*Script, "inside", HandleOf(At(10, 10))), 0);
    EXPECT_EQ(Call(*Script, "inside", 0), 0);
}

// Without a canvas the view has no size: the area is the margins around the camera alone,
// which shows the widening, and margins of any size do not wrap.
TEST_F(GeometryNativesTest, MarginsWidenTheVisibleAreaWithoutWrapping)
{
    Game.ActiveCamera->PlaceAt(1000, 1000, 0);
    struct Case {
        int32_t X, Y, MarginX, MarginY;
        cell Visible;
    };
    constexpr int32_t Max = std::numeric_limits<int32_t>::max();
    constexpr int32_t Min = std::numeric_limits<int32_t>::min();
    const Case cases[] = {
        { 1000, 1000, 0, 0, 0 }, // no view, no margin: no area
        { 1000, 1000, 1, 1, 1 }, // the area 999 .. 1000 meets the 3 x 3 square
        { 997, 997, 1, 1, 1 },
        { 996, 996, 1, 1, 0 }, // its square reaches 999 / 998
        { 1001, 1000, 1, 1, 0 }, // the area's last column is 1000
        // The area reaches from 1000 - Max to 1000 + Max - 1, far beyond 32 bits.
        { Min + 1001, Min + 1001, Max, Max, 1 },
        { Min + 998, 0, Max, Max, 0 }, // its square ends one short
        { Max, Max, Max, Max, 1 },
        { 0, 0, Min, Min, 0 },
        { 0, 0, -5, 10, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.X << "," << c.Y << " margins " << c.MarginX << "," << c.MarginY);
        EXPECT_EQ(
            Call(*Script, "on_screen", HandleOf(At(c.X, c.Y)), c.MarginX, c.MarginY), c.Visible);
    }
    Game.ActiveCamera = nullptr;
    EXPECT_EQ(Call(*Script, "on_screen", HandleOf(At(1000, 1000)), 10, 10), 0);
}

} // namespace
