#pragma once

// The OpenGL 3.3 core entry points, linked directly from the system's libGL (Mesa and the
// vendor drivers export every core function), so the backend needs no loader of its own.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
