// Keys as game-pad buttons and direction keys, the joystick's buttons, hat and stick as the
// loop polls them, and the editing mode's nudging, picking and dragging.
#include "script/script_event.h"
#include "tests/engine/loop_fixture.h"
#include "world/camera.h"
#include "world/spatial_index.h"

namespace {

// Key codes as the engine receives them; F3 equals the default key of pad slot 3.
constexpr int Left = 316;
constexpr int Up = 317;
constexpr int Right = 318;
constexpr int F3 = 344;
constexpr int F4 = 345;
constexpr int F6 = 347;
constexpr int F12 = 353;

using EventList = std::vector<std::vector<cell>>;

class Input : public LoopTest {
protected:
    // A running level whose one entity records every input event.
    void StartRecordingLevel()
    {
        // Id 5 runs a script that records every input event; ClearRecords drops whatever the start
        // fired.
        AddScripted(5, "recorder.amx");
        Engine.StartLevel();
        ClearRecords();
    }

    // (kind, parameter, value1, value2, value3) of every input event since the last clear.
    EventList Events() const
    {
        EventList events;
        for (const LoopRecord& record : Recorder().Records)
            events.push_back(record.Values);
        return events;
    }
};

TEST_F(Input, GamePadKeysPressTheirButtonsOnceAndRepeatTheirKeyEvents)
{
    StartRecordingLevel();
    EXPECT_EQ(KeyDown(F3), NbKeyResult::Skipped);
    EXPECT_EQ(KeyDown(F3), NbKeyResult::Skipped); // the key's auto-repeat
    EXPECT_EQ(KeyUp(F3), NbKeyResult::Skipped);
    // The button goes down once, before the first key event. The repeat adds only a key event, and
    // the release sends the button up before the key up.
    EXPECT_EQ(Events(),
        (EventList { { NBEVENT_ONBUTTONDOWN, 3, 0, 0, 0 }, { NBEVENT_ONKEYDOWN, F3, 0, 0, 0 },
            { NBEVENT_ONKEYDOWN, F3, 0, 0, 0 }, { NBEVENT_ONBUTTONUP, 3, 0, 0, 0 },
            { NBEVENT_ONKEYUP, F3, 0, 0, 0 } }));
    EXPECT_EQ(Engine.AnyInput, 1);
}

TEST_F(Input, KeyEventsCarryTheModifiersAndKeysOfNoSlotOnlyTheirKeyEvent)
{
    StartRecordingLevel();
    // The three flags after the key travel as value1 to value3 of the event: true, false, true
    // gives 1, 0, 1.
    KeyDown('A', true, false, true);
    KeyUp('A', false, true, false);
    EXPECT_EQ(Events(),
        (EventList { { NBEVENT_ONKEYDOWN, 'A', 1, 0, 1 }, { NBEVENT_ONKEYUP, 'A', 0, 1, 0 } }));
}

TEST_F(Input, AKeyOfTwoSlotsPressesBothLowerFirst)
{
    // Slots 2 and 7, at indices 1 and 6, both take 'J'.
    Game.PadKeys[1] = 'J';
    Game.PadKeys[6] = 'J';
    StartRecordingLevel();
    KeyDown('J');
    EXPECT_EQ(Events(),
        (EventList { { NBEVENT_ONBUTTONDOWN, 2, 0, 0, 0 }, { NBEVENT_ONBUTTONDOWN, 7, 0, 0, 0 },
            { NBEVENT_ONKEYDOWN, 'J', 0, 0, 0 } }));
}

TEST_F(Input, AMapWithFewerSlotsMatchesOnlyTheSlotsItHas)
{
    // Only slots 1 and 2 remain, and F3 belonged to slot 3.
    Game.PadKeys.resize(2);
    StartRecordingLevel();
    KeyDown(F3);
    // 343 is slot 2's default key (341 + 2), so it still presses button 2.
    KeyDown(343);
    EXPECT_EQ(Events(),
        (EventList { { NBEVENT_ONKEYDOWN, F3, 0, 0, 0 }, { NBEVENT_ONBUTTONDOWN, 2, 0, 0, 0 },
            { NBEVENT_ONKEYDOWN, 343, 0, 0, 0 } }));
}

TEST_F(Input, AKeyHeldFromBeforeTheStartReleasesOnlyItsKeyEvent)
{
    AddScripted(5, "recorder.amx");
    // Running is set by hand so the press arrives before StartLevel. The started level then never
    // saw button 3 go down.
    Engine.Running = 1;
    KeyDown(F3);
    Engine.Running = 0;
    Engine.StartLevel();
    ClearRecords();
    KeyUp(F3);
    // Only the key event fires, with no button up for slot 3.
    EXPECT_EQ(Events(), (EventList { { NBEVENT_ONKEYUP, F3, 0, 0, 0 } }));
}

TEST_F(Input, ArrowsSetTheirFlagsWithoutEventsAndF12IsLeftAlone)
{
    StartRecordingLevel();
    const struct {
        const char* Name;
        bool Down;
        int Key;
        NbKeyResult Result;
        uint8_t KeyLeft, AnyInput;
    } steps[] = {
        { "left down", true, Left, NbKeyResult::Consumed, 1, 1 },
        { "left up", false, Left, NbKeyResult::Consumed, 0, 1 },
        { "F12 down", true, F12, NbKeyResult::Skipped, 0, 0 },
        { "F12 up", false, F12, NbKeyResult::Skipped, 0, 0 },
        { "another key's release", false, 'A', NbKeyResult::Skipped, 0, 0 },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        // Cleared on every step, so each step's own effect on AnyInput shows.
        Engine.AnyInput = 0;
        EXPECT_EQ(step.Down ? KeyDown(step.Key) : KeyUp(step.Key), step.Result);
        EXPECT_EQ(Engine.KeyLeft, step.KeyLeft);
        EXPECT_EQ(Engine.AnyInput, step.AnyInput);
    }
    // Of all the steps, only the release of 'A', a key of no slot, reached the script.
    EXPECT_EQ(Events(), (EventList { { NBEVENT_ONKEYUP, 'A', 0, 0, 0 } }));
}

TEST_F(Input, OutsidePlayKeysFireNothing)
{
    AddScripted(5, "recorder.amx");
    Engine.StartLevel();
    // Stopped after a start: the entity exists, but no level plays.
    Engine.StopLevel();
    ClearRecords();
    EXPECT_EQ(KeyDown(F3), NbKeyResult::Skipped);
    EXPECT_EQ(KeyDown(Left), NbKeyResult::Skipped);
    EXPECT_EQ(KeyUp(F3), NbKeyResult::Consumed) << "left as it came";
    EXPECT_EQ(KeyDown(F12), NbKeyResult::Skipped);
    EXPECT_TRUE(Events().empty());
    // The sum is 0 only if the arrow flag, button 3 and AnyInput are all 0.
    EXPECT_EQ(Engine.KeyLeft + Engine.ButtonDown[2] + Engine.AnyInput, 0);
}

// The joystick and the keyboard's direction keys, one pass each.

struct DirectionCase {
    const char* Name;
    int32_t AxisMin, AxisMax;
    int32_t StickX, StickY;
    bool Pov;
    int32_t PovPosition;
    std::vector<int> Keys;
    // The expected CurrentDirection after one pass, in the hat's units, or -1 when there is no
    // direction.
    int32_t Direction;
    // The direction events of the pass. Their parameter is Direction / 4500 + 1, so 4500 gives 2
    // and 27000 gives 7.
    EventList Fired;
};

TEST_F(Input, TheDirectionComesFromTheHatTheStickAndTheKeys)
{
    // The centre of a 0 to 65535 axis.
    constexpr int32_t Mid = 32767;
    // A held direction key wins over the stick in the first case. The hat and stick combine into
    // one diagonal, and keys that cancel leave the stick in charge.
    const DirectionCase cases[] = {
        { "stick up and right while the keyboard holds left", 0, 65535, 65535, 0, false, 0,
            { Left }, 27000, { { NBEVENT_ONDIRECTION, 7, 0, 0, 0 } } },
        { "stick up and right alone", 0, 65535, 65535, 0, false, 0, {}, 4500,
            { { NBEVENT_ONDIRECTION, 2, 0, 0, 0 } } },
        { "hat at 4500, stick centred", 0, 65535, Mid, Mid, true, 4500, {}, 4500,
            { { NBEVENT_ONDIRECTION, 2, 0, 0, 0 } } },
        { "hat down and stick left combine", 0, 65535, 0, Mid, true, 18000, {}, 22500,
            { { NBEVENT_ONDIRECTION, 6, 0, 0, 0 } } },
        { "hat at an unlisted angle", 0, 65535, Mid, Mid, true, 1000, {}, -1, {} },
        { "stick inside the dead zone", 0, 65535, Mid + 1200, Mid - 1200, false, 0, {}, -1, {} },
        { "stick just outside the dead zone", 0, 65535, Mid + 1201, Mid, false, 0, {}, 9000,
            { { NBEVENT_ONDIRECTION, 3, 0, 0, 0 } } },
        { "a signed stick resting at its centre", -32767, 32767, 0, 0, false, 0, {}, -1, {} },
        { "a signed stick pushed down", -32767, 32767, 0, 32000, false, 0, {}, 18000,
            { { NBEVENT_ONDIRECTION, 5, 0, 0, 0 } } },
        { "keys up and right", 0, 65535, Mid, Mid, false, 0, { Up, Right }, 4500,
            { { NBEVENT_ONDIRECTION, 2, 0, 0, 0 } } },
        { "left and right keys mean nothing", 0, 65535, Mid, Mid, false, 0, { Left, Right }, -1,
            {} },
        { "three keys mean nothing, the stick stays", 0, 65535, Mid, 0, false, 0,
            { Left, Right, Up }, 0, { { NBEVENT_ONDIRECTION, 1, 0, 0, 0 } } },
    };
    StartRecordingLevel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine.StartLevel(); // a restart clears the input
        Host.Stick.Ok = true;
        Host.Stick.XMin = Host.Stick.YMin = c.AxisMin;
        Host.Stick.XMax = Host.Stick.YMax = c.AxisMax;
        Host.Stick.Position = { c.StickX, c.StickY };
        Host.Stick.Pov = c.Pov;
        Host.Stick.PovPosition = c.PovPosition;
        // Keys go down before ClearRecords, so only the pass's own events are compared.
        for (int key : c.Keys)
            KeyDown(key);
        ClearRecords();
        Passes(1);
        EXPECT_EQ(Engine.CurrentDirection, c.Direction);
        EXPECT_EQ(Events(), c.Fired);
    }
}

