// Compiled by the boundary checks beside it, never linked: each check picks one include.
#if defined(PROBE_GAME_HEADER)
#include "app/base/globals.h"
#elif defined(PROBE_GL_HEADER)
#include "engine/render/gl.h"
#elif defined(PROBE_SCREEN_HEADER) || defined(PROBE_LEVEL_HEADER) || defined(PROBE_ROOF_HEADER)
// The floor's own headers and the runtime's are found first, so only the one above it can fail.
#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#if defined(PROBE_SCREEN_HEADER)
#include "screens/level_screen.h"
#elif defined(PROBE_LEVEL_HEADER)
#include "levels/level_base.h"
#else
#include "app/game_application.h"
#endif
#endif
