// A framebuffer with a colour texture and a depth buffer (internal): the
// offscreen stand-in for a window, a capture's picture, the scene drawn small.
#pragma once

#include "platform/backend/sdl/gl.h"

namespace engine::sdl {

struct RenderTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    bool complete = false;

    // Makes the buffers (once) and gives them this size (sizes below 1 are raised to
    // 1); `filter` is how the colour is read when sampled. Leaves the framebuffer
    // bound when it changed anything; false when it is incomplete.
    bool Ensure(int w, int h, GLint filter, GLenum depthFormat);
    void Release();
};

}  // namespace engine::sdl
