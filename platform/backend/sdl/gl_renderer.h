// The OpenGL 3.3 renderer (internal): the scene of every camera (sky,
// primitive meshes with their materials, one directional light and the quality
// level's point lights, shadows from a shadow map, particles), then the user
// interface in one batched pass over it.
//
// A camera's frame, made for a software GL (Mesa's llvmpipe) where one thread
// sets up every triangle and the others shade pixels: the objects are gathered
// in their drawing order and those out of view dropped; the shadow casters go
// into the shadow map in one draw; one depth-only draw lays the depth of the
// opaque objects; then each visible pixel is shaded once, by a shader variant
// built for its surface, the shadow mode and the number of point lights.
//
// Files: gl_renderer.cpp (set-up, textures, a camera's frame in order, frames and
// pictures), shadow_pass.cpp, scene_pass.cpp, post_pass.cpp (sky, particles),
// ui_pass.cpp; each pass builds its own shaders in its Init...Pass.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/sdl/gl.h"
#include "platform/backend/sdl/meshes.h"
#include "platform/backend/sdl/render_target.h"
#include "platform/backend/sdl/sprites.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace engine::sdl {

// The look of the outdoors: the sky's colours and the haze towards the horizon.
inline const Vector3 kHorizon{0.80f, 0.87f, 0.94f};
inline const Vector3 kZenith{0.33f, 0.56f, 0.88f};
constexpr float kFogDensity = 0.0035f;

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
        int meshes = 0;               // renderers' meshes handed over by the scene
        int visible = 0;              // of those, inside the camera's view and drawn
        int shadowCasters = 0;        // in the shadow map
        int staticShadowCasters = 0;  // of those, in the cached map of still casters
        int shadowRebuilds = 0;       // times the cached map was redrawn, since the start
        int shadowTexelsCopied = 0;   // of the cached map into the frame's, this frame
        int drawCalls = 0;            // the scene's lit and unlit draws
        int depthDrawCalls = 0;       // depth-only draws: the shadow map and the depth pre-pass
        int programs = 0;             // shader variants built so far
        int coarseMeshes = 0;         // round meshes small enough to be drawn coarse
        int pointLights = 0;
        int shadowMode = 0;  // 0 none, 1 hard, 2 soft
        int shadowMapSize = 0;
        int uiQuads = 0;
        int uiDrawCalls = 0;
        int particles = 0;
        int textureLimit = 0;
        int sceneWidth = 0, sceneHeight = 0;  // the scene's size before it is stretched to the target
        int sceneRowsHidden = 0;              // of the scene's rows, those under opaque panels, not drawn
    };
    // Rows of a width x height target that opaque interface panels across its whole
    // width cover, counted from the bottom and from the top.
    struct CoveredRows {
        int bottom = 0, top = 0;
    };
    static CoveredRows OpaqueBands(const std::vector<UiDrawItem>& items, int width, int height);
    const Stats& stats() const { return stats_; }
    // Pixel size of a texture as uploaded (after the resolution limit); 0 x 0 when unknown.
    void TextureSize(const std::string& name, int& w, int& h) const;
    SpriteAtlas& sprites() { return sprites_; }

    // The interface's shaders: a software rasteriser pays per pixel for everything
    // a shader could do, so plain sprites and glyphs get their own.
    enum UiVariant { kUiSprite, kUiGlyph, kUiGeneral, kUiVariants };
    // Consecutive quads of one variant, drawn with one call.
    struct UiRun {
        int variant, firstQuad, quads;
    };

