// The natives that read the canvas or draw on it (display test): conversions and
// visibility at two canvas sizes, and what the drawing natives put on the screen, read
// back from a real GL canvas.
#include <array>
#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/glcanvas.h>
#include <wx/image.h>
#include <wx/wfstream.h>

#include "core/tga.h"
#include "engine/game.h"
#include "natives/native_table.h"
#include "render/renderer.h"
#include "script/native_table.h"
#include "script/script.h"
#include "tests/render/gl_suite.h"
#include "tests/render/renderer_fixture.h"
#include "tests/script/script_test_support.h"
#include "tests/support/test_support.h"
#include "tools/packer/pack_writer.h"
#include "world/animate_entity.h"
#include "world/camera.h"
#include "world/entity_registry.h"
#include "world/interface_entity.h"
#include "world/spatial_index.h"
#include "world/texture.h"

namespace {

constexpr int Width = 64;
constexpr int Height = 48;

// An application core whose canvas is a window of the test's.
class CanvasAppCore : public NbTestAppCore {
public:
    wxWindow* CanvasWindow() const override { return Canvas; }
    wxWindow* Canvas = nullptr;
};

cell Bits(float value)
{
    return std::bit_cast<cell>(value);
}

class NativesDisplay : public NbGLSuite<Width, Height> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NbGLSuite::SetUp());
        Core.Canvas = Window->Canvas();
        std::vector<const AMX_NATIVE_INFO*> tables = GetNativeTables();
        tables.push_back(TestNativeTable);
        SetScriptNativeTables(tables);
        TestNatives() = TestNativeState {};
        Engine.RendererOverride = &Renderer;
        Game.FadeOn = 0;
        Game.ActiveCamera = nullptr;
        Engine.Running = 1;
    }
    void TearDown() override
    {
        Scripts.clear();
        SetScriptNativeTables({});
        TestNatives() = TestNativeState {};
        Engine.ClearLevel();
        Engine.RendererOverride = nullptr;
        Renderer.DetachCanvas();
    }

    NbScript& Script(const std::string& name)
    {
        auto script = std::make_unique<NbScript>();
        wxFFileInputStream in(std::string(NB_SCRIPT_TEST_DIR) + "/" + name + ".amx");
        EXPECT_EQ(script->LoadScriptFromStream(in), AMX_ERR_NONE) << name;
        Scripts.push_back(std::move(script));
        return *Scripts.back();
    }
    template <typename... Cells>
    static cell Call(NbScript& script, const std::string& name, Cells... args)
    {
        const cell cells[5] = { static_cast<cell>(args)... };
        const int32_t index = script.FindPublic(name);
        EXPECT_GE(index, 0) << "no public " << name;
        const cell result
            = script.CallPublic(index, cells[0], cells[1], cells[2], cells[3], cells[4]);
        EXPECT_EQ(script.GetLastError(), AMX_ERR_NONE) << name;
        return result;
    }
    static cell HandleOf(const NbEntity& entity) { return static_cast<cell>(entity.GetHandle()); }

    // A texture of the level drawn in one colour.
    NbTexture* Image(int32_t width, int32_t height, const NbRgb& colour)
    {
        auto texture = std::make_unique<NbTexture>();
        texture->Id = NextTextureId++;
        texture->Width = width;
        texture->Height = height;
        texture->Handle = Renderer.CreateTextureFromImage(SolidImage(width, height, colour), false);
        NbTexture* made = texture.get();
        Engine.Textures[made->Id] = std::move(texture);
        return made;
    }
    NbEntity& Add(int32_t kind, int32_t posType, int32_t x, int32_t y, NbTexture* image = nullptr)
    {
        NbEntity* entity = Engine.CreateEntityOfType(kind, nullptr, 0);
        entity->PosType = posType;
        entity->X = x;
        entity->Y = y;
        entity->Image = image;
        GetSpatialIndex().Insert(*entity);
        return *entity;
    }
    NbSnapshot Read()
    {
        std::vector<uint8_t> bytes(size_t(Height) * ((Width * 3 + 3) & ~3));
        Renderer.ReadPixels(bytes.data(), 0, 0, Width, Height);
        return NbSnapshot(Width, Height, std::move(bytes));
    }

    CanvasAppCore Core;
    NbTempDir Dir;
    NbScopedWorkingDirectory InDir { Dir.Path() };
    NbGame Game;
    NbEngine& Engine = Game.Engine;
    std::vector<std::unique_ptr<NbScript>> Scripts;
    int32_t NextTextureId = 1000;
};

