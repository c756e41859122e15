// The drawing natives that make and change entities, called by a compiled script without
// a display: image entities and their shared textures, text controls, texts, and what the
// immediate drawing natives answer with nothing to draw on.
#include <bit>
#include <memory>

#include "tests/natives/level_natives_fixture.h"
#include "world/entity_registry.h"
#include "world/interface_entity.h"
#include "world/texture.h"

namespace {

class DrawingNativesTest : public LevelNativesTest {
protected:
    NbInterfaceEntity* Entity(cell handle) const
    {
        NbEntity* entity = GetEntityRegistry().Resolve(static_cast<uint32_t>(handle));
        return entity && entity->Kind == NbEntityKindInterface
            ? static_cast<NbInterfaceEntity*>(entity)
            : nullptr;
    }

    std::unique_ptr<NbScript> Script = Load("drawingnatives");
};

TEST_F(DrawingNativesTest, ImageEntitiesTakeTheirIdBeforeTheirImagesAndShareThem)
{
    Engine.NextId = 50;
    const cell first = Call(*Script, "image", 1);
    NbInterfaceEntity* hero = Entity(first);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->Id, 50);
    EXPECT_EQ(hero->Name, "images/hero.tga");
    EXPECT_EQ(hero->TextureFileName, "images/hero.tga");
    ASSERT_NE(hero->Image, nullptr);
    ASSERT_NE(hero->MaskImage, nullptr);
    EXPECT_EQ(hero->TextureId, 51);
    EXPECT_EQ(hero->Image->Id, 51);
    EXPECT_EQ(hero->MaskTextureId, 52);
    EXPECT_EQ(hero->MaskImage->FileName, "images/hero_mask.tga");
    EXPECT_EQ(Engine.NextId, 53);
    // Hidden, kept as a tile, found by id, and out of the spatial index.
    EXPECT_EQ(hero->Hidden, 1);
    EXPECT_EQ(hero->IsTile, 1);
    EXPECT_EQ(hero->PosType, 1);
    EXPECT_EQ(Engine.FindEntity(50), hero);
    EXPECT_FALSE(GetSpatialIndex().IsFiled(hero));

    // The same name again: a second entity with the next id and the same textures.
    NbInterfaceEntity* again = Entity(Call(*Script, "image", 2));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Id, 53);
    EXPECT_EQ(again->Image, hero->Image);
    EXPECT_EQ(again->MaskImage, hero->MaskImage);
    EXPECT_EQ(Engine.NextId, 54);

    // A missing file still gives an entity; the doubled slash is folded.
    NbInterfaceEntity* missing = Entity(Call(*Script, "image", 3));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->Name, "images/missing.tga");

    // An empty name makes nothing and takes no id.
    const int32_t next = Engine.NextId;
    EXPECT_EQ(Call(*Script, "image", 0), 0);
    EXPECT_EQ(Engine.NextId, next);
}

TEST_F(DrawingNativesTest, TextControlsAreScreenTextsFiledByIdAndInTheIndex)
{
    Engine.NextId = 7;
    // The font index is stored as given, even one that names no font.
    NbInterfaceEntity* text = Entity(Call(*Script, "text", 77, -20, 30, 2));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Id, 7);
    EXPECT_EQ(Engine.FindEntity(7), text);
    EXPECT_EQ(text->Text, "AB");
    EXPECT_EQ(text->Name, "AB");
    EXPECT_EQ(text->X, -20);
    EXPECT_EQ(text->Y, 30);
    EXPECT_EQ(text->Z, 5);
    EXPECT_EQ(text->FontTexture, 77);
    EXPECT_EQ(text->Alignment, 2);
    EXPECT_EQ(text->LetterSpacing, 1);
    EXPECT_EQ(text->PosType, 1);
    EXPECT_EQ(text->Layer, 3);
    EXPECT_EQ(text->Hidden, 0);
    EXPECT_EQ(Game.Redraw, 1);
    EXPECT_TRUE(GetSpatialIndex().Holds(NbSpatialGroupScreen, 0, 0, text));
    // A tile to the queries: iterations and areas never see it.
    EXPECT_EQ(text->IsTile, 1);
    EXPECT_FALSE(GetSpatialIndex().Holds(NbSpatialGroupEntities, 0, 0, text));
}

TEST_F(DrawingNativesTest, SetTextChangesInterfaceEntitiesOnly)
{
    NbInterfaceEntity* text = Entity(Call(*Script, "text", -1, 0, 0, 0));
    ASSERT_NE(text, nullptr);
    Game.Redraw = 0;
    EXPECT_EQ(Call(*Script, "set_text", HandleOf(*text), 1), -1);
    EXPECT_EQ(text->Text, "A");
    EXPECT_EQ(text->Name, "A");
    EXPECT_EQ(text->Alignment, 1);
    EXPECT_EQ(Game.Redraw, 1);

    for (const int kind : { 0, 1 }) {
        NbEntity& other = Add(kind, 0, 0);
        other.Name = "kept";
        EXPECT_EQ(Call(*Script, "set_text", HandleOf(other), 1), -1);
        EXPECT_EQ(other.Name, "kept");
        EXPECT_EQ(Game.Redraw, 0) << kind;
    }
    EXPECT_EQ(Call(*Script, "set_text", 0, 1), -1);
    EXPECT_EQ(Game.Redraw, 0);
}

// Nothing to draw on: the answers stay what scripts rely on, and nothing is drawn.
TEST_F(DrawingNativesTest, WithoutADisplayTheDrawingNativesAnswerAsUsual)
{
    NbInterfaceEntity* image = Entity(Call(*Script, "image", 1));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Call(*Script, "draw", HandleOf(*image)), -1); // no frame is being drawn
    EXPECT_EQ(Call(*Script, "line", 0, 0, 5, 5), -1);
    EXPECT_EQ(Call(*Script, "filled", 0, 0, 5, 5, 1), -1);
    EXPECT_EQ(Call(*Script, "movie", std::bit_cast<cell>(1.0f), 10), 10);
    EXPECT_EQ(Call(*Script, "ring", HandleOf(*image), std::bit_cast<cell>(10.0f)), 10);
    EXPECT_EQ(Call(*Script, "width", 0, 2, 1), 0);
    EXPECT_EQ(Call(*Script, "font", 8, 8, 32, 1), -1);
    Game.Redraw = 0;
    EXPECT_EQ(Call(*Script, "mode", 3), -1);
    EXPECT_EQ(Game.Redraw, 1);
}

} // namespace
