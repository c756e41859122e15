// Sprites and glyphs that wait in the renderer's batch: every frame comes out exactly as
// when each quad goes to GL at once, whatever happens between them (texture and blend
// changes, read-backs, display lists, text, fills, filters, projection changes).
#include <GL/gl.h>

#include <functional>
#include <random>

#include "tests/render/renderer_fixture.h"

namespace {

class BatchTest : public RendererTest {
protected:
    // The canvas after `draw`, drawn once batched and once quad by quad; the test fails
    // when any pixel differs. Returns the batched picture.
    NbSnapshot DrawBothWays(const std::function<void()>& draw, const std::string& what)
    {
        // Both passes start from the same blend mode, forced mode and cleared canvas. Any pixel
        // difference then comes from batching alone, not from whatever the previous case left
        // behind.
        Renderer.SetBatching(false);
        Renderer.SetBlendMode(NbBlendAlpha);
        Renderer.ForcedBlendMode = NbBlendPerTexture;
        Renderer.Clear(true);
        draw();
        const NbSnapshot immediate = Read();

        Renderer.SetBatching(true);
        Renderer.SetBlendMode(NbBlendAlpha);
        Renderer.ForcedBlendMode = NbBlendPerTexture;
        Renderer.Clear(true);
        draw();
        const NbSnapshot batched = Read();
        // The post-increment sits to the right of &&, so it runs only for differing pixels. Every
        // difference is counted, but only the first five get their own failure message, which
        // keeps a wholly wrong frame from flooding the log.
        int differing = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (!(batched.At(x, y) == immediate.At(x, y)) && differing++ < 5)
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is "
                                  << batched.At(x, y) << " batched, " << immediate.At(x, y)
                                  << " drawn at once";
        EXPECT_EQ(differing, 0) << what;
        // This check comes after the batched pass and its read-back, so batching must also leave
        // the shared GL state as the immediate path does.
        ExpectDrawingStateRestored(Renderer, what);
        return batched;
    }

