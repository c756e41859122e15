// What the entity panel and dialog tests share: a game with its engine in a temporary game
// folder holding small images and animation libraries, scripted prompts, a host frame for
// the panels, level entities of each class filed in the spatial index, and a snapshot of
// everything an entity holds, to tell "changed nothing" bit for bit.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/mstream.h>

#include "core/binary_stream.h"
#include "core/tga.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "tests/editor/scripted_prompts.h"
#include "tests/editor/window_driver.h"
#include "tests/support/test_support.h"
#include "world/anim_library.h"
#include "world/animate_entity.h"
#include "world/interface_entity.h"
#include "world/property.h"
#include "world/spatial_index.h"
#include "world/texture.h"

class EntityEditTest : public ::testing::Test {
protected:
    NbTestAppCore Core;
    NbTempDir Dir;
    NbScopedWorkingDirectory InDir { Dir.Path() };
    NbGame Game;
    NbEngine& Engine = Game.Engine;
    NbScriptedPrompts Prompts;
    wxFrame* Frame = new wxFrame(nullptr, wxID_ANY, "host");

    EntityEditTest()
    {
        GetAnimLibraryCache().Clear();
        WriteImage("images/rock.tga", 8, 8);
        WriteImage("images/big.tga", 200, 10);
        WriteImage("anim/hero1.tga", 16, 16);
        WriteImage("anim/hero2.tga", 16, 24);
        Dir.Write("anim/hero.ani",
            "Images=2\nSequences=3\nImage0=anim/hero1.tga\nImage1=anim/hero2.tga\n"
            "Name=hero walk north\nFrames=1\nMode=LOOPED\nFrame=0,0.1\n"
            "Name=hero run north\nFrames=1\nMode=LOOPED\nFrame=1,0.1\n"
            "Name=hero idle north\nFrames=1\nMode=LOOPED\nFrame=0,0.1\n");
        Dir.Write("anim/villager.ani",
            "Images=1\nSequences=2\nImage0=anim/hero1.tga\n"
            "Name=villager stroll south\nFrames=1\nMode=LOOPED\nFrame=0,0.1\n"
            "Name=farmer dig south\nFrames=1\nMode=LOOPED\nFrame=0,0.1\n");
    }

    ~EntityEditTest() override
    {
        Frame->Destroy();
        NbLetWindowsSettle();
        GetAnimLibraryCache().Clear();
    }

    void WriteImage(const std::string& name, uint16_t width, uint16_t height)
    {
        std::vector<uint8_t> pixels(size_t(width) * height * 4, 200);
        for (size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 255;
        ASSERT_TRUE(WriteTga((Dir / name).string(), width, height, pixels.data(), true));
    }

    // A level entity of a kind, with an image, filed in the spatial index.
    template <typename T = NbEntity> T& AddEntity(int32_t id, uint8_t kind, const std::string& name)
    {
        NbEntity* made = Engine.CreateEntityOfType(kind, nullptr, id);
        made->Name = name;
        made->TextureFileName = "images/rock.tga";
        made->Image = Engine.GetOrLoadImage(made->TextureFileName, nullptr, false, false);
        made->TextureId = made->Image->Id;
        made->X = 100;
        made->Y = 60;
        GetSpatialIndex().Insert(*made);
        return static_cast<T&>(*made);
    }

    NbAnimateEntity& AddHero(int32_t id)
    {
        auto& hero = AddEntity<NbAnimateEntity>(id, NbEntityKindAnimate, "hero");
        hero.Prefix = "hero";
        hero.Action = "walk";
        hero.IdleAction = "idle";
        hero.Direction = "north";
        hero.SetAnimLibrary("anim/hero.ani", false);
        EXPECT_TRUE(hero.SetSequence("hero walk north"));
        return hero;
    }

    // Properties of every type, a float that "%f" cannot carry, an entity id that names no
    // entity of the level and a property that is not written to level files.
    static void AddProperties(NbEntity& entity, int32_t otherId)
    {
        entity.AddPropertyInt("hp", 5);
        entity.AddPropertyString("tag", "a");
        entity.AddPropertyString("tag", "b");
        entity.AddPropertyFloat("speed", 1.0 / 3.0);
        entity.AddPropertyFloat("speed", 0.1);
        entity.AddPropertyEntity("target", Engine_FindEntity(otherId));
        entity.AddPropertyEntity("target", nullptr);
        static_cast<NbPropertyEntity*>(entity.FindProperty("target"))->Values.back() = 999;
        entity.AddPropertyInt("scratch", 1);
        entity.FindProperty("scratch")->Save = false;
    }

    static NbEntity* Engine_FindEntity(int32_t id)
    {
        NbEngine* engine = GetCurrentEngine();
        return engine != nullptr ? engine->FindEntity(id) : nullptr;
    }

    // Everything the entity holds that an editor could change, as bytes.
    static std::string Snapshot(NbEntity& entity)
    {
        wxMemoryOutputStream out;
        NbStreamWriter writer(out);
        entity.SaveToStream(writer);
        writer.Flush();
        std::string bytes(out.GetSize(), '\0');
        out.CopyTo(bytes.data(), bytes.size());
        std::ostringstream extra;
        extra << int(entity.Changed) << ' ' << entity.Image << ' ' << entity.MaskImage << ' '
              << entity.Script << ' ' << entity.TextureId << ' ' << entity.MaskTextureId << ' '
              << GetSpatialIndex().CountCellsHolding(&entity);
        for (size_t i = 0; i < entity.Properties.Size(); ++i) {
            const NbProperty* property = entity.Properties.At(i);
            extra << ' ' << property->Name << ':' << property->Save << ':' << property->GetCount();
        }
        if (auto* animated = dynamic_cast<NbAnimateEntity*>(&entity))
            extra << ' ' << animated->Library.get() << ' ' << animated->CurrentSequence << ' '
                  << animated->FrameIndex << ' ' << animated->SequenceTime << ' '
                  << animated->ShiftX << ' ' << animated->ShiftY << ' ' << animated->SequenceName;
        if (auto* face = dynamic_cast<NbInterfaceEntity*>(&entity))
            extra << ' ' << face->Alignment << ' ' << face->GetMergedTo();
        return bytes + extra.str();
    }

    // Whether the index files `a` in exactly the cells and groups it files `b` in.
    static bool FiledAlike(const NbEntity& a, const NbEntity& b)
    {
        const NbSpatialIndex& index = GetSpatialIndex();
        for (int32_t group = 0; group < NbSpatialIndex::GroupCount; ++group)
            for (int32_t column = 0; column < NbSpatialIndex::GridSize; ++column)
                for (int32_t row = 0; row < NbSpatialIndex::GridSize; ++row)
                    if (index.Holds(group, column, row, &a) != index.Holds(group, column, row, &b))
                        return false;
        return index.CountCellsHolding(&a) > 0;
    }

    static void SetValue(wxGrid* grid, int row, const char* text)
    {
        grid->SetCellValue(row, 1, wxString::FromUTF8(text));
    }
};
