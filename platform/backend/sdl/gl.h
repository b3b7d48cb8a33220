// OpenGL 3.3 core entry points for the windowed backend (internal). The
// functions come straight from libOpenGL (GLVND), which dispatches to whichever
// context is current, GLX from SDL or EGL surfaceless, so no loader is needed.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

// Storage for a colour texture in the rasteriser's own pixel order. Asked for
// unsized and filled as BGRA, Mesa keeps it as B8G8R8A8, the order its software
// rasteriser writes and reads fastest (a window's pixels have it too); a sized
// GL_RGBA8 would be R8G8B8A8 and every pass drawing into or reading from it would
// cost about twice as much.
inline void AllocateColorTexture(GLuint texture, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
}