TEST_F(Input, WithoutAJoystickTheKeyboardStillSteers)
{
    StartRecordingLevel();
    // With no joystick, the hat set here must be ignored, which leaves Up's direction 0.
    Host.Stick.Ok = false;
    Host.Stick.Pov = true;
    Host.Stick.PovPosition = 9000;
    KeyDown(Up);
    Passes(1);
    EXPECT_EQ(Engine.CurrentDirection, 0);
}

TEST_F(Input, ReleasingFiresZeroOnceWhileTheOldDirectionStillShows)
{
    ProbeEntity& hero = AddProbe(3);
    hero.Prefix = "hero";
    hero.Action = "walk";
    hero.Direction = "n";
    // Selected under id 3, without a sequence name, so the pass sets one.
    Engine.SelectedEntities[3] = &hero;
    StartRecordingLevel();
    // Cleared after the start so that what the passes set can be seen.
    hero.SequenceName.clear();
    std::vector<int32_t> directionsSeen;
    // Samples CurrentDirection at the moment each event is recorded.
    Recorder().OnRecord
        = [&](const LoopRecord&) { directionsSeen.push_back(Engine.CurrentDirection); };

    // Up is held for two passes and fires one direction event; after the release, three passes
    // fire 0 only once.
    KeyDown(Up);
    Passes(2);
    KeyUp(Up);
    Passes(3);

    EXPECT_EQ(Events(),
        (EventList { { NBEVENT_ONDIRECTION, 1, 0, 0, 0 }, { NBEVENT_ONDIRECTION, 0, 0, 0, 0 } }));
    EXPECT_EQ(directionsSeen, (std::vector<int32_t> { 0, 0 }));
    // After the passes that follow the release, the direction is -1.
    EXPECT_EQ(Engine.CurrentDirection, -1);
    EXPECT_EQ(hero.SequenceName, "hero walk n") << "a selected entity without a sequence name";
}

