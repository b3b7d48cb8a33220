// OpenGL 3.3 core entry points for the windowed backend (internal). The
// functions come straight from libOpenGL (GLVND), which dispatches to whichever
// context is current, GLX from SDL or EGL surfaceless, so no loader is needed.
//
// In a browser the same code draws through WebGL 2 (OpenGL ES 3.0). Where the two
// differ, the difference is here and nowhere else.
#pragma once

#include <string>

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

inline void glDrawBuffer(GLenum buffer) {
    glDrawBuffers(1, &buffer);
}
inline void glClearDepth(double depth) {
    glClearDepthf(static_cast<float>(depth));
}
inline void AllocateColorTexture(GLuint texture, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}
// The shaders are written for GLSL 3.30; ES 3.00 takes the same bodies once told
// the precision every type has.
inline std::string PortShaderSource(const char* source) {
    std::string s = source;
    const std::string desktop = "#version 330 core";
    if (s.compare(0, desktop.size(), desktop) == 0)
        s.replace(0, desktop.size(),
                  "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                  "precision highp sampler2D;\nprecision highp sampler2DShadow;");
    return s;
}
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

inline std::string PortShaderSource(const char* source) {
    return source;
}

// Storage for a colour texture in the rasteriser's own pixel order. Asked for
// unsized and filled as BGRA, Mesa keeps it as B8G8R8A8, the order its software
// rasteriser writes and reads fastest (a window's pixels have it too); a sized
// GL_RGBA8 would be R8G8B8A8 and every pass drawing into or reading from it would
// cost about twice as much.
inline void AllocateColorTexture(GLuint texture, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
}
#endif
