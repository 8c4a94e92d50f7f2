// Compiled by the boundary checks beside it, never linked: each check picks one include.
#if defined(PROBE_GAME_HEADER)
#include "app/globals.h"
#elif defined(PROBE_GL_HEADER)
#include "engine/render/gl.h"
#endif
