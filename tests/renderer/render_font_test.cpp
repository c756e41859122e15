#include "tests/renderer/renderer_fixture.h"
