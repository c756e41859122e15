// The render pass with a real GL context (display test): what a frame draws and where, in
// which order, with which events, see-through objects and the fade overlay, read back from
// the canvas.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/glcanvas.h>
#include <wx/wfstream.h>

#include "engine/game.h"
#include "render/renderer.h"
#include "script/native_table.h"
#include "script/script.h"
#include "script/script_event.h"
#include "tests/render/gl_suite.h"
#include "tests/render/renderer_fixture.h"
#include "tests/support/test_support.h"
#include "tests/world/synthetic_images.h"
#include "world/camera.h"
#include "world/interface_entity.h"
#include "world/spatial_index.h"

namespace {

constexpr int Width = 64;
constexpr int Height = 48;

// An application core whose canvas is the test window's.
class CanvasAppCore : public NbTestAppCore {
public:
    wxWindow* CanvasWindow() const override { return Canvas; }
    wxWindow* Canvas = nullptr;
};

// What the frame-event handlers reported, and what a test does from inside them.
struct FrameEvent {
    cell Kind, Other, Parameter, Value1, Value2, Value3;
    bool operator==(const FrameEvent&) const = default;
};
std::vector<FrameEvent> Events;
std::function<void(const FrameEvent&)> OnEvent;

cell Record(AMX*, const cell* params)
{
    if (params[0] < static_cast<cell>(6 * sizeof(cell)))
        return 0;
    const FrameEvent event { params[1], params[2], params[3], params[4], params[5], params[6] };
    Events.push_back(event);
    if (OnEvent)
        OnEvent(event);
    return 0;
}
const AMX_NATIVE_INFO RecordNatives[] = { { "record", Record }, { nullptr, nullptr } };

std::ostream& operator<<(std::ostream& out, const FrameEvent& e)
{
    return out << "{" << e.Kind << " " << e.Other << " " << e.Parameter << "}";
}

class RenderPass : public NbGLSuite<Width, Height> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NbGLSuite::SetUp());
        Core.Canvas = Window->Canvas();
        Engine.RendererOverride = &Renderer;
        Game.ActiveCamera = nullptr; // the view's origin at (0, 0)
        Game.FadeOn = 0;
        Engine.Running = 1;
        Events.clear();
        OnEvent = nullptr;
    }
    void TearDown() override
    {
        Script.reset();
        SetScriptNativeTables({});
        Engine.ClearLevel();
        Engine.RendererOverride = nullptr;
        Renderer.DetachCanvas();
    }

    // A texture of the level drawn in one colour; optionally an alpha-255 footprint mask.
    NbTexture& Image(int32_t width, int32_t height, const NbRgb& colour)
    {
        auto texture = std::make_unique<NbTexture>();
        texture->Id = NextTextureId++;
        texture->Width = width;
        texture->Height = height;
        texture->Handle = Renderer.CreateTextureFromImage(SolidImage(width, height, colour), false);
        NbTexture& made = *texture;
        Engine.Textures[made.Id] = std::move(texture);
        return made;
    }
    NbTexture& Mask(int32_t width, int32_t height, NbRgba fill)
    {
        auto texture = MakeImage(width, height, fill);
        texture->Id = NextTextureId++;
        NbTexture& made = *texture;
        Engine.Textures[made.Id] = std::move(texture);
        return made;
    }
    // An entity of the level at (x, y), filed in the spatial index.
    template <typename T = NbEntity>
    T& Add(int32_t id, int32_t x, int32_t y, NbTexture* image, int32_t layer = 0)
    {
        auto entity = std::make_unique<T>();
        entity->Id = id;
        entity->X = x;
        entity->Y = y;
        entity->Layer = layer;
        entity->IsTile = 0;
        entity->Image = image;
        T& added = *entity;
        Engine.Entities[id] = std::move(entity);
        GetSpatialIndex().Insert(added);
        return added;
    }
    NbSnapshot Frame()
    {
        Renderer.Clear(true);
        Game.RenderFrame();
        std::vector<uint8_t> bytes(size_t(Height) * ((Width * 3 + 3) & ~3));
        Renderer.ReadPixels(bytes.data(), 0, 0, Width, Height);
        return NbSnapshot(Width, Height, std::move(bytes));
    }
    // Loads the frame-event script: with no entity, its handlers of the frame's first and
    // last events; given an entity, as that entity's script, its handlers of the events
    // about that entity (which go to the entity's own scripts only).
    void ListenToFrameEvents(NbEntity* entity = nullptr)
    {
        SetScriptNativeTables({ RecordNatives });
        auto script = std::make_unique<NbScript>();
        wxFFileInputStream in(NB_RENDER_SCRIPT_DIR "/frame_events.amx");
        ASSERT_EQ(script->LoadScriptFromStream(in), 0);
        if (entity == nullptr) {
            script->AddCommandEvent(NBEVENT_ONBEGINFRAME, "begin_frame", 0, 0);
            script->AddCommandEvent(NBEVENT_ONENDFRAME, "end_frame", 0, 0);
            Script = std::move(script);
            return;
        }
        script->AddCommandEvent(NBEVENT_ONBEFORERENDER, "before_render", 0, 0);
        script->AddCommandEvent(NBEVENT_ONAFTERRENDER, "after_render", 0, 0);
        script->SetOwner(entity);
        entity->Script = script.release();
    }
    static FrameEvent About(int32_t kind, const NbEntity& entity)
    {
        const cell handle = static_cast<cell>(entity.GetHandle());
        return FrameEvent { kind, handle, handle, 0, 0, 0 };
    }
    static FrameEvent Whole(int32_t kind) { return FrameEvent { kind, 0, 0, 0, 0, 0 }; }

    CanvasAppCore Core;
    NbTempDir Dir;
    NbScopedWorkingDirectory InDir { Dir.Path() };
    NbGame Game;
    NbEngine& Engine = Game.Engine;
    std::unique_ptr<NbScript> Script;
    int32_t NextTextureId = 1000;
};

} // namespace

