// The OpenGL 3.3 renderer (internal): the scene of every camera (sky, ground,
// primitive meshes with their materials, one directional light and the quality
// level's point lights, shadows from a shadow map, particles), then the user
// interface in one batched pass over it.
//
// Sections of gl_renderer.cpp: shaders | set-up | textures | scene | shadows |
// particles | frames and pictures. The UI pass is in ui_pass.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/backend/sdl/gl.h"
#include "platform/backend/sdl/sprites.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace engine::sdl {

struct Context;
class TextRenderer;

class GlRenderer final : public RenderBackend {
public:
    GlRenderer(Context& context, TextRenderer& text);
    ~GlRenderer() override;
    // False (with the reason) when the shaders do not build.
    bool Init(std::string& error);

    std::string deviceType() const override { return "OpenGLCore"; }
    void RenderFrame(const RenderingSystem& world) override;
    bool RenderToImage(const Camera& camera, const RenderingSystem& world, int width, int height,
                       PixelImage& out) override;

    // The whole frame (every camera and the UI) into a picture of width x height.
    bool CaptureFrame(const RenderingSystem& world, int width, int height, PixelImage& out);
    std::string glRendererName() const;
    // Reads a framebuffer (0: the window's back buffer) as an RGB picture.
    bool ReadFramebuffer(GLuint fbo, int width, int height, PixelImage& out) {
        return ReadPixels(fbo, width, height, out);
    }

    // What the last frame drew (tests and benchmarks).
    struct Stats {
        int meshes = 0;
        int drawCalls = 0;
        int pointLights = 0;
        int shadowMode = 0;  // 0 none, 1 hard, 2 soft
        int shadowMapSize = 0;
        int uiQuads = 0;
        int uiDrawCalls = 0;
        int particles = 0;
        int textureLimit = 0;
    };
    const Stats& stats() const { return stats_; }
    // Pixel size of a texture as uploaded (after the resolution limit); 0 x 0 when unknown.
    void TextureSize(const std::string& name, int& w, int& h) const;
    SpriteAtlas& sprites() { return sprites_; }

private:
    struct Instance {
        float model[16];
        float color[4];
        float emission[4];
        float flags[4];  // shader kind, receives shadows, has texture, ground
    };
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
        Vector3 bmin, bmax;
    };
    struct Texture {
        GLuint id = 0;
        int width = 0, height = 0;
    };
    struct Batch {
        int mesh;
        GLuint texture;
        bool transparent;
        bool mirrored;  // a negative scale turns the winding round
        std::vector<Instance> instances;
        float depth = 0;  // transparent: distance from the camera, far first
    };
    struct FrameLights;

    void DrawCamera(const Camera& camera, const RenderingSystem& world, int width, int height, bool clear,
                    GLuint target);
    void DrawShadowMap(const std::vector<Batch>& batches, const Matrix4x4& lightViewProj, int size);
    void DrawParticles(const RenderingSystem& world, const Camera& camera, const Matrix4x4& viewProj);
    void DrawSky(const Matrix4x4& invViewProj);
    void DrawUi(int width, int height);
    bool EnsureCaptureTarget(int width, int height);
    bool ReadPixels(GLuint fbo, int width, int height, PixelImage& out);
    GLuint TextureFor(const std::string& name);

    Context& context_;
    TextRenderer& text_;
    SpriteAtlas sprites_;
    Stats stats_;

    GLuint litProgram_ = 0, depthProgram_ = 0, skyProgram_ = 0, particleProgram_ = 0, uiProgram_ = 0;
    Mesh meshes_[6];
    GLuint instanceVbo_ = 0;
    GLuint emptyVao_ = 0;
    GLuint whiteTexture_ = 0;
    std::map<std::string, Texture> textures_;
    int textureLimit_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    GLuint particleVao_ = 0, particleVbo_ = 0;
    GLuint uiVao_ = 0, uiVbo_ = 0;
    GLuint spriteTex_ = 0, glyphTex_ = 0;
    GLuint captureFbo_ = 0, captureColor_ = 0, captureDepth_ = 0;
    int captureW_ = 0, captureH_ = 0;
    std::vector<float> uiVertices_;
    std::vector<float> particleVertices_;
    std::vector<DrawItem> items_;
    std::vector<Batch> batches_;
};

}  // namespace engine::sdl