TEST_F(Input, JoystickButtonsPressOnceAndShareTheirStateWithTheKeys)
{
    StartRecordingLevel();
    Host.Stick.Ok = true;
    // The stick is centred, so only buttons produce events.
    Host.Stick.CentreStick();
    const struct {
        const char* Name;
        uint32_t Buttons;
        int KeyDown;
        EventList Fired;
    } steps[] = {
        { "button 3 goes down", 1u << 2, 0, { { NBEVENT_ONBUTTONDOWN, 3, 0, 0, 0 } } },
        { "held: no repeat", 1u << 2, 0, {} },
        { "its key pressed meanwhile: only the key event", 1u << 2, F3,
            { { NBEVENT_ONKEYDOWN, F3, 0, 0, 0 } } },
        { "button 3 up", 0, 0, { { NBEVENT_ONBUTTONUP, 3, 0, 0, 0 } } },
        { "the key of button 4 stays held with the joystick idle", 0, F4,
            { { NBEVENT_ONBUTTONDOWN, 4, 0, 0, 0 }, { NBEVENT_ONKEYDOWN, F4, 0, 0, 0 } } },
        { "buttons 1 and 10 together, in order", 1u | (1u << 9), 0,
            { { NBEVENT_ONBUTTONDOWN, 1, 0, 0, 0 }, { NBEVENT_ONBUTTONDOWN, 10, 0, 0, 0 } } },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        ClearRecords();
        // The button mask is set each step; bit 0 is button 1, so 1u << 2 is button 3.
        Host.Stick.Buttons = step.Buttons;
        if (step.KeyDown != 0)
            KeyDown(step.KeyDown);
        Passes(1);
        EXPECT_EQ(Events(), step.Fired);
    }
    EXPECT_EQ(Engine.ButtonDown[3], 1) << "the joystick did not release the key's button";
}

