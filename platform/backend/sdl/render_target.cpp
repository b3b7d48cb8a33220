/*
 * Creates an offscreen framebuffer on first use, reallocates its storage when the requested size
 * changes, and remembers whether the result was complete.
 */
#include "platform/backend/sdl/render_target.h"

namespace engine::sdl {

bool RenderTarget::Ensure(int w, int h, GLint filter, GLenum depthFormat) {
    w = w < 1 ? 1 : w;
    h = h < 1 ? 1 : h;
    // Only the size is compared: a different filter or depth format takes hold at the next change
    // of size, and an incomplete target is not tried again at the same size.
    if (fbo && w == width && h == height) return complete;
    if (!fbo) {
        glGenFramebuffers(1, &fbo);
        glGenTextures(1, &color);
        glGenRenderbuffers(1, &depth);
    }
    width = w;
    height = h;
    // The parameters below go to whatever texture is bound, so this call has to leave `color`
    // bound.
    AllocateColorTexture(color, width, height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    const bool stencil = depthFormat == GL_DEPTH24_STENCIL8;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, depth);
    complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    return complete;
}

// Resetting the fields to zero makes a second call harmless and lets Ensure create new buffers
// later.
void RenderTarget::Release() {
    if (fbo) {
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &color);
        glDeleteRenderbuffers(1, &depth);
    }
    *this = RenderTarget{};
}

}  // namespace engine::sdl
