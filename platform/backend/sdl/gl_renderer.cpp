/*
 * Draws whole frames with OpenGL: each active camera's scene first, then the interface on top,
 * into the window's framebuffer or a capture target. DrawFrame chooses the scene's size, finds the
 * rows hidden by opaque interface bands and runs DrawCamera per camera; DrawCamera gathers lights,
 * fits and draws the shadow map, then draws the scene and particles. hiddenScene_ carries the
 * hidden rows between the two and is reset after the cameras. Init must succeed before drawing.
 * Captures take the same path and read the pixels back.
 */
#include "platform/backend/sdl/gl_renderer.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/backend/sdl/context.h"
#include "platform/backend/sdl/gl_program.h"
#include "platform/backend/sdl/meshes.h"
#include "platform/backend/sdl/text.h"
#include "platform/log.h"
#include "platform/storage.h"

namespace engine::sdl {

// ============================================================================
// SET-UP
// ============================================================================

GlRenderer::GlRenderer(Context& context, TextRenderer& text) : context_(context), text_(text) {}

// The GL context must still be current here. GL's delete calls ignore the name 0, so objects that
// were never made do no harm.
GlRenderer::~GlRenderer() {
    for (auto& [name, t] : textures_)
        glDeleteTextures(1, &t.id);
    GLuint buffers[] = {sceneVbo_, sceneIbo_, particleVbo_, uiVbo_};
    glDeleteBuffers(4, buffers);
    GLuint vaos[] = {sceneVao_, emptyVao_, particleVao_, uiVao_};
    glDeleteVertexArrays(4, vaos);
    GLuint texs[] = {shadowTex_, shadowCache_.tex, spriteTex_, glyphTex_};
    glDeleteTextures(4, texs);
    GLuint fbos[] = {shadowFbo_, shadowCache_.fbo};
    glDeleteFramebuffers(2, fbos);
    captureTarget_.Release();
    sceneTarget_.Release();
    for (auto& [key, p] : litPrograms_)
        glDeleteProgram(p.id);
    for (GLuint p : {depthProgram_, prepassProgram_, skyProgram_, particleProgram_, upscaleProgram_})
        glDeleteProgram(p);
    for (GLuint p : uiPrograms_)
        glDeleteProgram(p);
}

bool GlRenderer::Init(std::string& error) {
    // The index is cast straight to PrimitiveMesh, so this count has to follow that enum. Each
    // shape gets a fine and a coarse mesh.
    for (int k = 0; k < 6; ++k)
        for (int coarse = 0; coarse < 2; ++coarse)
            meshes_[k][coarse] = BuildPrimitive(static_cast<PrimitiveMesh>(k), coarse == 1);
    // Stops at the first pass that fails, leaving that pass's reason in `error`.
    return InitScenePass(error) && InitShadowPass(error) && InitPostPass(error) && InitUiPass(error);
}

std::string GlRenderer::glRendererName() const {
    // glGetString returns null without a current context; a question mark then stands in.
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(r ? r : "?") + " (" + (v ? v : "?") + ")";
}

// ============================================================================
// TEXTURES
// ============================================================================

GLuint GlRenderer::TextureFor(const std::string& name) {
    int limit = QualitySettings::masterTextureLimit();
    if (limit != textureLimit_) {
        // The resolution limit changed: every texture is read again at its new size.
        for (auto& [n, t] : textures_)
            glDeleteTextures(1, &t.id);
        textures_.clear();
        textureLimit_ = limit;
    }
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second.id;
    // The entry is made before the file is read, so a name that fails is found by the next lookup
    // and is neither read nor logged again until the limit changes.
    Texture& tex = textures_[name];
    // Two dots anywhere in the name are enough to refuse it, even inside a file name.
    if (name.find("..") != std::string::npos) {
        Debug::LogWarning("Texture " + name + " refused: outside the content folder");
        return 0;
    }
    std::string path = Application::contentPath() + "/" + name;
    int w = 0, h = 0, n = 0;
    // Read through the shared reader, so a pipe or a folder under the name never stalls a frame.
    std::string error;
    std::optional<std::string> bytes = Storage::ReadFile(path, &error);
    // The decoder takes its length as an int, hence the INT_MAX test. The final 4 asks for RGBA
    // whatever the file holds, which the size arithmetic below relies on.
    unsigned char* data = bytes && bytes->size() <= INT_MAX
                              ? stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                                      static_cast<int>(bytes->size()), &w, &h, &n, 4)
                              : nullptr;
    if (!data) {
        Debug::LogWarning("Texture " + name + " cannot be read: " +
                          (!bytes                  ? error
                           : stbi_failure_reason() ? stbi_failure_reason()
                                                   : "?"));
        return 0;
    }
    std::vector<std::uint8_t> pixels(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    // Each step of the limit halves the texture (a 2 x 2 box filter).
    for (int step = 0; step < limit && (w > 1 || h > 1); ++step) {
        // Odd sizes round down and a side never falls below 1: 5 x 3 becomes 2 x 1, and the last
        // column and row are left out.
        int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        std::vector<std::uint8_t> half(static_cast<size_t>(nw) * nh * 4);
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int k = 0; k < 4; ++k) {
                        // The low bit of k picks the column and the high bit the row. The clamp
                        // matters once a side is 1 pixel: at x = 0 the second column would be 1
                        // and is pulled back to 0.
                        int sx = std::min(w - 1, x * 2 + (k & 1)), sy = std::min(h - 1, y * 2 + (k >> 1));
                        sum += pixels[(static_cast<size_t>(sy) * w + sx) * 4 + c];
                    }
                    half[(static_cast<size_t>(y) * nw + x) * 4 + c] = static_cast<std::uint8_t>(sum / 4);
                }
        pixels.swap(half);
        w = nw;
        h = nh;
    }
    glGenTextures(1, &tex.id);
    glBindTexture(GL_TEXTURE_2D, tex.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    tex.width = w;
    tex.height = h;
    return tex.id;
}