// The conversions read the canvas's size at every call; the halves are truncated, so a
// canvas one pixel larger converts the same way.
TEST_F(NativesDisplay, ConversionsUseTheCanvasSizeAtEachCall)
{
    NbScript& script = Script("positionnatives");
    Game.ActiveCamera = &Game.DefaultCamera;
    struct Case {
        int32_t CameraX, CameraY, CameraZ;
        std::array<cell, 3> World, Screen;
    };
    const Case cases[] = {
        { 400, 300, 9, { 400, 300, 7 }, { 400, 300, -2 } },
        { 400, 300, 9, { 0, 0, 0 }, { 0, 0, -9 } },
        { 1000, 500, 4, { 1000, 500, 0 }, { 400, 300, -4 } },
        { 1000, 500, 4, { 600, 200, 4 }, { 0, 0, 0 } },
        { -50, 70, 0, { -1000, 2000, 1 }, { -550, 2230, 1 } },
    };
    for (const wxSize canvas : { wxSize(800, 600), wxSize(801, 601) }) {
        NbGLTestWindow window(canvas.GetWidth(), canvas.GetHeight());
        ASSERT_TRUE(window.Ready());
        Core.Canvas = window.Canvas();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << canvas.GetWidth() << " x " << canvas.GetHeight()
                                            << ", camera " << c.CameraX << "," << c.CameraY);
            Game.ActiveCamera->PlaceAt(c.CameraX, c.CameraY, c.CameraZ);
            TestNatives().Calls.clear();
            Call(script, "round_trip", c.World[0], c.World[1], c.World[2]);
            const auto& calls = TestNatives().Calls;
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_EQ(
                calls[0].Args, (std::vector<cell> { c.Screen[0], c.Screen[1], c.Screen[2], -1 }));
            // Back to the world: the same x and y.
            EXPECT_EQ(calls[1].Args, (std::vector<cell> { c.World[0], c.World[1], -1 }));

            // The screen's top-left corner is the camera less the halves.
            TestNatives().Calls.clear();
            Call(script, "to_world", 0, 0);
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].Args, (std::vector<cell> { c.CameraX - 400, c.CameraY - 300, -1 }));
        }
    }
    Core.Canvas = Window->Canvas();
}

// At the edges of the 32-bit world a point the view shows converts exactly, and one past
// what a cell holds answers the nearest value a cell holds, as the render pass places
// what it draws: the other edge of the world never converts to a point on the screen.
TEST_F(NativesDisplay, ConversionsAtTheEdgesOfTheWorldAnswerTheNearestCell)
{
    constexpr cell Min = INT32_MIN, Max = INT32_MAX;
    NbScript& script = Script("positionnatives");
    NbGLTestWindow window(800, 600);
    ASSERT_TRUE(window.Ready());
    Core.Canvas = window.Canvas();
    Game.ActiveCamera = &Game.DefaultCamera;
    const struct {
        cell Camera;
        std::array<cell, 3> World, Screen;
    } toScreen[] = {
        { Min, { Min, Min + 5, Min }, { 400, 305, 0 } },
        { Max, { Max, Max - 5, Max }, { 400, 295, 0 } },
        { Min, { Max, Max, Max }, { Max, Max, Max } },
        { Max, { Min, Min, Min }, { Min, Min, Min } },
    };
    for (const auto& c : toScreen) {
        SCOPED_TRACE(testing::Message() << "camera at " << c.Camera << ", world " << c.World[0]);
        Game.ActiveCamera->PlaceAt(c.Camera, c.Camera, c.Camera);
        TestNatives().Calls.clear();
        Call(script, "round_trip", c.World[0], c.World[1], c.World[2]);
        ASSERT_EQ(TestNatives().Calls.size(), 2u);
        EXPECT_EQ(TestNatives().Calls[0].Args,
            (std::vector<cell> { c.Screen[0], c.Screen[1], c.Screen[2], -1 }));
    }
    const struct {
        cell Camera;
        cell ScreenX, ScreenY;
        std::array<cell, 2> World;
    } toWorld[] = {
        { Min, 400, 300, { Min, Min } },
        { Min, 0, 0, { Min, Min } },
        { Max, 799, 599, { Max, Max } },
        { Max, 400, 300, { Max, Max } },
        { Max, Min, Min, { -401, -301 } },
    };
    for (const auto& c : toWorld) {
        SCOPED_TRACE(testing::Message() << "camera at " << c.Camera << ", screen " << c.ScreenX);
        Game.ActiveCamera->PlaceAt(c.Camera, c.Camera, 0);
        TestNatives().Calls.clear();
        Call(script, "to_world", c.ScreenX, c.ScreenY);
        ASSERT_EQ(TestNatives().Calls.size(), 1u);
        EXPECT_EQ(TestNatives().Calls[0].Args, (std::vector<cell> { c.World[0], c.World[1], -1 }));
    }
    Core.Canvas = Window->Canvas();
}

