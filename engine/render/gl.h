// The one place that pulls in OpenGL ES 2.0.
#pragma once
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