TEST_F(RenderPass, LaterEntitiesCoverEarlierOnesByLayerZAndId)
{
    struct Side {
        int32_t Layer, Z, HotSpotY;
    };
    struct Case {
        const char* Name;
        Side Red, Green; // red has id 1, green id 2
        NbRgb Seen;
    };
    const Case cases[] = {
        { "greater z on top", { 0, 5, 0 }, { 0, 1, 0 }, Red },
        { "smaller z below", { 0, 1, 0 }, { 0, 5, 0 }, Green },
        { "equal keys: the greater id on top", { 0, 0, 0 }, { 0, 0, 0 }, Green },
        { "higher layer on top", { 3, 0, 0 }, { 0, 9, 0 }, Red },
        { "play layer: lower feet in front", { 1, 0, 10 }, { 1, 9, 0 }, Red },
        { "play layer: higher feet behind", { 1, 0, 0 }, { 1, -9, 10 }, Green },
        { "layer 4 is never drawn", { 4, 0, 0 }, { 0, 0, 0 }, Green },
    };
    NbTexture& red = Image(8, 8, Red);
    NbTexture& green = Image(8, 8, Green);
    for (const Case& c : cases) {
        NbEntity& r = Add(1, 10, 10, &red, c.Red.Layer);
        r.Z = c.Red.Z;
        r.HotSpotY = c.Red.HotSpotY;
        NbEntity& g = Add(2, 10, 10, &green, c.Green.Layer);
        g.Z = c.Green.Z;
        g.HotSpotY = c.Green.HotSpotY;
        EXPECT_EQ(Frame().At(12, 12), c.Seen) << c.Name;
        EXPECT_EQ(Game.Redraw, 0);
        Engine.Entities.clear();
    }
}

TEST_F(RenderPass, EntitiesLandWhereTheCameraAndTheScreenEdgesPutThem)
{
    NbTexture& red = Image(4, 4, Red);
    struct Case {
        const char* Name;
        int32_t PosType, X, Y;
        bool Camera;
        int Left, Top;
    };
    const Case cases[] = {
        { "world, no camera", 0, 7, 9, false, 7, 9 },
        // The camera at (100, 50) is the centre: the view starts at (68, 26).
        { "world, camera", 0, 70, 30, true, 2, 4 },
        { "screen, camera ignored", 1, 7, 9, true, 7, 9 },
        { "screen, negative from the right and bottom", 1, -10, -8, false, 54, 40 },
    };
    for (const Case& c : cases) {
        Game.DefaultCamera.X = 100;
        Game.DefaultCamera.Y = 50;
        Game.ActiveCamera = c.Camera ? &Game.DefaultCamera : nullptr;
        NbEntity& entity = Add(1, c.X, c.Y, &red);
        entity.PosType = c.PosType;
        GetSpatialIndex().Insert(entity);
        const NbCoverage seen = Frame().Cover(Red);
        EXPECT_EQ(seen.Left, c.Left) << c.Name;
        EXPECT_EQ(seen.Top, c.Top) << c.Name;
        EXPECT_EQ(seen.Count, 16) << c.Name;
        Engine.Entities.clear();
    }
}

