// What natives of several families share beyond the call object: announcing a change (the
// game's redraw flag, the level's modified flag, an entity's changed flag) and script
// floats made integers. Refiling an entity around a change is the spatial index's Refile.
#pragma once

#include <cstdint>

#include "world/entity.h"

// Something on screen changed: the game draws again. Nothing without a game.
void NbRaiseRedraw();
// The level differs from its file (the editor asks before it is lost). Nothing without an
// engine.
void NbRaiseModified();

// Stores an attribute the renderer caches with the entity's sprite; the entity's changed
// flag goes up only when the value really differs (floats compared as floats).
template <typename T> void NbStoreChange(NbEntity& entity, T& field, T value)
{
    if (field != value) {
        field = value;
        entity.Changed = 1;
    }
}

// A script float as an integer: truncated toward zero, held at the ends of the range
// beyond it, NaN 0. A plain conversion is undefined for those values.
int32_t NbSaturatingInt(float value);