TEST_F(NativesDisplay, VisibilityOnScreenAtTheEdgesOfTheCanvas)
{
    NbScript& script = Script("geometrynatives");
    NbGLTestWindow window(800, 600);
    ASSERT_TRUE(window.Ready());
    Core.Canvas = window.Canvas();
    Game.ActiveCamera = &Game.DefaultCamera;
    Game.ActiveCamera->PlaceAt(400, 300, 0);
    auto square = std::make_unique<NbTexture>(); // its own size counts, no pixels needed
    square->Width = 32;
    square->Height = 32;
    struct Case {
        int32_t X, Y;
        bool Image;
        int32_t MarginX, MarginY;
        cell Visible;
    };
    const Case cases[] = {
        { -31, 0, true, 0, 0, 1 }, // one column on the screen
        { -32, 0, true, 0, 0, 0 },
        { -32, 0, true, 1, 0, 1 },
        { 0, -32, true, 0, 1, 1 },
        { 799, 599, false, 0, 0, 1 }, // 3 x 3 without an image
        { 800, 0, false, 0, 0, 0 },
        { 0, 600, false, 0, 0, 0 },
        { 800, 0, false, 1, 0, 1 },
        { 400, 300, true, -399, 0, 1 },
        { 400, 300, true, -400, 0, 0 }, // no area left
        { 100, 100, true, -100, -100, 1 },
        { 99, 100, true, -132, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y << (c.Image ? " image" : "")
                                        << " margins " << c.MarginX << "," << c.MarginY);
        NbEntity& entity = Add(0, 0, c.X, c.Y, c.Image ? square.get() : nullptr);
        EXPECT_EQ(Call(script, "on_screen", HandleOf(entity), c.MarginX, c.MarginY), c.Visible);
        entity.Image = nullptr;
    }
    Core.Canvas = Window->Canvas();
}

