// The batch's drawing order, checked without GL: quads that can share a pixel keep the
// order they came in, every quad is drawn once, in a run of its own state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "render/sprite_batch.h"

namespace {

struct TestQuad {
    NbBatchState State;
    float Left, Top, Right, Bottom;
};

void AddQuad(NbSpriteBatch& batch, const TestQuad& quad, int tag)
{
    NbBatchVertex corners[4] = {};
    const float xs[4] = { quad.Left, quad.Right, quad.Right, quad.Left };
    const float ys[4] = { quad.Top, quad.Top, quad.Bottom, quad.Bottom };
    for (int i = 0; i < 4; ++i) {
        corners[i].X = xs[i];
        corners[i].Y = ys[i];
        corners[i].Z = float(tag); // lets the test find the quad again
    }
    batch.Add(quad.State, corners);
}

// Closed boxes that meet, or a box that is not a number, may share a pixel.
bool MayShareAPixel(const TestQuad& a, const TestQuad& b)
{
    const auto broken
        = [](const TestQuad& q) { return !(q.Left <= q.Right) || !(q.Top <= q.Bottom); };
    if (broken(a) || broken(b))
        return true;
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// Checks every promise of Arrange for the quads added in this order.
void ExpectSoundOrder(
    NbSpriteBatch& batch, const std::vector<TestQuad>& quads, const std::string& what)
{
    batch.Arrange();
    const std::vector<NbBatchVertex>& vertices = batch.Vertices();
    ASSERT_EQ(vertices.size(), quads.size() * 4) << what;
    const std::vector<int32_t>& arrival = batch.ArrivalOrder();
    ASSERT_EQ(arrival.size(), quads.size()) << what;
    std::vector<int> place(quads.size(), -1);
    for (size_t k = 0; k < arrival.size(); ++k) {
        ASSERT_GE(arrival[k], 0) << what;
        ASSERT_LT(size_t(arrival[k]), quads.size()) << what;
        ASSERT_EQ(place[arrival[k]], -1) << what << ": quad " << arrival[k] << " drawn twice";
        place[arrival[k]] = int(k);
        EXPECT_EQ(vertices[k * 4].Z, float(arrival[k])) << what << ": corners moved apart";
    }
    // Runs follow each other without gaps, and hold quads of their own state only.
    int32_t next = 0;
    for (const NbBatchRun& run : batch.Runs()) {
        EXPECT_EQ(run.First, next) << what;
        EXPECT_GT(run.Count, 0) << what;
        EXPECT_EQ(run.Count % 4, 0) << what;
        for (int32_t v = run.First; v < run.First + run.Count; v += 4)
            EXPECT_TRUE(quads[arrival[v / 4]].State == run.State)
                << what << ": quad " << arrival[v / 4] << " in a run of another state";
        next = run.First + run.Count;
    }
    EXPECT_EQ(size_t(next), vertices.size()) << what;
    for (size_t j = 0; j < quads.size(); ++j)
        for (size_t i = 0; i < j; ++i)
            if (MayShareAPixel(quads[i], quads[j])) {
                ASSERT_LT(place[i], place[j])
                    << what << ": quad " << j << " drawn before quad " << i << " under it";
            }
}

NbBatchState State(uint32_t texture, bool alphaTest = false)
{
    NbBatchState state;
    state.Texture = texture;
    state.AlphaTest = alphaTest;
    state.Blend = !alphaTest;
    return state;
}

TEST(SpriteBatch, OverlappingQuadsKeepTheirOrderWhateverTheScene)
{
    struct Case {
        const char* Name;
        int Quads;
        int States;
        float Size; // largest side
        bool Outside; // some quads far outside the area, some with sides that are not numbers
    } cases[] = {
        { "sparse", 300, 4, 12, false },
        { "dense", 2000, 16, 40, false },
        { "one state", 500, 1, 30, false },
        { "large quads", 200, 6, 400, false },
        { "outside and broken", 800, 8, 30, true },
    };
    for (const Case& c : cases) {
        for (uint32_t seed : { 1u, 2u, 3u }) {
            std::mt19937 random(seed);
            std::uniform_real_distribution<float> position(-20, 340), size(0, c.Size);
            std::uniform_int_distribution<int> state(0, c.States - 1), kind(0, 19);
            std::vector<TestQuad> quads;
            NbSpriteBatch batch;
            batch.SetArea(0, 0, 320, 240);
            for (int i = 0; i < c.Quads; ++i) {
                TestQuad quad;
                const int s = state(random);
                quad.State = State(uint32_t(1 + s / 2), s % 2 == 0);
                quad.Left = position(random);
                quad.Top = position(random);
                quad.Right = quad.Left + size(random);
                quad.Bottom = quad.Top + size(random);
                if (c.Outside) {
                    const int k = kind(random);
                    if (k == 0) {
                        quad.Left += 1e6f;
                        quad.Right += 1e6f;
                    } else if (k == 1) {
                        quad.Top -= 1e6f;
                        quad.Bottom -= 1e6f;
                    } else if (k == 2) {
                        quad.Right = std::numeric_limits<float>::quiet_NaN();
                    } else if (k == 3) {
                        quad.Bottom = std::numeric_limits<float>::infinity();
                    }
                }
                quads.push_back(quad);
                AddQuad(batch, quad, i);
            }
            ExpectSoundOrder(batch, quads, std::string(c.Name) + " seed " + std::to_string(seed));
        }
    }
}

TEST(SpriteBatch, QuadsApartFromEachOtherMakeOneRunAState)
{
    // A chequerboard of 8 x 8 quads of two textures, well apart from each other: nothing
    // forces an order between the textures.
    NbSpriteBatch batch;
    batch.SetArea(0, 0, 320, 320);
    std::vector<TestQuad> quads;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const TestQuad quad { State((x + y) % 2 ? 7 : 9), x * 40.0f, y * 40.0f, x * 40.0f + 16,
                y * 40.0f + 16 };
            quads.push_back(quad);
            AddQuad(batch, quad, int(quads.size() - 1));
        }
    ExpectSoundOrder(batch, quads, "chequerboard");
    EXPECT_EQ(batch.Runs().size(), 2u);
}

TEST(SpriteBatch, OverlapBetweenStatesSplitsTheRunsAndAClearStartsAfresh)
{
    struct Case {
        const char* Name;
        std::vector<TestQuad> Quads;
        size_t Runs;
    } cases[] = {
        // A over B over A at one spot: three runs, whatever else there is.
        { "stack of three",
            { { State(1), 0, 0, 10, 10 }, { State(2), 5, 5, 15, 15 }, { State(1), 8, 8, 18, 18 },
                { State(2), 100, 100, 110, 110 } },
            3 },
        // Quads of one state over each other stay in one run.
        { "one state piled up",
            { { State(1), 0, 0, 10, 10 }, { State(1), 2, 2, 12, 12 }, { State(1), 4, 4, 14, 14 } },
            1 },
        // Alpha test and blending of one texture are two states.
        { "same texture, other blending",
            { { State(3, true), 0, 0, 10, 10 }, { State(3, false), 5, 5, 15, 15 } }, 2 },
        // Boxes one pixel apart may still share a pixel once rounded: kept in order.
        { "a pixel apart",
            { { State(1), 0, 0, 10, 10 }, { State(2), 10.5f, 0, 20, 10 },
                { State(1), 21, 0, 30, 10 } },
            3 },
    };
    NbSpriteBatch batch;
    batch.SetArea(0, 0, 320, 240);
    for (const Case& c : cases) {
        for (size_t i = 0; i < c.Quads.size(); ++i)
            AddQuad(batch, c.Quads[i], int(i));
        ExpectSoundOrder(batch, c.Quads, c.Name);
        EXPECT_EQ(batch.Runs().size(), c.Runs) << c.Name;
        // What the last case left in the grid must not hold up the next one.
        batch.Clear();
        EXPECT_TRUE(batch.Empty());
        EXPECT_EQ(batch.QuadCount(), 0);
    }
}

} // namespace
