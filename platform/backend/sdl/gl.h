// OpenGL 3.3 core entry points for the windowed backend (internal). The
// functions come straight from libOpenGL (GLVND), which dispatches to whichever
// context is current, GLX from SDL or EGL surfaceless, so no loader is needed.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