private:
    // A vertex of the frame's geometry, already in world space, so that objects of
    // every mesh and winding share a draw and each pass is a few long draws.
    struct SceneVertex {
        float pos[3];
        float normal[3];  // not normalised: the pixel shader does that
        float uv[2];
        float color[4];
        float emission[4];  // w: receives shadows
    };
    struct Texture {
        GLuint id = 0;
        int width = 0, height = 0;
    };
    // How a surface is shaded; each is its own shader variant, so a pixel runs
    // only the code its surface needs.
    enum class Surface : std::uint8_t { Lit, Unlit, Transparent, Paving, SoftDisc, GlowRing };
    // Drawn after the opaque ones, far first, blended over them.
    static bool Blended(Surface s) {
        return s == Surface::Transparent || s == Surface::SoftDisc || s == Surface::GlowRing;
    }
    // One object of the frame.
    struct Record {
        Surface surface;
        bool inView;
        bool caster;
        bool mirrored;  // a negative scale turns the winding round
        bool receiveShadows;
        bool coarse;        // drawn with the coarse round mesh
        bool staticCaster;  // in the cached map of still casters
        std::uint64_t key;  // casters: mesh and placement
        std::uint8_t mesh;
        GLuint texture;
        int group;       // which mesh, texture, blending and winding, by first appearance
        int order;       // position in the scene's list
        float distance;  // transparent: from the camera
        int baseVertex;  // in vertices_ once transformed, else -1
        Vector3 centre;  // of the world box
        float reach;     // from the centre to the box's corners
        Matrix4x4 model;
        Color color, emission;
    };
    // One draw of the scene: a range of indices with one shader variant and texture.
    struct Batch {
        Surface surface;
        GLuint texture;
        int firstIndex = 0;
        int indexCount = 0;
        bool transparent() const { return Blended(surface); }
    };
    struct GroupKey {
        int mesh;
        GLuint texture;
        Surface surface;
        bool mirrored;
        bool operator==(const GroupKey&) const = default;
    };
    // A built lit-shader variant and its uniforms.
    struct LitProgram {
        GLuint id = 0;
        GLint viewProj = -1, lightViewProj = -1, sunDir = -1, sunColor = -1, skyAmbient = -1,
              groundAmbient = -1, eye = -1, fogColor = -1, fogDensity = -1, pointPos = -1, pointColor = -1;
        unsigned frame = 0;  // the frame whose uniforms it holds
    };
    struct FrameUniforms {
        Matrix4x4 viewProj, lightViewProj;
        Vector3 sunDir, sunColor, eye;
        // The sky's and the ambient light's share of daylight: white by day; a weak sun
        // (dusk) darkens them and tints them with its colour.
        Vector3 skyTint{1, 1, 1};
        int shadowMode = 0;
        int pointCount = 0;
        float pointPos[32] = {0}, pointColor[32] = {0};
    };

    bool InitScenePass(std::string& error);
    bool InitShadowPass(std::string& error);
    bool InitPostPass(std::string& error);
    bool InitUiPass(std::string& error);

    void DrawCamera(const Camera& camera, const RenderingSystem& world, int width, int height, bool clear,
                    GLuint target);
    // Every active camera by depth, then the user interface, into `target`.
    void DrawFrame(const RenderingSystem& world, int width, int height, GLuint target);
    // Gathers the scene's objects for one camera in drawing order; returns the world
    // bounds of the shadow casters through casterMin/casterMax (false: none).
    bool BuildFrame(const RenderingSystem& world, const Matrix4x4& viewProj, Vector3 eye, Vector3& casterMin,
                    Vector3& casterMax);
    // Fills vertices_, indices_, batches_ and the caster range from them. Sizes pick
    // each round mesh's detail: pixels per world unit at unit depth, and the shadow
    // map's texel in world units (0: no shadow map).
    void AssembleFrame(const Matrix4x4& viewProj, float pixelsPerUnit, float shadowTexel);
    // Appends a record's indices (its vertices first, when not yet there).
    void Emit(Record& r);
    // The sun's view and projection around the casters' world box (kept while they
    // stay inside it), the map's size for the shadow mode and its texel in world units.
    Matrix4x4 FitShadowMap(Vector3 sunDir, Vector3 casterMin, Vector3 casterMax, int shadowMode, int& size,
                           float& texel);
    // Which casters are in the cached map of still ones, and whether it is redrawn.
    void PlanShadowCasters(const Matrix4x4& lightViewProj, int size);
    void DrawShadowMap(const Matrix4x4& lightViewProj, int size);
    void DrawCasters(const Matrix4x4& lightViewProj, int firstIndex, int indexCount);
    // The pre-pass, the batches with the sky before the first transparent one.
    void DrawScene(const FrameUniforms& u);
    void DrawDepthPrepass(const Matrix4x4& viewProj);
    // The variant for a surface under this frame's lights and shadows; null when it does not build.
    const LitProgram* UseLitProgram(Surface surface, bool textured, const FrameUniforms& u);
    void DrawParticles(const RenderingSystem& world, const Camera& camera, const Matrix4x4& viewProj);
    void DrawSky(const Matrix4x4& invViewProj, Vector3 sunDir, Vector3 tint);
    // The target the scene is drawn into when the render scale makes it smaller than
    // the window; false when it cannot be made (the scene is then drawn at full size).
    bool EnsureSceneTarget(int width, int height);
    // The scene target stretched over the bound framebuffer.
    void DrawUpscale(int width, int height);
    void DrawUi(int width, int height, const std::vector<UiDrawItem>& items);
    // Turns the scissor on around all but `rows` of a width x height target; false
    // (and no scissor) when no row is covered.
    static bool ScissorOut(const CoveredRows& rows, int width, int height);
    bool BeginCapture(int width, int height);
    bool EnsureCaptureTarget(int width, int height);
    bool ReadPixels(GLuint fbo, int width, int height, PixelImage& out);
    GLuint TextureFor(const std::string& name);

    Context& context_;
    TextRenderer& text_;
    SpriteAtlas sprites_;
    Stats stats_;
    CoveredRows hiddenScene_;  // this frame's scene rows under opaque panels, in scene pixels

    GLuint depthProgram_ = 0, prepassProgram_ = 0, skyProgram_ = 0, particleProgram_ = 0;
    GLint depthLightViewProj_ = -1, prepassViewProj_ = -1, skyInvViewProj_ = -1, skySunDir_ = -1,
          skyHorizon_ = -1, skyZenith_ = -1, particleViewProj_ = -1;
    std::map<int, LitProgram> litPrograms_;  // by variant key; id 0: does not build
    unsigned frame_ = 0;
    MeshData meshes_[6][2];  // full and coarse
    GLuint sceneVao_ = 0, sceneVbo_ = 0, sceneIbo_ = 0;
    GLuint emptyVao_ = 0;
    std::map<std::string, Texture> textures_;
    int textureLimit_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    GLuint particleVao_ = 0, particleVbo_ = 0;
    GLuint uiVao_ = 0, uiVbo_ = 0;
    GLuint spriteTex_ = 0, glyphTex_ = 0;
    RenderTarget captureTarget_, sceneTarget_;
    GLuint upscaleProgram_ = 0;
    // The interface's shaders, simplest first (see UiVariant).
    GLuint uiPrograms_[kUiVariants] = {};
    GLint uiScreens_[kUiVariants] = {-1, -1, -1};
    std::vector<UiRun> uiRuns_;
    std::vector<float> uiVertices_;
    std::vector<float> particleVertices_;
    std::vector<DrawItem> items_;
    std::vector<Record> records_;
    std::vector<int> sorted_;
    std::vector<SceneVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<Batch> batches_;
    std::vector<GroupKey> groups_;
    std::vector<std::pair<int, int>> transparentGroups_;  // ranges of sorted_
    int opaqueIndexCount_ = 0;                            // the opaque draws come first in indices_
    int casterFirstIndex_ = 0, casterIndexCount_ = 0;     // the moving shadow casters
    int staticFirstIndex_ = 0, staticIndexCount_ = 0;     // the still ones, when their map is redrawn
    int shadowCasters_ = 0, staticShadowCasters_ = 0;
    // A caster counts as still after this many frames in the same place.
    static constexpr int kStillFrames = 10;
    struct ShadowFit {
        bool valid = false;
        int size = 0;
        Vector3 sunDir, min, max;
        float texel = 0;
        Matrix4x4 lightViewProj;
    };
    ShadowFit shadowFit_;
    struct ShadowCache {
        GLuint tex = 0, fbo = 0;
        bool valid = false;
        int size = 0;
        Matrix4x4 lightViewProj;
        std::vector<std::uint64_t> keys;  // sorted: the casters drawn in it
        int sinceRebuild = 0;             // frames
    };
    ShadowCache shadowCache_;
    // A rectangle of shadow-map texels, x0 and y0 in it, x1 and y1 past it.
    struct TexelRect {
        int x0, y0, x1, y1;
    };
    // Where the moving casters of this frame fall in a map of `size` texels, a few
    // rectangles that hold them all.
    std::vector<TexelRect> MoverRects(const Matrix4x4& lightViewProj, int size) const;
    // The frame's map (shadowTex_) is the cached one except in these rectangles,
    // where the last moving casters were drawn; restoring them from the cache is
    // all a new frame's movers need. Not valid: it must be copied whole.
    std::vector<TexelRect> shadowDirty_;
    bool shadowWorkValid_ = false;
    bool rebuildStatic_ = false;
    GLuint activeShadowTex_ = 0;                                      // the map the lit pass reads this frame
    std::unordered_map<std::uint64_t, int> stillFrames_, nextStill_;  // caster key: frames in place
    size_t firstTransparent_ = 0;                                     // in sorted_
    std::vector<const Light*> points_;
};

}  // namespace engine::sdl