// The editing mode, while no level runs.

class Editing : public Input {
protected:
    // An entity with a 16 x 16 opaque image at (x, y), filed in the index.
    NbEntity& AddPickable(int32_t id, int32_t x, int32_t y, int32_t z = 0)
    {
        // The texture id is 100 plus the entity id, so every entity gets its own 16 x 16 image.
        NbTexture& image = AddTexture(100 + id, "img" + std::to_string(id) + ".tga", 16, 16);
        NbEntity& entity = AddEntity(Engine.Entities, id);
        entity.Image = &image;
        entity.X = x;
        entity.Y = y;
        entity.Z = z;
        // Picking searches the spatial index, so without this the entity could not be found.
        GetSpatialIndex().Insert(entity);
        return entity;
    }
    NbCamera& Camera() { return *Game.ActiveCamera; }
};

TEST_F(Editing, AClickPicksTheTopmostEntityUnderTheMouseAtTheCamerasView)
{
    // low spans x 995 to 1010 and high spans 990 to 1005. Both cover (1000, 500), and high has the
    // larger Z.
    NbEntity& low = AddPickable(1, 995, 495, 0);
    NbEntity& high = AddPickable(2, 990, 490, 5);
    Camera().SetPosX(1000);
    Camera().SetPosY(500);

    Game.OnLeftDown(320, 240, 640, 480); // the canvas's centre: world (1000, 500)

    EXPECT_EQ(Camera().GetFollowedEntity(), &high);
    ASSERT_EQ(Engine.SelectedEntities.size(), 1u);
    EXPECT_EQ(Engine.SelectedEntities.at(2), &high);
    EXPECT_EQ(Engine.FindTopmostAt(1000, 500), &high);
    EXPECT_EQ(Engine.FindTopmostInIndex(1000, 500), &high);
    EXPECT_EQ(Engine.FindTopmostAt(1008, 500), &low) << "only the lower one reaches there";

    // Nothing under the mouse: nothing changes.
    Game.Redraw = 0;
    Game.OnLeftDown(0, 0, 640, 480);
    EXPECT_EQ(Camera().GetFollowedEntity(), &high);
    EXPECT_EQ(Engine.SelectedEntities.size(), 1u);
    EXPECT_EQ(Game.Redraw, 0);
}