TEST_F(RenderPass, InterfaceEntitiesAddTheirShiftAndDrawTheirText)
{
    NbTexture& red = Image(4, 4, Red);
    auto& label = Add<NbInterfaceEntity>(1, 5, 6, &red, 3);
    label.PosType = 1;
    label.ShiftX = 2.9f; // whole pixels only
    label.ShiftY = -1.5f;
    GetSpatialIndex().Insert(label);
    NbCoverage seen = Frame().Cover(Red);
    EXPECT_EQ(seen.Left, 7);
    EXPECT_EQ(seen.Top, 5);

    // Two solid 8 x 8 glyphs from 'A'.
    label.Image = nullptr;
    label.ShiftX = label.ShiftY = 0;
    label.FontTexture = Renderer.AddFont(SolidImage(16, 8, White, 255), 2, 1, 'A', false);
    label.Text = "AB";
    seen = Frame().Cover(White);
    EXPECT_EQ(seen.Left, 5);
    EXPECT_EQ(seen.Top, 6);
    EXPECT_EQ(seen.Bottom, 13);
    EXPECT_GE(seen.Right, 5 + 15);
    label.Hidden = 1;
    EXPECT_EQ(Frame().Cover(White).Count, 0);
}

TEST_F(RenderPass, HiddenEntitiesShowOnlyInTheEditorOutsidePlay)
{
    NbTexture& red = Image(4, 4, Red);
    struct Case {
        uint8_t Running;
        int32_t EditorMode;
        uint8_t Hidden;
        bool Drawn;
    };
    const Case cases[] = {
        { 1, 0, 1, false },
        { 1, 1, 1, false },
        { 0, 0, 1, false },
        { 0, 1, 1, true },
        { 1, 0, 0, true },
        { 0, 1, 0, true },
    };
    NbEntity& entity = Add(1, 10, 10, &red);
    for (const Case& c : cases) {
        Engine.Running = c.Running;
        Core.EditorMode = c.EditorMode;
        entity.Hidden = c.Hidden;
        EXPECT_EQ(Frame().Cover(Red).Count, c.Drawn ? 16 : 0)
            << int(c.Running) << int(c.EditorMode) << int(c.Hidden);
    }
}

TEST_F(RenderPass, OutsidePlayTheViewReachesFiftyPixelsFurther)
{
    NbTexture& red = Image(4, 4, Red);
    NbEntity& left = Add(1, -53, 0, &red); // reaches x = -50
    NbEntity& below = Add(2, 0, Height + 49, &red);
    Add(3, -54, 0, &red); // reaches x = -51
    for (uint8_t running : { 0, 1 }) {
        Engine.Running = running;
        Frame();
        const std::vector<NbEntity*> expected
            = running ? std::vector<NbEntity*> {} : std::vector<NbEntity*> { &left, &below };
        EXPECT_EQ(Game.VisibleEntities, expected) << int(running);
    }
}

// A camera at the edge of the 32-bit world shows what stands there at the centre of the
// screen and collects nothing beyond the view, in play and with the editor's margin.
TEST_F(RenderPass, AtTheEdgesOfTheWorldTheViewCollectsWhatItShows)
{
    constexpr int32_t Min = INT32_MIN, Max = INT32_MAX;
    NbTexture& red = Image(4, 4, Red);
    NbTexture& blue = Image(4, 4, Blue);
    const struct {
        int32_t X, Y;
    } cameras[] = { { Min, Min }, { Max, Max }, { Min, Max }, { Max, Min } };
    for (const auto& camera : cameras) {
        for (uint8_t running : { 1, 0 }) {
            SCOPED_TRACE(testing::Message() << "camera at " << camera.X << ", " << camera.Y
                                            << (running ? ", in play" : ", outside play"));
            Engine.Running = running;
            const int32_t margin = running ? 0 : 50;
            Game.DefaultCamera.PlaceAt(camera.X, camera.Y, 0);
            Game.ActiveCamera = &Game.DefaultCamera;
            // At the camera (the square kept inside the world), and just past the far side
            // of the view (and its margin), on the same row.
            const int32_t x = camera.X == Max ? Max - 3 : camera.X;
            const int32_t y = camera.Y == Max ? Max - 3 : camera.Y;
            NbEntity& shown = Add(1, x, y, &red);
            const int32_t beyond
                = camera.X == Min ? Min + Width / 2 + margin : Max - Width / 2 - margin - 4;
            Add(2, beyond, y, &blue);

            const NbSnapshot frame = Frame();
            EXPECT_EQ(Game.VisibleEntities, std::vector<NbEntity*> { &shown });
            const NbCoverage seen = frame.Cover(Red);
            EXPECT_EQ(seen.Count, 16);
            EXPECT_EQ(seen.Left, Width / 2 - (camera.X == Max ? 3 : 0));
            EXPECT_EQ(seen.Top, Height / 2 - (camera.Y == Max ? 3 : 0));
            Engine.Entities.clear();
        }
    }
}