// DrawImage places an image by its position type, draws hidden entities, culls what lies
// wholly off the screen (its changed flag then stays) and draws only inside a frame.
TEST_F(NativesDisplay, DrawImagePlacesByPositionTypeAndCulls)
{
    NbScript& script = Script("drawingnatives");
    NbTexture* red = Image(8, 8, Red);
    struct Case {
        const char* Name;
        int32_t Kind, PosType, X, Y;
        float ShiftX, ShiftY;
        bool Camera; // at (100, 100): the screen's corner is world (68, 76)
        bool Drawn;
        int Left, Top; // of the red pixels; -1: none visible
    };
    const Case cases[] = {
        { "world", 0, 0, 10, 10, 0, 0, false, true, 10, 10 },
        { "world through the camera", 0, 0, 78, 86, 0, 0, true, true, 10, 10 },
        // Its reported position: trunc(10 + 2.7), trunc(10 - 1.2).
        { "world animated, shifted", 1, 0, 10, 10, 2.7f, -1.2f, false, true, 12, 8 },
        // The screen position plus the shift truncated: 10 + 2, 10 - 1.
        { "screen from the far edges", 0, 1, -10, -10, 0, 0, true, true, 54, 38 },
        { "screen interface, shifted", 2, 1, 10, 10, 2.7f, -1.2f, false, true, 12, 9 },
        { "screen, huge shift", 2, 1, 10, 10, 3e9f, 0, false, false, -1, -1 },
        { "other type: the corner", 0, 2, 30, 30, 0, 0, true, true, 0, 0 },
        { "left edge: still drawn", 0, 0, -8, 0, 0, 0, false, true, -1, -1 },
        { "left edge: culled", 0, 0, -9, 0, 0, 0, false, false, -1, -1 },
        { "right edge: drawn", 0, 0, 63, 0, 0, 0, false, true, 63, 0 },
        { "right edge: culled", 0, 0, 64, 0, 0, 0, false, false, -1, -1 },
        { "bottom edge: culled", 0, 0, 0, 48, 0, 0, false, false, -1, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Game.ActiveCamera = c.Camera ? &Game.DefaultCamera : nullptr;
        Game.DefaultCamera.PlaceAt(100, 100, 0);
        NbEntity& entity = Add(c.Kind, c.PosType, c.X, c.Y, red);
        if (c.Kind != 0) {
            auto& animated = static_cast<NbAnimateEntity&>(entity);
            animated.ShiftX = c.ShiftX;
            animated.ShiftY = c.ShiftY;
        }
        entity.Hidden = 1; // hidden entities are drawn all the same
        entity.Changed = 1;
        Renderer.Clear(true);
        Core.Drawing = 1;
        EXPECT_EQ(Call(script, "draw", HandleOf(entity)), 0);
        const NbCoverage cover = Read().Cover(Red);
        EXPECT_EQ(entity.Changed, c.Drawn ? 0 : 1);
        if (c.Left < 0) {
            EXPECT_EQ(cover.Count, 0);
        } else {
            EXPECT_EQ(cover.Left, c.Left);
            EXPECT_EQ(cover.Top, c.Top);
        }

        // Outside a frame: -1, nothing drawn.
        Renderer.Clear(true);
        Core.Drawing = 0;
        entity.Changed = 1;
        EXPECT_EQ(Call(script, "draw", HandleOf(entity)), -1);
        EXPECT_EQ(Read().Cover(Red).Count, 0);
        EXPECT_EQ(entity.Changed, 1);
        entity.Image = nullptr;
    }
    Core.Drawing = 1;
    EXPECT_EQ(Call(script, "draw", 0), 0);
}

// Image entities share one registered texture, and DrawImage shows it.
TEST_F(NativesDisplay, ImageEntitiesDrawTheirSharedImage)
{
    NbScript& script = Script("drawingnatives");
    std::filesystem::create_directories(Dir / "images");
    ASSERT_TRUE(WriteTga((Dir / "images/hero.tga").string(), SolidImage(6, 4, Green)));
    const cell first = Call(script, "image", 1);
    const cell second = Call(script, "image", 2);
    NbEntity* a = GetEntityRegistry().Resolve(static_cast<uint32_t>(first));
    NbEntity* b = GetEntityRegistry().Resolve(static_cast<uint32_t>(second));
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->Image, b->Image);
    EXPECT_EQ(a->Image->Width, 6);
    a->X = 3;
    a->Y = 5;
    b->X = 40;
    b->Y = 30;
    Renderer.Clear(true);
    Core.Drawing = 1;
    EXPECT_EQ(Call(script, "draw", first), 0);
    EXPECT_EQ(Call(script, "draw", second), 0);
    const NbSnapshot frame = Read();
    EXPECT_EQ(frame.At(3, 5), Green);
    EXPECT_EQ(frame.At(45, 33), Green);
    EXPECT_EQ(frame.Cover(Green).Count, 2 * 6 * 4);
    // A level frame does not draw them: they are hidden.
    Renderer.Clear(true);
    Game.RenderFrame();
    EXPECT_EQ(Read().Cover(Green).Count, 0);
}