// At the edges of the 32-bit world a click finds what the render pass draws under the
// mouse, never an entity of the world's other edge.
TEST_F(Editing, AtTheEdgesOfTheWorldAClickPicksWhatIsDrawnUnderIt)
{
    constexpr int32_t Min = INT32_MIN, Max = INT32_MAX;
    // Its image reaches past the last position; drawn from (312, 232) with the camera at Max.
    NbEntity& edge = AddPickable(1, Max - 8, Max - 8);
    NbEntity& low = AddPickable(2, Min, Min);
    // Where a click at the canvas's corner would land if the world wrapped round.
    AddPickable(3, Max - 330, Max - 250);
    // With the camera at Max, (312, 232) hits edge's corner and (324, 244) lies inside it. With
    // the camera at Min, (325, 245) hits low, while (319, 239) and (0, 0) land before Min and pick
    // nothing rather than wrapping round to edge or entity 3.
    const struct {
        int32_t Camera;
        int X, Y;
        NbEntity* Picked;
    } clicks[] = {
        { Max, 324, 244, &edge },
        { Max, 312, 232, &edge },
        { Min, 325, 245, &low },
        { Min, 0, 0, nullptr },
        { Min, 319, 239, nullptr },
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(testing::Message()
            << "camera at " << click.Camera << ", click at " << click.X << ", " << click.Y);
        // Follow and selection are reset so each click's result stands alone.
        Camera().SetFollowedEntity(nullptr);
        Camera().PlaceAt(click.Camera, click.Camera, 0);
        Engine.SelectedEntities.clear();
        Game.OnLeftDown(click.X, click.Y, 640, 480);
        EXPECT_EQ(Camera().GetFollowedEntity(), click.Picked);
        EXPECT_EQ(Engine.SelectedEntities.size(), click.Picked ? 1u : 0u);
    }
}

TEST_F(Editing, F6NudgesTheFollowedEntityWherePickingFindsIt)
{
    NbEntity& entity = AddPickable(1, 100, 100);
    Camera().SetFollowedEntity(&entity);
    // F6 moves x by +1 and 346 moves it back; 348 moves y by -1 and 349 moves it back. 'A' moves
    // nothing.
    const struct {
        int Key;
        int32_t X, Y;
    } nudges[] = { { F6, 101, 100 }, { 346, 100, 100 }, { 348, 100, 99 }, { 349, 100, 100 },
        { F6, 101, 100 }, { 'A', 101, 100 } };
    for (const auto& nudge : nudges) {
        // Every nudge key returns Skipped.
        EXPECT_EQ(KeyDown(nudge.Key), NbKeyResult::Skipped);
        EXPECT_EQ(entity.X, nudge.X);
        EXPECT_EQ(entity.Y, nudge.Y);
    }
    // At x 101 the 16-pixel image spans 101 to 116, so 116 hits it and 100 no longer does.
    EXPECT_EQ(GetSpatialIndex().PickAt(116, 100), &entity) << "filed at its new place";
    EXPECT_EQ(GetSpatialIndex().PickAt(100, 100), nullptr);
}

TEST_F(Editing, DraggingMovesTheSelectionOnlyWhileNoLevelRuns)
{
    NbEntity& entity = AddPickable(1, 50, 50);
    // The entity is selected under its id, 1.
    Engine.SelectedEntities[1] = &entity;
    // The selection moves by (10, -5), and the edit marks the level modified.
    Game.DragSelection(10, -5);
    EXPECT_EQ(entity.X, 60);
    EXPECT_EQ(entity.Y, 45);
    EXPECT_EQ(Engine.Modified, 1);
    EXPECT_EQ(GetSpatialIndex().PickAt(61, 46), &entity);

    Engine.Running = 1;
    Engine.SelectedEntities.clear();
    // A click where the entity now sits, made while a level runs, must select nothing.
    Game.OnLeftDown(320 + 61 - 0, 240 + 46 - 0, 640, 480);
    Game.DragSelection(10, 10);
    // With a level running, F6 must not nudge, so x stays 60.
    KeyDown(F6);
    EXPECT_TRUE(Engine.SelectedEntities.empty()) << "no picking in play";
    EXPECT_EQ(entity.X, 60);
    Engine.Running = 0;
}

} // namespace
