// Change announcements and conversions shared by the native families.
#include "natives/native_support.h"

#include <cmath>
#include <limits>

#include "engine/engine.h"
#include "engine/game.h"

void NbRaiseRedraw()
{
    NbEngine* engine = GetCurrentEngine();
    if (engine && engine->Game)
        engine->Game->Redraw = 1;
}

void NbRaiseModified()
{
    if (NbEngine* engine = GetCurrentEngine())
        engine->Modified = 1;
}

int32_t NbSaturatingInt(float value)
{
    if (std::isnan(value))
        return 0;
    // 2^31 is exact in a float; every float below it and at or above -2^31 converts.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value < -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