TEST_F(NativesDisplay, RingsOfPointsSurroundTheHotSpot)
{
    NbScript& script = Script("drawingnatives");
    NbEntity& entity = Add(0, 0, 22, 14);
    entity.HotSpotX = 10;
    entity.HotSpotY = 10; // at (32, 24)
    Renderer.Clear(true);
    EXPECT_EQ(Call(script, "ring", HandleOf(entity), Bits(20.0f)), 10);
    // Points land within a pixel of where they are asked for (the line rule).
    NbSnapshot frame = Read();
    const NbCoverage ring = frame.Cover(White);
    EXPECT_NEAR(ring.Right, 52, 1); // the first point, at angle 0
    EXPECT_NEAR(ring.Left, 12, 1);
    EXPECT_GE(ring.Top, 24 - 10 - 1); // half as high as wide
    EXPECT_LE(ring.Bottom, 24 + 10 + 1);
    EXPECT_GE(ring.Count, 60);
    EXPECT_EQ(frame.At(32, 24), Black);

    // Radius 0: one point, on the hot spot; through the camera as well.
    Game.ActiveCamera = &Game.DefaultCamera;
    Game.DefaultCamera.PlaceAt(1000, 1000, 0);
    entity.X = 990;
    entity.Y = 990;
    Renderer.Clear(true);
    EXPECT_EQ(Call(script, "ring", HandleOf(entity), Bits(0.0f)), 10);
    const NbCoverage point = Read().Cover(White);
    EXPECT_EQ(point.Count, 1);
    EXPECT_NEAR(point.Left, 32, 1);
    EXPECT_NEAR(point.Top, 24, 1);

    // At the edges of the 32-bit world the ring still surrounds the hot spot where the
    // render pass draws the entity, the hot spot even past the last position.
    constexpr int32_t Min = INT32_MIN, Max = INT32_MAX;
    const struct {
        int32_t Camera, Position, HotSpot, Screen;
    } edges[] = {
        { Min, Min, 0, 32 },
        { Min, Min + 5, 3, 40 },
        { Max, Max - 3, 10, 39 },
        { Max, Max, -5, 27 },
    };
    for (const auto& edge : edges) {
        SCOPED_TRACE(testing::Message() << "camera at " << edge.Camera << ", entity at "
                                        << edge.Position << " + " << edge.HotSpot);
        Game.DefaultCamera.PlaceAt(edge.Camera, edge.Camera, 0);
        entity.X = entity.Y = edge.Position;
        entity.HotSpotX = entity.HotSpotY = edge.HotSpot;
        Renderer.Clear(true);
        EXPECT_EQ(Call(script, "ring", HandleOf(entity), Bits(0.0f)), 10);
        const NbCoverage at = Read().Cover(White);
        EXPECT_EQ(at.Count, 1);
        EXPECT_NEAR(at.Left, edge.Screen, 1);
        EXPECT_NEAR(at.Top, edge.Screen - 8, 1);
    }

    // Radii that are no number or beyond any screen draw nothing harmful.
    for (const float radius : { std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f })
        EXPECT_EQ(Call(script, "ring", HandleOf(entity), Bits(radius)), 10) << radius;
    EXPECT_EQ(Call(script, "ring", 0, Bits(5.0f)), 10);
}

TEST_F(NativesDisplay, LinesRectanglesAndBarsLandWhereTheyAreAsked)
{
    NbScript& script = Script("drawingnatives");
    Renderer.Clear(true);
    // The colour cells keep their low bytes: 256 is 0.
    EXPECT_EQ(Call(script, "line", 5, 5, 20, 5), -1);
    EXPECT_EQ(Read().At(12, 5), Green);

    Game.ActiveCamera = &Game.DefaultCamera;
    Game.DefaultCamera.PlaceAt(132, 124, 0); // the screen's corner is world (100, 100)
    Renderer.Clear(true);
    EXPECT_EQ(Call(script, "filled", 110, 112, 4, 3, 1), -1);
    NbCoverage box = Read().Cover(Blue);
    EXPECT_EQ(box.Left, 10);
    EXPECT_EQ(box.Top, 12);
    EXPECT_EQ(box.Count, 12);
    Renderer.Clear(true);
    EXPECT_EQ(Call(script, "filled", 10, 12, 4, 3, 0), -1); // screen pixels
    box = Read().Cover(Blue);
    EXPECT_EQ(box.Left, 10);
    EXPECT_EQ(box.Top, 12);
    Game.ActiveCamera = nullptr;
    Renderer.Clear(true);
    EXPECT_EQ(Call(script, "filled", 20, 22, 4, 3, 1), -1); // world, no camera: as given
    EXPECT_EQ(Read().Cover(Blue).Left, 20);
    Renderer.Clear(true);
    EXPECT_EQ(Call(script, "faint", 10, 10), -1);
    EXPECT_EQ(Read().CountOther(Black), 0);

    Renderer.SetClearColour(wxColour(255, 255, 255));
    Renderer.Clear(true);
    EXPECT_EQ(Call(script, "movie", Bits(0.0f), 5), 10);
    EXPECT_EQ(Read().CountOther(White), 0);
    EXPECT_EQ(Call(script, "movie", Bits(2.0f), 5), 10);
    const NbSnapshot bars = Read();
    EXPECT_EQ(bars.At(10, 4), Black);
    EXPECT_EQ(bars.At(10, 5), White);
    EXPECT_EQ(bars.At(10, Height - 6), White);
    EXPECT_EQ(bars.At(10, Height - 5), Black);
    Renderer.SetClearColour(wxColour(0, 0, 0));
}