// Never loads anything: the size is 0 x 0 until TextureFor has seen the name, and afterwards it is
// the size left by the halving.
void GlRenderer::TextureSize(const std::string& name, int& w, int& h) const {
    auto it = textures_.find(name);
    w = it == textures_.end() ? 0 : it->second.width;
    h = it == textures_.end() ? 0 : it->second.height;
}

// ============================================================================
// A CAMERA'S FRAME
// ============================================================================

namespace {

Vector3 Forward(const Transform& t) {
    return t.rotation() * Vector3::forward();
}

}  // namespace

void GlRenderer::DrawCamera(const Camera& camera, const RenderingSystem& world, int width, int height,
                            bool clear, GLuint target) {
    ++frame_;
    // A height of 0 is taken as 1 to avoid dividing by zero.
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    const Matrix4x4 view = camera.worldToCameraMatrix();
    FrameUniforms u;
    u.viewProj = camera.projectionMatrix(aspect) * view;
    u.eye = camera.transform().position();
    const Vector3 eye = u.eye;

    // ---- Lights: the first directional light (a default sun without one) and the
    // point lights that matter most where the camera is. ----
    const Light* sun = nullptr;
    points_.clear();
    for (const Light* l : world.lights()) {
        if (!l->gameObject().activeInHierarchy()) continue;
        if (l->type == LightType::Directional) {
            // Further directional lights are dropped, and a light of any other type is treated as
            // a point light.
            if (!sun) sun = l;
        } else {
            points_.push_back(l);
        }
    }
    u.sunDir = sun ? Forward(sun->transform()).normalized() : Vector3{0.35f, -0.8f, 0.45f}.normalized();
    const Color sunColor = sun ? sun->color : Color{1.0f, 0.96f, 0.88f, 1};
    const float sunIntensity = sun ? sun->intensity : 1.0f;
    u.sunColor = Vector3{sunColor.r, sunColor.g, sunColor.b} * (0.72f * sunIntensity);
    // A sun below full strength darkens the sky and pulls it towards the sun's colour. With
    // intensity 0.5 and blue 0.6, day and dusk are both 0.5, so blue becomes (1 - 0.4 * 0.5) * 0.5
    // = 0.4. The floor of 0.15 keeps the sky from going black at intensity 0.
    if (sunIntensity < 1.0f) {
        const float day = std::max(sunIntensity, 0.15f);
        const float dusk = 1.0f - day;
        u.skyTint =
            Vector3{1 + (sunColor.r - 1) * dusk, 1 + (sunColor.g - 1) * dusk, 1 + (sunColor.b - 1) * dusk} *
            day;
    }
    LightShadows sunShadows = sun ? sun->shadows : LightShadows::Soft;
    // No more than eight lights reach the uniform arrays, however high the quality setting.
    const int maxPoints = std::min(8, QualitySettings::pixelLightCount());
    auto weight = [&](const Light* l) {
        float d = Vector3::Distance(l->transform().position(), eye);
        // Strength falls with distance measured in ranges: intensity 2 and range 10 weigh 2 / (1 +
        // 1) = 1 at distance 10, but 2 / (1 + 9) = 0.2 at distance 30. The floor avoids dividing
        // by a zero range.
        return l->intensity / (1.0f + d * d / std::max(l->range * l->range, 1e-3f));
    };
    // Stable, so lights of equal weight keep the world's order and the cut below does not pick
    // among them arbitrarily.
    std::stable_sort(points_.begin(), points_.end(),
                     [&](const Light* a, const Light* b) { return weight(a) > weight(b); });
    // A negative light count from the settings becomes 0; converted to a size it would be huge.
    if (static_cast<int>(points_.size()) > maxPoints) points_.resize(std::max(0, maxPoints));
    stats_.pointLights = static_cast<int>(points_.size());
    u.pointCount = static_cast<int>(points_.size());
    for (size_t i = 0; i < points_.size(); ++i) {
        const Vector3 p = points_[i]->transform().position();
        // Four floats per light, the position followed by the range.
        u.pointPos[i * 4 + 0] = p.x;
        u.pointPos[i * 4 + 1] = p.y;
        u.pointPos[i * 4 + 2] = p.z;
        u.pointPos[i * 4 + 3] = std::max(points_[i]->range, 1e-3f);
        u.pointColor[i * 4 + 0] = points_[i]->color.r * points_[i]->intensity;
        u.pointColor[i * 4 + 1] = points_[i]->color.g * points_[i]->intensity;
        u.pointColor[i * 4 + 2] = points_[i]->color.b * points_[i]->intensity;
    }

    // 0 is no shadows, 1 hard and 2 soft. The quality level caps what the sun asks for: a soft sun
    // under HardOnly gets 1.
    int shadowMode = 0;
    switch (QualitySettings::shadows()) {
        case ShadowQuality::Disable:
            shadowMode = 0;
            break;
        case ShadowQuality::HardOnly:
            shadowMode = sunShadows == LightShadows::None ? 0 : 1;
            break;
        case ShadowQuality::All:
            shadowMode = sunShadows == LightShadows::None ? 0 : sunShadows == LightShadows::Hard ? 1 : 2;
            break;
    }

    // ---- The frame's objects in world space in one buffer, drawn as a few runs of
    // one shader variant and texture. ----
    Vector3 casterMin, casterMax;
    // The caster bounds are used further down only when this returns true.
    const bool anyCaster = BuildFrame(world, u.viewProj, eye, casterMin, casterMax);
    stats_.meshes = static_cast<int>(items_.size());
    stats_.depthDrawCalls = 0;
    stats_.shadowCasters = 0;
    const Matrix4x4 proj = camera.projectionMatrix(aspect);
    // Clip space is 2 units wide, hence the half. With a vertical projection scale of 1.732 and
    // 1080 rows, a unit at distance one covers about 1.732 * 1080 * 0.5 = 935 pixels.
    const float pixelsPerUnit = std::max(std::fabs(proj.at(0, 0)) * static_cast<float>(width),
                                         std::fabs(proj.at(1, 1)) * static_cast<float>(height)) *
                                0.5f;
    // Kept as a function because assembly needs the shadow texel size, known only after the map is
    // fitted; both branches below call it once.
    auto upload = [&](float shadowTexel) {
        AssembleFrame(u.viewProj, pixelsPerUnit, shadowTexel);
        // The element buffer binding belongs to the vertex array, so this must be bound before the
        // index data is uploaded.
        glBindVertexArray(sceneVao_);
        glBindBuffer(GL_ARRAY_BUFFER, sceneVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(SceneVertex)),
                     vertices_.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)), indices_.data(),
                     GL_STREAM_DRAW);
        glBindVertexArray(0);
    };

    // ---- Shadow map fitted around the shadow casters, seen along the sun. ----
    u.lightViewProj = Matrix4x4::identity();
    if (shadowMode && anyCaster) {
        int size = 0;
        float texel = 0;
        // Fitting yields the matrix, size and texel that the next steps take: casters are planned,
        // the geometry is uploaded, and only then is the map drawn.
        u.lightViewProj = FitShadowMap(u.sunDir, casterMin, casterMax, shadowMode, size, texel);
        PlanShadowCasters(u.lightViewProj, size);
        upload(texel);
        DrawShadowMap(u.lightViewProj, size);
    } else {
        // Also reached when shadows are wanted but nothing casts one. Clearing the static flags
        // keeps records from still counting as static casters from an earlier frame.
        shadowMode = 0;
        rebuildStatic_ = false;
        for (Record& r : records_)
            r.staticCaster = false;
        upload(0);
    }
    u.shadowMode = shadowMode;
    stats_.shadowMode = shadowMode;
    stats_.shadowMapSize = shadowMode ? shadowSize_ : 0;
    stats_.textureLimit = textureLimit_;

    // ---- The target is cleared only now, after the shadow map: one pass over its
    // pixels instead of two. ----
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    // Rows under opaque panels are neither cleared nor drawn.
    const bool cut = ScissorOut(hiddenScene_, width, height);
    // glClear obeys the depth mask, so depth would stay uncleared if an earlier pass had left
    // writing off.
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    // DrawFrame sets this for the first camera only; later ones keep the colours beneath and clear
    // just the depth.
    if (clear) {
        glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    DrawScene(u);
    DrawParticles(world, camera, u.viewProj);
    // The scissor would otherwise go on cutting later draws and clears.
    if (cut) glDisable(GL_SCISSOR_TEST);
}

