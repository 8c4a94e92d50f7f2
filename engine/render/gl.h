// The one place that pulls in OpenGL ES 2.0. Only the renderer, the platform views, the pixel
// collision check and the tests that read pixels back may include it: the build defines
// TWIG_SEES_GL for those sources alone, so a header the game includes cannot come to need GL.
#pragma once
#ifndef TWIG_SEES_GL
#error "engine/render/gl.h is for the renderer and the platform views only"
#endif
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