// A font of 16 x 8 solid glyphs of 8 x 8 pixels: texts made by scripts show on the next frame,
// change with SetText, and measure glyph by glyph.
TEST_F(NativesDisplay, FontsAndTextControlsShowOnTheNextFrame)
{
    NbScript& script = Script("drawingnatives");
    ASSERT_TRUE(WriteTga("font.tga", SolidImage(128, 64, White, 255)));
    const int32_t fontsBefore = Renderer.FontCount();
    EXPECT_EQ(Call(script, "font", 0, 8, 32, 0), -1);
    EXPECT_EQ(Call(script, "font", 8, 0, 32, 0), -1);
    EXPECT_EQ(Call(script, "font", -3, 8, 32, 0), -1);
    EXPECT_EQ(Call(script, "font_missing"), -1);
    EXPECT_EQ(Renderer.FontCount(), fontsBefore);
    const cell high = Call(script, "font", 16, 8, 200, 0);
    ASSERT_GE(high, 0);
    ASSERT_NE(Renderer.Font(high), nullptr);
    EXPECT_EQ(Renderer.Font(high)->FirstCharacter, -56); // 200 as a signed byte
    const cell font = Call(script, "font", 16, 8, 32, 0); // 8 x 8 glyphs from the blank
    ASSERT_GE(font, 0);

    EXPECT_EQ(Call(script, "width", font, 2, 1), 8 + 2 + 8 + 2);
    EXPECT_EQ(Call(script, "width", font, 2, 0), 0);
    EXPECT_EQ(Call(script, "width", -1, 2, 1), 0);
    EXPECT_EQ(Call(script, "width", 999, 2, 1), 0); // names no font

    const cell text = Call(script, "text", font, 4, 6, 0);
    ASSERT_NE(text, 0);
    Renderer.Clear(true);
    Game.RenderFrame();
    NbCoverage shown = Read().Cover(White);
    EXPECT_EQ(shown.Left, 4);
    EXPECT_EQ(shown.Top, 6);
    EXPECT_EQ(shown.Right, 4 + 8 + 1 + 8 - 1);
    EXPECT_EQ(shown.Bottom, 6 + 7);

    // One glyph, right-aligned at x: it ends before x.
    EXPECT_EQ(Call(script, "set_text", text, 1), -1);
    Renderer.Clear(true);
    Game.RenderFrame();
    shown = Read().Cover(White);
    EXPECT_GT(shown.Count, 0);
    EXPECT_LT(shown.Right, 4);
}

// A TGA header of a kind the engine does not read, followed by enough bytes for any
// pixels it announces.
std::string RefusedTga(uint8_t colourMapType, uint8_t imageType)
{
    std::string bytes(18, '\0');
    bytes[1] = static_cast<char>(colourMapType);
    bytes[2] = static_cast<char>(imageType);
    if (colourMapType != 0) {
        bytes[5] = 2; // two entries of 24 bits
        bytes[7] = 24;
    }
    bytes[12] = 8; // 8 x 8
    bytes[14] = 8;
    bytes[16] = colourMapType != 0 ? 8 : 32;
    bytes[17] = 0x28;
    return bytes + std::string(8 * 8 * 4, '\x7F');
}

