// Drawing from scripts: lines, rectangles, images, fonts, text controls, movies.
#include "natives/native_call.h"
#include "natives/native_families.h"

const AMX_NATIVE_INFO NbDrawingNatives[] = {
    NB_NATIVE_END,
};