// The camera follows a green 16 x 16 object; a red one stands 4 pixels lower, its mask
// covering the green one's footprint.
TEST_F(RenderPass, ObjectsInFrontOfTheFollowedEntityBecomeSeeThrough)
{
    NbTexture& greenImage = Image(16, 16, Green);
    NbTexture& redImage = Image(16, 16, Red);
    NbEntity& followed = Add(1, 20, 10, &greenImage, 1);
    followed.MaskImage = &Mask(16, 16, { 128, 128, 0, 255 });
    followed.HotSpotY = 16;
    for (int32_t layer : { 1, 0 }) {
        NbEntity& front = Add(2, 20, 14, &redImage, layer);
        front.MaskImage = &Mask(16, 16, { 128, 128, 255, 255 });
        front.HotSpotY = 16;
        front.TransparentForCamera = 1;
        GetSpatialIndex().Insert(followed);
        Game.ActiveCamera = &Game.DefaultCamera;
        Game.DefaultCamera.SetFollowedEntity(&followed); // the view starts at (-12, -14)

        const NbSnapshot frame = Frame();
        if (layer == 1) { // drawn after the followed one: half transparent
            EXPECT_TRUE(Near(frame.At(40, 35), { 128, 128, 0 }, 3)) << frame.At(40, 35);
            EXPECT_TRUE(Near(frame.At(40, 42), { 128, 0, 0 }, 3)) << frame.At(40, 42);
            EXPECT_EQ(front.Changed, 1);
        } else { // on the floor, drawn before it: opaque
            EXPECT_EQ(frame.At(40, 42), Red);
            EXPECT_EQ(frame.At(40, 35), Green);
            EXPECT_EQ(front.Changed, 0);
        }
        EXPECT_EQ(frame.At(40, 26), Green);
        EXPECT_EQ(Renderer.ForcedBlendMode, NbBlendPerTexture);
        Game.DefaultCamera.SetFollowedEntity(nullptr);
        GetSpatialIndex().Remove(front);
        Engine.Entities.erase(2);
    }
}

TEST_F(RenderPass, TheFadeOverlayDarkensTheWholeFrame)
{
    NbTexture& red = Image(64, 48, Red);
    Add(1, 0, 0, &red);
    struct Case {
        uint8_t On;
        float Level;
        NbRgb Seen;
    };
    const Case cases[] = {
        { 0, 1.0f, Red },
        { 1, 0.0f, Red },
        { 1, 0.5f, { 128, 0, 0 } },
        { 1, 1.0f, Black },
    };
    for (const Case& c : cases) {
        Game.FadeOn = c.On;
        Game.FadeLevel = c.Level;
        const NbSnapshot frame = Frame();
        EXPECT_TRUE(Near(frame.At(5, 5), c.Seen, 2)) << frame.At(5, 5);
        EXPECT_TRUE(Near(frame.At(60, 40), c.Seen, 2)) << frame.At(60, 40);
    }
}

TEST_F(RenderPass, FrameEventsComeInOrderAroundEntitiesThatAskForThem)
{
    ListenToFrameEvents();
    NbTexture& red = Image(4, 4, Red);
    auto& label = Add<NbInterfaceEntity>(1, 5, 5, &red, 3);
    label.PosType = 1;
    label.Text = "AB"; // with image and text: one event before the sprite, one after the text
    label.EventOnRender = 1;
    NbEntity& plain = Add(2, 20, 20, &red);
    plain.EventOnRender = 1;
    NbEntity& hidden = Add(3, 30, 20, &red);
    hidden.EventOnRender = hidden.Hidden = 1;
    Add(4, 40, 20, &red); // asks for nothing
    NbEntity& imageless = Add(5, 40, 30, nullptr);
    imageless.EventOnRender = 1;
    for (NbEntity* entity : { static_cast<NbEntity*>(&label), &plain, &hidden, &imageless }) {
        GetSpatialIndex().Insert(*entity);
        ListenToFrameEvents(entity);
    }

    Game.FadeOn = 1;
    Game.FadeLevel = 0.0f;
    Frame();
    EXPECT_EQ(Events,
        (std::vector<FrameEvent> { Whole(NBEVENT_ONBEGINFRAME),
            About(NBEVENT_ONBEFORERENDER, plain), About(NBEVENT_ONAFTERRENDER, plain),
            About(NBEVENT_ONBEFORERENDER, label), About(NBEVENT_ONAFTERRENDER, label),
            Whole(NBEVENT_ONENDFRAME) }));
}