// A font file that cannot be read answers -1 as before; the game's maker learns which file
// and why on standard error, once however often the script asks, and no message box
// holds the game.
TEST_F(NativesDisplay, AFontFileThatCannotBeReadIsNamedOnceWithoutAMessageBox)
{
    NbScript& script = Script("drawingnatives");
    Dir.Write("fonts/words.tga", "these are words, not the pixels of a picture");
    Dir.Write("fonts/runlength.tga", RefusedTga(0, 10));
    Dir.Write("fonts/mapped.tga", RefusedTga(1, 1));
    Dir.Write("fonts/short.tga", std::string(12, '\0'));
    const struct {
        cell Which;
        const char* File;
        const char* Why;
    } cases[] = {
        { 0, "fonts/none.tga", "not found in the data pack or the data folder" },
        { 1, "fonts/words.tga", "not a TGA image the engine can read" },
        { 2, "fonts/runlength.tga", "not a TGA image the engine can read" },
        { 3, "fonts/mapped.tga", "not a TGA image the engine can read" },
        { 4, "fonts/short.tga", "not a TGA image the engine can read" },
    };
    const int32_t fontsBefore = Renderer.FontCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        Core.Diagnostics.clear();
        EXPECT_EQ(Call(script, "font_file", c.Which), -1);
        EXPECT_EQ(Call(script, "font_file", c.Which), -1);
        EXPECT_EQ(Core.Diagnostics,
            std::vector<std::string> {
                std::string("nbengine: font ") + c.File + ": " + c.Why + "; AddFont answers -1" });
        EXPECT_TRUE(Core.Messages.empty()) << Core.Messages[0].Text;
    }
    // A file that is there but cannot be read (an entry of the data pack that is listed but
    // spoilt) is named by the data files, as damaged, and not again here as missing.
    const std::string pack = BuildDataPack({ { "fonts/spoilt.tga", std::string(200, 'f') } });
    Dir.Write("Game.dat", NbSpoilPackEntry(pack, "fonts/spoilt.tga"));
    Core.PackFileName = "Game.dat";
    ASSERT_TRUE(Core.ReadPackIndex());
    Core.Diagnostics.clear();
    EXPECT_EQ(Call(script, "font_file", 5), -1);
    EXPECT_EQ(Call(script, "font_file", 5), -1);
    EXPECT_EQ(Core.Diagnostics,
        std::vector<std::string> {
            "nbengine: data file fonts/spoilt.tga (Game.dat): damaged or cannot be read" });
    EXPECT_EQ(Renderer.FontCount(), fontsBefore);
}

// A forced blend mode holds for the sprites drawn after it until the render pass puts it
// back; an opaque texture (an alpha-test record) drawn at 75 % opacity shows which.
TEST_F(NativesDisplay, ForcedBlendModesApplyToTheNextSprites)
{
    NbScript& script = Script("drawingnatives");
    NbTexture* red = Image(8, 8, Red);
    ASSERT_TRUE(Renderer.Texture(red->Handle)->AlphaTest);
    NbEntity& entity = Add(0, 1, 10, 10, red);
    entity.Transparency = 0.75f;
    struct Step {
        cell Mode;
        int32_t Forced; // the renderer's forced mode afterwards
        bool Blended;
    };
    const Step steps[] = {
        { 3, NbBlendAlpha, true },
        { 4, NbBlendAlpha, true }, // other values leave it
        { 1, NbBlendPerTexture, false },
        { 2, NbBlendAlphaTest, false },
        { 0, NbBlendAlphaTest, false },
        { 3, NbBlendAlpha, true },
    };
    Core.Drawing = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Mode);
        Game.Redraw = 0;
        EXPECT_EQ(Call(script, "mode", step.Mode), -1);
        EXPECT_EQ(Game.Redraw, 1);
        EXPECT_EQ(Renderer.ForcedBlendMode, step.Forced);
        Renderer.Clear(true);
        Call(script, "draw", HandleOf(entity));
        const NbRgb seen = Read().At(12, 12);
        if (step.Blended)
            EXPECT_TRUE(Near(seen, NbRgb { 191, 0, 0 }, 3)) << seen;
        else
            EXPECT_EQ(seen, Red);
    }
}

} // namespace