// True means the scissor test is now on and the caller must turn it off. GL counts rows from the
// bottom: at height 100 with 10 rows hidden below and 20 above, 70 rows from row 10 stay open.
bool GlRenderer::ScissorOut(const CoveredRows& rows, int width, int height) {
    if (rows.bottom + rows.top == 0) return false;
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, rows.bottom, width, std::max(0, height - rows.bottom - rows.top));
    return true;
}

GlRenderer::CoveredRows GlRenderer::OpaqueBands(const std::vector<UiDrawItem>& items, int width, int height) {
    // Plain opaque upright quads across the whole width (a banner, a bar): the
    // interface is drawn after the scene, so whatever lies under them never shows.
    struct Band {
        // Lower and upper edge in pixels, counted up from the bottom.
        float y0, y1;
    };
    std::vector<Band> bands;
    for (const UiDrawItem& item : items) {
        // Sprites, radial fills, clipped items and translucent colours may let the scene show
        // through, so none of them counts as cover.
        if (item.kind != UiDrawItem::Kind::Quad || !item.sprite.empty() || item.radialFill || item.clipped ||
            item.color.a < 1.0f)
            continue;
        const Vector2 bl = item.corners[0], tl = item.corners[1], tr = item.corners[2], br = item.corners[3];
        if (bl.x != tl.x || bl.y != br.y || tr.x != br.x || tr.y != tl.y) continue;  // turned
        // The quad must reach both sides, since whole rows are cut.
        if (std::min(bl.x, br.x) > 0 || std::max(bl.x, br.x) < static_cast<float>(width)) continue;
        bands.push_back({std::min(bl.y, tl.y), std::max(bl.y, tl.y)});
    }
    // Grown from each edge while the next band meets the covered rows.
    float bottom = 0, top = static_cast<float>(height);
    // Repeated because bands come in any order: with 10-20 listed before 0-10, the first round
    // reaches 10 and the second 20. Each growth strictly moves an edge, so the loop ends.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Band& b : bands) {
            if (b.y0 <= bottom && b.y1 > bottom) bottom = b.y1, grew = true;
            if (b.y1 >= top && b.y0 < top) top = b.y0, grew = true;
        }
    }
    // A row is covered when its middle lies inside.
    CoveredRows rows;
    // A bottom edge at 10.4 covers 10 rows; at 10.6 it covers 11, as row 10 has its middle at
    // 10.5.
    rows.bottom = std::clamp(static_cast<int>(std::ceil(bottom - 0.5f)), 0, height);
    // Limited to what the bottom left over, so the two counts never exceed the height: a
    // full-screen panel counts as all bottom and no top.
    rows.top = std::clamp(height - 1 - static_cast<int>(std::floor(top - 0.5f)), 0, height - rows.bottom);
    return rows;
}

