// The base of the tests of natives that act on a level: the natives' fixture with a game
// (and its engine, made current) whose entities the test adds.
#pragma once

#include <cstdint>

#include "engine/game.h"
#include "tests/natives/natives_fixture.h"
#include "world/entity.h"
#include "world/spatial_index.h"

class LevelNativesTest : public NativesTest {
protected:
    ~LevelNativesTest() override { Engine.ClearLevel(); }

    // An entity of the level of that kind (0 plain, 1 animated, 2 interface, 3 area) at
    // (x, y), filed in the spatial index as a loaded level files it.
    template <typename T = NbEntity> T& Add(int32_t kind, int32_t x, int32_t y, int32_t z = 0)
    {
        NbEntity* entity = Engine.CreateEntityOfType(kind, nullptr, 0);
        entity->PosType = 0;
        entity->SetPosX(x);
        entity->SetPosY(y);
        entity->SetPosZ(z);
        GetSpatialIndex().Insert(*entity);
        Game.Redraw = 0;
        return *static_cast<T*>(entity);
    }
    static cell HandleOf(const NbEntity& entity) { return static_cast<cell>(entity.GetHandle()); }

    NbGame Game;
    NbEngine& Engine = Game.Engine;
};