TEST_F(RenderPass, AFrameWithNothingToDrawEndsAfterItsFirstEvent)
{
    ListenToFrameEvents();
    NbTexture& red = Image(64, 48, Red);
    Add(1, 500, 500, &red); // out of view
    Game.FadeOn = 1;
    Game.FadeLevel = 1.0f;
    const NbSnapshot frame = Frame();
    EXPECT_EQ(Events, std::vector<FrameEvent> { Whole(NBEVENT_ONBEGINFRAME) });
    EXPECT_EQ(frame.At(5, 5), Black); // cleared, no overlay laid
    EXPECT_TRUE(Game.VisibleEntities.empty());
    EXPECT_EQ(Game.Redraw, 0);
}

TEST_F(RenderPass, NothingHappensWhileTheCanvasIsNotShown)
{
    ListenToFrameEvents();
    NbTexture& red = Image(4, 4, Red);
    Add(1, 10, 10, &red);
    wxWindow hiddenCanvas(Window->Frame(), wxID_ANY);
    hiddenCanvas.Hide();
    Core.Canvas = &hiddenCanvas;
    Game.Redraw = 1;
    Game.RenderFrame();
    EXPECT_TRUE(Events.empty());
    EXPECT_EQ(Game.Redraw, 1);
    EXPECT_TRUE(Game.VisibleEntities.empty());
    Core.Canvas = nullptr;
    Game.RenderFrame();
    EXPECT_TRUE(Events.empty());
}

// Handlers run inside the pass: what they change shows from that point on, and a blend
// mode a handler forces holds for that entity's sprite only.
TEST_F(RenderPass, HandlersActInsideThePass)
{
    ListenToFrameEvents();
    NbTexture& red = Image(8, 8, Red);
    NbTexture& green = Image(8, 8, Green);
    NbEntity& first = Add(1, 0, 0, &red);
    first.EventOnRender = 1;
    ListenToFrameEvents(&first);
    NbEntity& second = Add(2, 20, 0, &red);
    std::vector<int32_t> modesAfterSprite;
    OnEvent = [&](const FrameEvent& event) {
        if (event.Kind == NBEVENT_ONBEFORERENDER) {
            Renderer.ForcedBlendMode = NbBlendAlpha;
            second.Image = &green; // the next entity is drawn with its new image
        }
        if (event.Kind == NBEVENT_ONAFTERRENDER) {
            modesAfterSprite = { Renderer.BlendMode, Renderer.ForcedBlendMode };
            Game.FadeOn = 1; // the overlay at the end of this frame
            Game.FadeLevel = 0.5f;
        }
    };
    const NbSnapshot frame = Frame();
    EXPECT_EQ(modesAfterSprite, (std::vector<int32_t> { NbBlendAlpha, NbBlendPerTexture }));
    EXPECT_TRUE(Near(frame.At(2, 2), { 128, 0, 0 }, 2)) << frame.At(2, 2);
    EXPECT_TRUE(Near(frame.At(22, 2), { 0, 128, 0 }, 2)) << frame.At(22, 2);
}

// An entity that a handler destroys during the pass is skipped, even when a new entity may
// take its memory.
TEST_F(RenderPass, AnEntityAHandlerDestroysIsNotDrawn)
{
    NbTexture& red = Image(8, 8, Red);
    NbTexture& green = Image(8, 8, Green);
    NbEntity& first = Add(1, 0, 0, &red);
    first.EventOnRender = 1;
    ListenToFrameEvents(&first);
    NbEntity& doomed = Add(2, 20, 0, &red);
    // Drawn after the gone one: the list the pass walks must not lose its place.
    Add(3, 40, 0, &red);
    Add(5, 60, 0, &green);
    OnEvent = [&](const FrameEvent& event) {
        if (event.Kind != NBEVENT_ONBEFORERENDER || Engine.Entities.count(2) == 0)
            return;
        GetSpatialIndex().Remove(doomed);
        Engine.Entities.erase(2);
        auto replacement = std::make_unique<NbEntity>();
        replacement->Id = 4;
        replacement->IsTile = 0;
        replacement->X = 20;
        replacement->Image = &green;
        Engine.Entities[4] = std::move(replacement); // not in this frame's list
    };
    const NbSnapshot frame = Frame();
    EXPECT_EQ(frame.At(2, 2), Red);
    EXPECT_EQ(frame.At(22, 2), Black);
    EXPECT_EQ(frame.At(42, 2), Red);
    EXPECT_EQ(frame.At(62, 2), Green);
}
