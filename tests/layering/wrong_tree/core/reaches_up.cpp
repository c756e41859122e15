// A core file reaching up into the engine: the check must refuse it.
#include "engine/engine.h"