// ============================================================================
// FRAMES AND PICTURES
// ============================================================================

void GlRenderer::DrawFrame(const RenderingSystem& world, int width, int height, GLuint target) {
    // The scene at the quality level's share of the window, stretched to it after;
    // the interface always at full size.
    const float scale = QualitySettings::renderScale();
    // At scale 0.75 a 1920 x 1080 window gets a 1440 x 810 scene; rounding never yields less than
    // one pixel.
    const int sceneW = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    const int sceneH = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    // A scale of 1 or more draws straight into the target, and so does a scene target that cannot
    // be made.
    const bool scaled = (sceneW < width || sceneH < height) && EnsureSceneTarget(sceneW, sceneH);
    stats_.sceneWidth = scaled ? sceneW : width;
    stats_.sceneHeight = scaled ? sceneH : height;
    static const std::vector<UiDrawItem> kNoInterface;
    // Built once, before the cameras, and used both to find the hidden rows and to draw the
    // interface at the end.
    const std::vector<UiDrawItem>& ui =
        Engine::HasCurrent() ? Engine::Current().System<UiSystem>().BuildDrawList() : kNoInterface;
    const CoveredRows covered = OpaqueBands(ui, width, height);
    // In scene rows, two short of the panels: the stretch's filter reads a row past
    // the last one that shows.
    auto sceneRows = [&](int rows) { return rows ? std::max(0, rows * stats_.sceneHeight / height - 2) : 0; };
    // 108 covered rows of 1080 in an 810-row scene become 81, less 2, so 79 are skipped. Very thin
    // bands come out as 0.
    hiddenScene_ = {sceneRows(covered.bottom), sceneRows(covered.top)};
    stats_.sceneRowsHidden = hiddenScene_.bottom + hiddenScene_.top;
    bool first = true;
    for (Camera* cam : world.CamerasByDepth()) {
        if (!cam->gameObject().activeInHierarchy()) continue;
        DrawCamera(*cam, world, stats_.sceneWidth, stats_.sceneHeight, first,
                   scaled ? sceneTarget_.fbo : target);
        first = false;
    }
    // DrawCamera may have left the smaller scene target and its viewport set, so the full-size
    // output is bound again.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    if (first) {
        // No camera: an empty window, as a camera-less scene shows.
        glClearColor(0.08f, 0.09f, 0.11f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (scaled) {
        // The covered rows are exact here, without the two-row margin, because this pass writes at
        // full size.
        const bool cut = ScissorOut(covered, width, height);
        DrawUpscale(width, height);
        if (cut) glDisable(GL_SCISSOR_TEST);
    }
    // RenderToImage calls DrawCamera directly and draws no interface, so rows left set here would
    // be missing from its picture.
    hiddenScene_ = {};
    DrawUi(width, height, ui);
}

void GlRenderer::RenderFrame(const RenderingSystem& world) {
    DrawFrame(world, context_.width, context_.height, context_.frameTarget());
}

bool GlRenderer::EnsureCaptureTarget(int width, int height) {
    return captureTarget_.Ensure(width, height, GL_NEAREST, GL_DEPTH24_STENCIL8);
}

// Errors left by earlier calls are cleared, so that reading back reports only the capture's own.
bool GlRenderer::BeginCapture(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    return EnsureCaptureTarget(width, height);
}

// `out` is filled even when the result is false, so the caller has to check it.
bool GlRenderer::ReadPixels(GLuint fbo, int width, int height, PixelImage& out) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    std::vector<std::uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * height * 3);
    // GL's rows run bottom up; pictures are stored top row first.
    for (int y = 0; y < height; ++y) {
        // With 3 rows, picture row 0 is read from GL row 2 and row 2 from GL row 0. Alpha is
        // dropped in the copy.
        const std::uint8_t* src = &rgba[static_cast<size_t>(height - 1 - y) * width * 4];
        std::uint8_t* dst = &out.pixels[static_cast<size_t>(y) * width * 3];
        for (int x = 0; x < width; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, context_.frameTarget());
    // BeginCapture emptied the error queue, so an error raised while drawing the picture fails the
    // capture as well as one from reading it.
    return glGetError() == GL_NO_ERROR;
}

bool GlRenderer::RenderToImage(const Camera& camera, const RenderingSystem& world, int width, int height,
                               PixelImage& out) {
    if (!BeginCapture(width, height)) return false;
    // Only this camera's scene is drawn, at the full size asked for, and whether its object is
    // active is not checked.
    DrawCamera(camera, world, width, height, true, captureTarget_.fbo);
    return ReadPixels(captureTarget_.fbo, width, height, out);
}

bool GlRenderer::CaptureFrame(const RenderingSystem& world, int width, int height, PixelImage& out) {
    if (!BeginCapture(width, height)) return false;
    // The whole frame, interface included; the render scale applies to the requested size just as
    // it does in the window.
    DrawFrame(world, width, height, captureTarget_.fbo);
    return ReadPixels(captureTarget_.fbo, width, height, out);
}

}  // namespace engine::sdl