    // These texels are fully opaque (alpha 255), unlike Blended's alpha 128. With 128 / 255 close
    // to one half, blue glass over red comes out near {127, 0, 128}.
    int32_t AlphaTested(const NbRgb& colour) { return Texture(SolidImage(8, 8, colour, 255)); }
    // Half transparent: drawn with blending.
    int32_t Blended(const NbRgb& colour) { return Texture(SolidImage(8, 8, colour, 128)); }
};

// The 8 x 8 sprites step by 3: the first spans 10..17, the second 13..20 and the third 16..23. So
// (14, 14) lies under the first two and (17, 17) under all three. At equal depth the later sprite
// must show at each point.
TEST_F(BatchTest, TextureChangeAtOneDepthKeepsTheLaterSpriteOnTop)
{
    const int32_t red = AlphaTested(Red), green = AlphaTested(Green);
    struct Case {
        std::vector<int32_t> Order; // sprites at (10,10), (13,13), (16,16), all at z 5
        NbRgb AtFirstOverlap, AtSecondOverlap;
    } cases[] = {
        { { red, green }, Green, Black },
        { { green, red }, Red, Black },
        { { red, green, red }, Green, Red },
        { { green, red, green }, Red, Green },
    };
    for (const Case& c : cases) {
        const NbSnapshot shot = DrawBothWays(
            [&] {
                for (size_t i = 0; i < c.Order.size(); ++i)
                    Sprite(c.Order[i], 10 + 3 * int(i), 10 + 3 * int(i), 5);
            },
            "texture change");
        EXPECT_EQ(shot.At(14, 14), c.AtFirstOverlap);
        if (c.Order.size() == 3) {
            // Only the three-sprite cases put a third sprite on (17, 17); the two-sprite cases
            // leave their second overlap colour unused.
            EXPECT_EQ(shot.At(17, 17), c.AtSecondOverlap);
        }
    }
}

TEST_F(BatchTest, ARunGoesOnOnlyPastSpritesItDoesNotTouch)
{
    // The batch keeps drawing one texture while any of its sprites waits for nothing, so a
    // sprite can move ahead of sprites of other textures it does not touch, and only of
    // those. Sprites are 8 x 8; each case names its probes.
    const int32_t red = AlphaTested(Red), green = AlphaTested(Green), blue = AlphaTested(Blue);
    // The glass has alpha 128, so over black it gives {0, 0, 128} and over red {127, 0, 128}.
    const int32_t glass = Blended(Blue);
    struct Probe {
        int X, Y;
        NbRgb Colour;
    };
    struct Placed {
        int32_t Texture;
        int X, Y;
    };
    struct Case {
        const char* Name;
        std::vector<Placed> Sprites;
        std::vector<Probe> Probes;
    } cases[] = {
        { "red, green on it, red elsewhere, red on the green",
            { { red, 10, 10 }, { green, 13, 13 }, { red, 40, 10 }, { red, 16, 16 } },
            { { 11, 11, Red }, { 14, 14, Green }, { 17, 17, Red }, { 41, 11, Red } } },
        { "red, green, red in a row, each touching the one before only",
            { { red, 10, 30 }, { green, 16, 30 }, { red, 22, 30 }, { green, 28, 30 } },
            { { 11, 31, Red }, { 16, 31, Green }, { 22, 31, Red }, { 28, 31, Green },
                { 35, 31, Green } } },
        { "the second red waits behind a green that waits behind a blue",
            { { blue, 10, 10 }, { red, 40, 40 }, { green, 13, 13 }, { red, 16, 16 },
                { blue, 43, 43 } },
            { { 11, 11, Blue }, { 14, 14, Green }, { 17, 17, Red }, { 44, 44, Blue },
                { 41, 41, Red } } },
        { "glass between two reds keeps blending what lies below it at the time",
            { { red, 10, 10 }, { glass, 12, 12 }, { red, 14, 14 }, { glass, 40, 30 },
                { red, 42, 32 } },
            { { 13, 13, { 127, 0, 128 } }, { 15, 15, Red }, { 41, 31, { 0, 0, 128 } },
                { 43, 33, Red } } },
    };
    // In the first case, the red at (40, 10) touches nothing and may join the first red's run. The
    // red at (16, 16) lies on the green, so it must come after the green: (17, 17) lies under the
    // first red, the green and that red, and must show red.
    for (const Case& c : cases) {
        const NbSnapshot shot = DrawBothWays(
            [&] {
                for (const Placed& sprite : c.Sprites)
                    Sprite(sprite.Texture, sprite.X, sprite.Y, 5);
            },
            c.Name);
        // In the third case, the second red (16..23) overlaps the green (13..20), which in turn
        // overlaps the first blue (10..17), so that red must wait for both. The red at (40, 40)
        // follows nothing it touches, and only the later blue covers part of it. That is why (44,
        // 44) is blue while (41, 41) stays red.
        for (const Probe& probe : c.Probes)
            EXPECT_TRUE(Near(shot.At(probe.X, probe.Y), probe.Colour, 2))
                << c.Name << " at (" << probe.X << ", " << probe.Y
                << "): " << shot.At(probe.X, probe.Y);
    }
}

// Every case probes (12, 12), which lies under each sprite placed at (10, 10). Sprites at (20, 20)
// or (30, 30) miss the probe; they only force a texture or mode change after the sprite under
// test.
TEST_F(BatchTest, BlendModeChangesMidFrameBlendWhatLiesBelowAtTheTime)
{
    const int32_t tested = AlphaTested(Red);
    const int32_t blended = Blended(Blue);
    const int32_t white = Texture(SolidImage(8, 8, White));
    const int32_t whiteBlended = Blended(White);
    struct Case {
        const char* Name;
        std::function<void()> Draw;
        NbRgb Expected; // at (12, 12), where every sprite lies
    } cases[] = {
        { "blended over alpha-tested",
            [&] {
                Sprite(tested, 10, 10);
                Sprite(blended, 10, 10);
            },
            { 127, 0, 128 } },
        { "alpha-tested over blended",
            [&] {
                Sprite(blended, 10, 10);
                Sprite(tested, 10, 10);
            },
            Red },
        { "forced blending of an alpha-tested texture, then back",
            [&] {
                // Red at half opacity blended over white gives 0.5 * 255 + 0.5 * 255 in red and 0
                // + 0.5 * 255 in green and blue, about {255, 128, 128}.
                Sprite(white, 10, 10);
                Renderer.ForcedBlendMode = NbBlendAlpha;
                Sprite(tested, 10, 10, 0, 0.5f);
                Renderer.ForcedBlendMode = NbBlendPerTexture;
                Sprite(blended, 20, 20);
            },
            { 255, 128, 128 } },
        { "mode set by hand between sprites",
            [&] {
                Sprite(tested, 10, 10);
                Renderer.SetBlendMode(NbBlendAlphaTest);
                Renderer.ForcedBlendMode = 7; // keeps the mode set by hand
                Sprite(blended, 10, 10, 0, 0.4f); // texels at 0.2: all fail the test
                Renderer.ForcedBlendMode = NbBlendPerTexture;
                Sprite(blended, 30, 30);
            },
            Red },
        { "the caller's blend factors, then the usual ones again",
            [&] {
                Sprite(tested, 10, 10);
                Renderer.SetBlendMode(NbBlendAlpha);
                // With GL_ONE, GL_ONE the white texel, modulated by {0, 100, 0}, is added in full,
                // turning red into {255, 100, 0}. Switching to alpha test and back to alpha must
                // restore the usual factors, so the last blue at alpha 128 gives {127, 50, 128}.
                Renderer.SetBlendFunc(GL_ONE, GL_ONE);
                Sprite(whiteBlended, 10, 10, 0, 1.0f, { 0, 100, 0 }); // adds
                Renderer.SetBlendMode(NbBlendAlphaTest);
                Renderer.SetBlendMode(NbBlendAlpha);
                Sprite(blended, 10, 10);
            },
            { 127, 50, 128 } },
    };
    for (const Case& c : cases) {
        const NbSnapshot shot = DrawBothWays(c.Draw, c.Name);
        EXPECT_TRUE(Near(shot.At(12, 12), c.Expected, 2)) << c.Name << " " << shot.At(12, 12);
    }
}

// Red spans 4..11 and green 8..15, so green hides the 4 x 4 = 16 red pixels where they overlap,
// and the second read counts 64 - 16 + 64 red. Each Read must therefore draw every sprite still
// waiting in the batch.
TEST_F(BatchTest, ReadBackInTheMiddleOfAFrameSeesWhatWasDrawnBefore)
{
    const int32_t red = AlphaTested(Red), green = AlphaTested(Green);
    Sprite(red, 4, 4);
    const NbSnapshot first = Read();
    EXPECT_EQ(first.Cover(Red).Count, 64);
    Sprite(green, 8, 8);
    Sprite(red, 40, 30);
    const NbSnapshot second = Read();
    EXPECT_EQ(second.Cover(Green).Count, 64);
    EXPECT_EQ(second.Cover(Red).Count, 64 - 16 + 64);
    EXPECT_EQ(second.At(9, 9), Green);
}

TEST_F(BatchTest, DisplayListRecordedBetweenSpritesHoldsOnlyItsOwnSprite)
{
    const int32_t red = AlphaTested(Red), green = AlphaTested(Green), blue = AlphaTested(Blue);
    // Zero marks that no list exists yet. DrawBothWays runs the lambda twice, so the second run
    // deletes the first run's list before recording its own; the list kept afterwards is the one
    // from the batched pass.
    uint32_t list = 0;
    const NbSnapshot recorded = DrawBothWays(
        [&] {
            Sprite(red, 4, 4);
            if (list != 0)
                Renderer.DeleteList(list);
            list = Renderer.BeginList();
            // The blue would span 6..13, between the red (4..11) and the green (8..15). Recording
            // must neither draw it nor take the waiting red into the list.
            Renderer.DrawSpriteToList(blue, { .X = 6, .Y = 6 });
            Renderer.EndList();
            Sprite(green, 8, 8);
        },
        "list recorded");
    EXPECT_EQ(recorded.Cover(Blue).Count, 0) << "recording draws nothing";
    EXPECT_EQ(recorded.At(9, 9), Green);
    EXPECT_EQ(recorded.At(5, 5), Red);

    const NbSnapshot called = DrawBothWays(
        [&] {
            Sprite(red, 4, 4);
            // The red waiting in the batch must reach GL before the list's blue, and the green
            // must follow it. Then (7, 7) shows blue over red and (9, 9) shows green over blue.
            Renderer.CallList(list);
            Sprite(green, 8, 8);
        },
        "list called");
    EXPECT_EQ(called.At(5, 5), Red);
    EXPECT_EQ(called.At(7, 7), Blue) << "the list draws after what came before it";
    EXPECT_EQ(called.At(9, 9), Green) << "and before what comes after it";
    Renderer.DeleteList(list);
}

TEST_F(BatchTest, TextBetweenSpritesKeepsItsPlaceInTheOrder)
{
    // Glyph cells of 8 x 8 on a white font: '!' (33) to '#' (35).
    const int32_t font = Renderer.AddFont(SolidImage(16, 16, White, 255), 2, 2, 32, false);
    const int32_t red = AlphaTested(Red), blue = Blended(Blue);
    // The glyph cells are 8 wide, so the yellow text covers 6..29 by 2..9, on top of the red at
    // 2..9. The blue glass at 12..19 then blends over that yellow to about {127, 127, 128}. The
    // green text at half opacity over black gives {0, 128, 0}.
    const NbSnapshot shot = DrawBothWays(
        [&] {
            Sprite(red, 2, 2);
            Renderer.DrawText(font, 6, 2, 0, "!\"#", 0, ToColour(Yellow), 1.0f, NbAlignLeft);
            Sprite(blue, 12, 2);
            Renderer.DrawText(font, 2, 20, 0, "!!", 1, ToColour(Green), 0.5f, NbAlignLeft);
        },
        "text between sprites");
    EXPECT_EQ(shot.At(3, 3), Red);
    EXPECT_EQ(shot.At(7, 3), Yellow) << "text over the sprite before it";
    EXPECT_TRUE(Near(shot.At(13, 3), { 127, 127, 128 }, 2)) << shot.At(13, 3);
    EXPECT_TRUE(Near(shot.At(3, 21), { 0, 128, 0 }, 2)) << shot.At(3, 21);
}

// These cases check no colour of their own. Each only has to come out the same batched as drawn at
// once, with fills, lines, filter changes, projection changes, video frames and depth changes
// falling between queued sprites.
TEST_F(BatchTest, OperationsBetweenSpritesSeeTheSpritesBeforeThem)
{
    const int32_t red = AlphaTested(Red), blended = Blended(Green);
    // Two texels, red and blue. Scaled 8 times wide, nearest and linear filtering give different
    // pixels across the sprite, so drawing the first sprite with the filter set after it would
    // show.
    const int32_t smooth = Texture(MakeImage(2, 1, { 0xFF0000FF, 0x0000FFFF }));
    struct Case {
        const char* Name;
        std::function<void()> Draw;
    } cases[] = {
        { "fill between sprites",
            [&] {
                Sprite(red, 4, 4);
                Renderer.FillRect(0, 0, 20, 20, ToColour(Blue), 0.5f);
                Sprite(blended, 8, 8);
                Renderer.FillScreen(ToColour(White), 0.25f);
            } },
        { "line and letterbox between sprites",
            [&] {
                Sprite(red, 4, 4);
                Renderer.DrawLine(0, 6, 30, 6, ToColour(Yellow));
                Sprite(blended, 4, 4);
                Renderer.DrawLetterbox(0.5f, 5);
                Sprite(red, 30, 40);
            } },
        { "filter change of a texture drawn before",
            [&] {
                Renderer.DrawSprite(smooth, { .X = 10, .Y = 10, .ScaleX = 8, .ScaleY = 4 });
                Renderer.SetTextureFilter(smooth, true);
                Renderer.DrawSprite(smooth, { .X = 10, .Y = 30, .ScaleX = 8, .ScaleY = 4 });
                Renderer.SetTextureFilter(smooth, false);
            } },
        { "projection moved mid-frame",
            [&] {
                Sprite(red, 4, 4);
                Renderer.SetProjectionCentre(Width / 2 + 10, Height / 2 + 5);
                Sprite(blended, 14, 9);
                Renderer.SetViewport(Width, Height);
                Sprite(red, 50, 30);
            } },
        { "video frame and temporary texture between sprites",
            [&] {
                Sprite(blended, 4, 4);
                Renderer.DrawVideoFrame(SolidImage(4, 4, Red), { .X = 6, .Y = 6 });
                Sprite(blended, 8, 8, 0, 0.5f);
            } },
        { "depth across texture changes",
            [&] {
                Sprite(red, 4, 4, 50);
                Sprite(blended, 6, 6, -50);
                Sprite(red, 8, 8, -60);
                Sprite(blended, 2, 2, 60);
            } },
    };
    for (const Case& c : cases)
        DrawBothWays(c.Draw, c.Name);
}

// The blue sprite at 6..13 is still waiting in the batch when its texture is deleted. Where it
// covers the red, at (7, 7), it must still come out blue.
TEST_F(BatchTest, DeletingATextureDrawsWhatUsedItFirst)
{
    const int32_t green = AlphaTested(Green);
    Sprite(AlphaTested(Red), 4, 4);
    const int32_t doomed = AlphaTested(Blue);
    Sprite(doomed, 6, 6);
    Renderer.DeleteTexture(doomed);
    Sprite(green, 30, 30);
    const NbSnapshot shot = Read();
    EXPECT_EQ(shot.At(7, 7), Blue);
    EXPECT_EQ(shot.At(31, 31), Green);
}

TEST_F(BatchTest, CrowdedScenesComeOutAsWhenDrawnOneByOne)
{
    // Many overlapping sprites of a few textures, turned, scaled, flipped, coloured, at
    // mixed depths and opacities, with glyphs and forced modes among them. Sizes and scales
    // put no unturned edge and no texel boundary exactly on a pixel centre: there GL's own
    // rounding of its combined matrix decides, which placing corners on the CPU cannot
    // repeat bit for bit.
    std::vector<int32_t> textures;
    for (int i = 0; i < 3; ++i) {
        const NbRgb colours[3] = { Red, Green, Blue };
        textures.push_back(AlphaTested(colours[i]));
        textures.push_back(Blended(colours[i]));
    }
    std::vector<uint32_t> checks;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checks.push_back((x + y) % 2 ? 0xFFFF00FF : 0x00FFFF60);
    textures.push_back(Texture(MakeImage(8, 8, checks)));
    textures.push_back(Renderer.CreateSubTexture(textures.back(), 2, 2, 4, 4, false));
    const int32_t font = Renderer.AddFont(SolidImage(16, 16, White, 200), 2, 2, 32, false);
    // Fixed seeds make every run build the same four scenes.
    for (uint32_t seed : { 11u, 12u, 13u, 14u }) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> pick(0, 1000);
        std::vector<std::function<void()>> steps;
        // All random values are drawn here, once, and captured by value in the steps, so both
        // passes of DrawBothWays replay exactly the same scene. Drawing them inside the lambda
        // would give the two passes different scenes.
        for (int i = 0; i < 120; ++i) {
            const int32_t texture = textures[pick(random) % textures.size()];
            NbSprite sprite;
            // Positions run from -6 to 63 across and from -6 to 47 down, so some sprites start
            // left of or above the canvas.
            sprite.X = pick(random) % 70 - 6;
            sprite.Y = pick(random) % 54 - 6;
            sprite.Z = pick(random) % 5 - 2;
            sprite.Rotation = pick(random) % 3 == 0 ? float(pick(random) % 360) : 0.0f;
            sprite.ScaleX = pick(random) % 4 == 0 ? 2.0f : 1.0f;
            sprite.ScaleY = pick(random) % 4 == 0 ? 3.0f : 1.0f;
            sprite.FlipX = pick(random) % 2;
            sprite.FlipY = pick(random) % 3 == 0;
            sprite.Red = uint8_t(pick(random) % 256);
            sprite.Opacity = float(pick(random) % 11) / 10.0f;
            // About one step in eight forces mode 1 or 2; the rest keep the per-texture mode.
            const int32_t forced = pick(random) % 8 == 0 ? 1 + pick(random) % 2 : 0;
            const bool text = pick(random) % 15 == 0;
            steps.push_back([=, this] {
                Renderer.ForcedBlendMode = forced;
                if (text)
                    Renderer.DrawText(font, sprite.X, sprite.Y, sprite.Z, "!#\"", -1,
                        wxColour(sprite.Red, 200, 100), sprite.Opacity, NbAlignLeft);
                else
                    Renderer.DrawSprite(texture, sprite);
                // The reset after every step makes a forced mode apply only to its own sprite or
                // text.
                Renderer.ForcedBlendMode = NbBlendPerTexture;
            });
        }
        DrawBothWays(
            [&] {
                for (const auto& step : steps)
                    step();
            },
            "scene " + std::to_string(seed));
    }
}

} // namespace
