#include "platform/backend/sdl/gl_renderer.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/backend/sdl/context.h"
#include "platform/backend/sdl/meshes.h"
#include "platform/backend/sdl/text.h"
#include "platform/log.h"

namespace engine::sdl {

// ============================================================================
// SHADERS
// ============================================================================

namespace {

const char* kLitVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;     // world space
layout(location = 1) in vec3 aNormal;  // world space
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aEmission;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLightPos;
flat out vec4 vColor;
flat out vec4 vEmission;
// The depth pre-pass runs this same shader: both passes must land on the same depths.
invariant gl_Position;
void main() {
    vec4 w = vec4(aPos, 1.0);
    vWorld = aPos;
    vNormal = aNormal;
    vUv = aUv;
    vLightPos = uLightViewProj * w;
    vColor = aColor;
    vEmission = aEmission;
    gl_Position = uViewProj * w;
}
)";

// Built once per variant with SURFACE (0 lit, 1 unlit, 2 transparent, 3 ground),
// TEXTURED, SHADOW_MODE (0 none, 1 hard, 2 soft) and POINT_COUNT defined in front:
// a software rasteriser pays for every branch a pixel could take, so each variant
// holds only its own.
const char* kLitFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightPos;
flat in vec4 vColor;
flat in vec4 vEmission;
#if TEXTURED
uniform sampler2D uTex;
#endif
#if SHADOW_MODE > 0
uniform sampler2DShadow uShadow;
uniform float uShadowTexel;
#endif
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
#if POINT_COUNT > 0
uniform vec4 uPointPos[POINT_COUNT];
uniform vec4 uPointColor[POINT_COUNT];
#endif
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;

#if SHADOW_MODE > 0
float Shadow(vec3 n) {
    if (vEmission.w < 0.5) return 1.0;
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
    float ndl = max(dot(n, -uSunDir), 0.0);
    p.z -= max(0.004 * (1.0 - ndl), 0.0012);
#if SHADOW_MODE == 1
    return texture(uShadow, p);
#else
    // Four filtered taps a texel and a half apart: a soft edge for the price of four.
    float o = uShadowTexel * 1.5;
    float s = texture(uShadow, p + vec3(-o, -o, 0.0)) + texture(uShadow, p + vec3(o, -o, 0.0)) +
              texture(uShadow, p + vec3(-o, o, 0.0)) + texture(uShadow, p + vec3(o, o, 0.0));
    return s * 0.25;
#endif
}
#endif

void main() {
    vec4 base = vColor;
#if TEXTURED
    base *= texture(uTex, vUv);
#endif
    float dist = length(vWorld - uEye);
#if SURFACE == 3
    // The ground: paving slabs two units wide whose joints fade out with distance.
    vec2 g = vWorld.xz * 0.5;
    vec2 f = abs(fract(g) - 0.5);
    float joint = smoothstep(0.46, 0.49, max(f.x, f.y)) * clamp(1.0 - dist / 70.0, 0.0, 1.0);
    float speckle = fract(sin(dot(floor(g), vec2(12.9898, 78.233))) * 43758.5453);
    base.rgb *= (1.0 - 0.16 * joint) * (0.96 + 0.06 * speckle);
#endif
#if SURFACE == 1
    vec3 color = base.rgb;
#else
    vec3 n = normalize(vNormal);
    float ndl = max(dot(n, -uSunDir), 0.0);
#if SHADOW_MODE > 0
    ndl *= Shadow(n);
#endif
    vec3 light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + uSunColor * ndl;
#if POINT_COUNT > 0
    for (int i = 0; i < POINT_COUNT; ++i) {
        vec3 l = uPointPos[i].xyz - vWorld;
        float d = length(l);
        float att = clamp(1.0 - d / uPointPos[i].w, 0.0, 1.0);
        light += uPointColor[i].rgb * max(dot(n, l / max(d, 1e-4)), 0.0) * att * att;
    }
#endif
    vec3 color = base.rgb * light;
#endif
    color += vEmission.rgb;
    float fog = clamp(1.0 - exp(-uFogDensity * dist), 0.0, 1.0);
    color = mix(color, uFogColor, fog);
#if SURFACE == 2
    fragColor = vec4(color, base.a);
#else
    fragColor = vec4(color, 1.0);
#endif
}
)";

const char* kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * vec4(aPos, 1.0); }
)";

const char* kDepthFs = R"(#version 330 core
void main() {}
)";

const char* kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: only where nothing was drawn
}
)";

const char* kSkyFs = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uSunDir;
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec4 fragColor;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 c = mix(uHorizon, uZenith, pow(up, 0.6));
    float sun = max(dot(dir, -uSunDir), 0.0);
    c += vec3(1.0, 0.9, 0.7) * (pow(sun, 400.0) * 0.8 + pow(sun, 12.0) * 0.12);
    fragColor = vec4(c, 1.0);
}
)";

const char* kParticleVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kParticleFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vUv * 2.0 - 1.0);
    float a = vColor.a * (1.0 - smoothstep(0.55, 1.0, r));
    if (a <= 0.0) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aFill;
layout(location = 5) in vec4 aClip;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
flat out vec4 vFill;
flat out vec4 vClip;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vFill = aFill;
    vClip = aClip;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
flat in vec4 vFill;   // source (0 sprite, 1 glyph), fill amount, fill start angle, direction
flat in vec4 vClip;   // x min, y min, x max, y max in window pixels
uniform sampler2D uSprites;
uniform sampler2D uGlyphs;
out vec4 fragColor;
void main() {
    if (gl_FragCoord.x < vClip.x || gl_FragCoord.y < vClip.y || gl_FragCoord.x > vClip.z || gl_FragCoord.y > vClip.w)
        discard;
    vec4 c = vColor;
    if (vFill.x < 0.5) c *= texture(uSprites, vUv);
    else c.a *= texture(uGlyphs, vUv).r;
    if (vFill.y < 1.0) {
        vec2 v = vLocal - 0.5;
        float a = atan(v.y, v.x);
        float d = (vFill.w > 0.0 ? vFill.z - a : a - vFill.z);
        d = mod(d, 6.2831853);
        if (d > vFill.y * 6.2831853) discard;
    }
    if (c.a <= 0.0) discard;
    fragColor = c;
}
)";

GLuint Compile(GLenum type, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetProgramInfoLog(p, sizeof(log) - 1, nullptr, log);
        error = std::string("shader does not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLint U(GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
}
void SetMatrix(GLint at, const Matrix4x4& m) {
    glUniformMatrix4fv(at, 1, GL_FALSE, &m.m[0][0]);
}
void SetVec3(GLint at, Vector3 v) {
    glUniform3f(at, v.x, v.y, v.z);
}

std::string LitFragmentSource(int surface, bool textured, int shadowMode, int pointCount) {
    return "#version 330 core\n#define SURFACE " + std::to_string(surface) + "\n#define TEXTURED " +
           (textured ? "1" : "0") + "\n#define SHADOW_MODE " + std::to_string(shadowMode) +
           "\n#define POINT_COUNT " + std::to_string(pointCount) + "\n" + kLitFs;
}

// The look of the outdoors when a level brings no light of its own.
const Vector3 kHorizon{0.80f, 0.87f, 0.94f};
const Vector3 kZenith{0.33f, 0.56f, 0.88f};
const Color kGroundColor{0.56f, 0.56f, 0.53f, 1};
constexpr float kGroundY = -0.02f;
constexpr float kFogDensity = 0.0035f;

}  // namespace

// ============================================================================
// SET-UP
// ============================================================================

GlRenderer::GlRenderer(Context& context, TextRenderer& text) : context_(context), text_(text) {}

GlRenderer::~GlRenderer() {
    for (auto& [name, t] : textures_)
        glDeleteTextures(1, &t.id);
    GLuint buffers[] = {sceneVbo_, sceneIbo_, particleVbo_, uiVbo_};
    glDeleteBuffers(4, buffers);
    GLuint vaos[] = {sceneVao_, emptyVao_, particleVao_, uiVao_};
    glDeleteVertexArrays(4, vaos);
    GLuint texs[] = {whiteTexture_, shadowTex_, spriteTex_, glyphTex_, captureColor_};
    glDeleteTextures(5, texs);
    glDeleteRenderbuffers(1, &captureDepth_);
    GLuint fbos[] = {shadowFbo_, captureFbo_};
    glDeleteFramebuffers(2, fbos);
    for (auto& [key, p] : litPrograms_)
        glDeleteProgram(p.id);
    for (GLuint p : {depthProgram_, prepassProgram_, skyProgram_, particleProgram_, uiProgram_})
        glDeleteProgram(p);
}

bool GlRenderer::Init(std::string& error) {
    // The plainest lit variant is built now so that a shader fault shows at start;
    // the others when a frame first needs them.
    const std::string lit = LitFragmentSource(0, false, 0, 0);
    GLuint plain = Link(kLitVs, lit.c_str(), error);
    if (plain) {
        glDeleteProgram(plain);
        // The pre-pass: the lit vertex shader alone, so its depths are the lit pass's.
        prepassProgram_ = Link(kLitVs, kDepthFs, error);
    }
    depthProgram_ = prepassProgram_ ? Link(kDepthVs, kDepthFs, error) : 0;
    skyProgram_ = depthProgram_ ? Link(kSkyVs, kSkyFs, error) : 0;
    particleProgram_ = skyProgram_ ? Link(kParticleVs, kParticleFs, error) : 0;
    uiProgram_ = particleProgram_ ? Link(kUiVs, kUiFs, error) : 0;
    if (!uiProgram_) return false;
    depthLightViewProj_ = U(depthProgram_, "uLightViewProj");
    prepassViewProj_ = U(prepassProgram_, "uViewProj");
    skyInvViewProj_ = U(skyProgram_, "uInvViewProj");
    skySunDir_ = U(skyProgram_, "uSunDir");
    skyHorizon_ = U(skyProgram_, "uHorizon");
    skyZenith_ = U(skyProgram_, "uZenith");
    particleViewProj_ = U(particleProgram_, "uViewProj");
    uiScreen_ = U(uiProgram_, "uScreen");

    for (int k = 0; k < 6; ++k)
        for (int coarse = 0; coarse < 2; ++coarse)
            meshes_[k][coarse] = BuildPrimitive(static_cast<PrimitiveMesh>(k), coarse == 1);
    // The frame's geometry: refilled every frame, in world space.
    glGenVertexArrays(1, &sceneVao_);
    glGenBuffers(1, &sceneVbo_);
    glGenBuffers(1, &sceneIbo_);
    glBindVertexArray(sceneVao_);
    glBindBuffer(GL_ARRAY_BUFFER, sceneVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, sceneIbo_);
    const struct {
        int size;
        size_t offset;
    } attributes[] = {{3, offsetof(SceneVertex, pos)},
                      {3, offsetof(SceneVertex, normal)},
                      {2, offsetof(SceneVertex, uv)},
                      {4, offsetof(SceneVertex, color)},
                      {4, offsetof(SceneVertex, emission)}};
    for (GLuint a = 0; a < 5; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, attributes[a].size, GL_FLOAT, GL_FALSE, sizeof(SceneVertex),
                              reinterpret_cast<void*>(attributes[a].offset));
    }
    glBindVertexArray(0);
    glGenVertexArrays(1, &emptyVao_);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    const GLsizei pstride = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, pstride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, pstride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, pstride, reinterpret_cast<void*>(5 * sizeof(float)));

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    const GLsizei ustride = 18 * sizeof(float);
    const int sizes[6] = {2, 2, 4, 2, 4, 4};
    int offset = 0;
    for (int a = 0; a < 6; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, ustride,
                              reinterpret_cast<void*>(static_cast<size_t>(offset) * sizeof(float)));
        offset += sizes[a];
    }
    glBindVertexArray(0);

    glGenTextures(1, &spriteTex_);
    glBindTexture(GL_TEXTURE_2D, spriteTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SpriteAtlas::kSize, SpriteAtlas::kSize, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenTextures(1, &glyphTex_);
    glBindTexture(GL_TEXTURE_2D, glyphTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, TextRenderer::kAtlasSize, TextRenderer::kAtlasSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glUseProgram(uiProgram_);
    glUniform1i(U(uiProgram_, "uSprites"), 0);
    glUniform1i(U(uiProgram_, "uGlyphs"), 1);
    glUseProgram(0);
    return true;
}

std::string GlRenderer::glRendererName() const {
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
    Texture& tex = textures_[name];
    if (name.find("..") != std::string::npos) {
        Debug::LogWarning("Texture " + name + " refused: outside the content folder");
        return 0;
    }
    std::string path = Application::contentPath() + "/" + name;
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        Debug::LogWarning("Texture " + name +
                          " cannot be read: " + (stbi_failure_reason() ? stbi_failure_reason() : "?"));
        return 0;
    }
    std::vector<std::uint8_t> pixels(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    // Each step of the limit halves the texture (a 2 x 2 box filter).
    for (int step = 0; step < limit && (w > 1 || h > 1); ++step) {
        int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        std::vector<std::uint8_t> half(static_cast<size_t>(nw) * nh * 4);
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int k = 0; k < 4; ++k) {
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

void GlRenderer::TextureSize(const std::string& name, int& w, int& h) const {
    auto it = textures_.find(name);
    w = it == textures_.end() ? 0 : it->second.width;
    h = it == textures_.end() ? 0 : it->second.height;
}

// ============================================================================
// SCENE
// ============================================================================

namespace {

Vector3 Forward(const Transform& t) {
    return t.rotation() * Vector3::forward();
}

// World-space corners of a local box under a matrix.
void Corners(const Matrix4x4& m, Vector3 bmin, Vector3 bmax, Vector3 out[8]) {
    for (int i = 0; i < 8; ++i) {
        Vector3 p{(i & 1) ? bmax.x : bmin.x, (i & 2) ? bmax.y : bmin.y, (i & 4) ? bmax.z : bmin.z};
        out[i] = m.MultiplyPoint3x4(p);
    }
}

// The world box around a local box under an affine matrix, as centre and half size.
void WorldBox(const Matrix4x4& m, Vector3 bmin, Vector3 bmax, Vector3& centre, Vector3& extents) {
    const Vector3 c = (bmin + bmax) * 0.5f, e = (bmax - bmin) * 0.5f;
    centre = m.MultiplyPoint3x4(c);
    float r[3];
    for (int row = 0; row < 3; ++row)
        r[row] =
            std::fabs(m.at(row, 0)) * e.x + std::fabs(m.at(row, 1)) * e.y + std::fabs(m.at(row, 2)) * e.z;
    extents = {r[0], r[1], r[2]};
}

// The six planes of a view-projection's clip volume, inside where a.p + d >= 0.
class Frustum {
public:
    explicit Frustum(const Matrix4x4& vp) {
        for (int i = 0; i < 3; ++i)
            for (int sign = 0; sign < 2; ++sign) {
                const float s = sign ? -1.0f : 1.0f;
                float* p = planes_[i * 2 + sign];
                for (int col = 0; col < 4; ++col)
                    p[col] = vp.at(3, col) + s * vp.at(i, col);
            }
    }
    // False only when the box lies wholly outside one plane.
    bool Sees(Vector3 c, Vector3 e) const {
        for (const auto& p : planes_) {
            const float reach = e.x * std::fabs(p[0]) + e.y * std::fabs(p[1]) + e.z * std::fabs(p[2]);
            if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -reach) return false;
        }
        return true;
    }

private:
    float planes_[6][4];
};

}  // namespace

bool GlRenderer::BuildFrame(const RenderingSystem& world, const Matrix4x4& viewProj, Vector3 eye,
                            Vector3& casterMin, Vector3& casterMax) {
    items_.clear();
    world.CollectDrawItems(items_);
    records_.clear();
    groups_.clear();
    const Frustum frustum(viewProj);
    casterMin = {1e9f, 1e9f, 1e9f};
    casterMax = {-1e9f, -1e9f, -1e9f};
    bool anyCaster = false;
    for (size_t k = 0; k < items_.size(); ++k) {
        const DrawItem& item = items_[k];
        const Material* mat = item.material;
        const Color c = mat ? mat->color() : Color{0.8f, 0.8f, 0.8f, 1};
        const ShaderKind kind = mat ? mat->shader() : ShaderKind::Lit;
        const bool transparent = kind == ShaderKind::Transparent;
        if (transparent && c.a <= 0) continue;
        const Matrix4x4& w = item.localToWorld;
        const MeshData& mesh = meshes_[static_cast<int>(item.mesh)][0];
        Vector3 centre, extents;
        WorldBox(w, mesh.boundsMin, mesh.boundsMax, centre, extents);
        Record r{};
        r.centre = centre;
        r.reach = extents.magnitude();
        r.inView = frustum.Sees(centre, extents);
        r.caster = item.castShadows && !transparent;
        if (r.caster) {
            casterMin = Vector3::Min(casterMin, centre - extents);
            casterMax = Vector3::Max(casterMax, centre + extents);
            anyCaster = true;
        }
        // Out of view and casting nothing: nothing to draw. A transparent one still
        // counts (undrawn) for where its group goes among the others.
        if (!r.inView && !r.caster && !transparent) continue;
        r.surface = kind == ShaderKind::Unlit ? Surface::Unlit
                    : transparent             ? Surface::Transparent
                                              : Surface::Lit;
        const float det = w.at(0, 0) * (w.at(1, 1) * w.at(2, 2) - w.at(1, 2) * w.at(2, 1)) -
                          w.at(0, 1) * (w.at(1, 0) * w.at(2, 2) - w.at(1, 2) * w.at(2, 0)) +
                          w.at(0, 2) * (w.at(1, 0) * w.at(2, 1) - w.at(1, 1) * w.at(2, 0));
        r.mirrored = det < 0;
        r.receiveShadows = item.receiveShadows;
        r.mesh = static_cast<std::uint8_t>(item.mesh);
        r.texture = mat && !mat->mainTexture().empty() ? TextureFor(mat->mainTexture()) : 0;
        const GroupKey key{r.mesh, r.texture, transparent, r.mirrored};
        auto found = std::find(groups_.begin(), groups_.end(), key);
        r.group = static_cast<int>(found - groups_.begin());
        if (found == groups_.end()) groups_.push_back(key);
        r.order = static_cast<int>(k);
        r.distance = transparent ? Vector3::Distance(w.MultiplyPoint3x4(Vector3::zero()), eye) : 0;
        r.baseVertex = -1;
        r.model = w;
        r.color = c;
        r.emission =
            mat && mat->HasColor("_EmissionColor") ? mat->GetColor("_EmissionColor") : Color{0, 0, 0, 0};
        records_.push_back(r);
    }
    // The ground under the street: a wide paved plane just below y = 0, so a
    // level's own road and pavement planes lie on top of it. The last opaque draw.
    {
        Record g{};
        g.surface = Surface::Ground;
        g.inView = true;
        g.receiveShadows = true;
        g.mesh = static_cast<std::uint8_t>(PrimitiveMesh::Plane);
        g.group = static_cast<int>(groups_.size());
        groups_.push_back({g.mesh, 0, false, false});
        g.order = static_cast<int>(items_.size());
        g.baseVertex = -1;
        g.model = Matrix4x4::TRS({eye.x, kGroundY, eye.z}, Quaternion::identity(), {80, 1, 80});
        g.centre = {eye.x, kGroundY, eye.z};
        g.color = kGroundColor;
        records_.push_back(g);
    }

    // Opaque before transparent, then by group, then the scene's order: the order
    // the objects have always been drawn in.
    sorted_.resize(records_.size());
    for (size_t i = 0; i < sorted_.size(); ++i)
        sorted_[i] = static_cast<int>(i);
    std::sort(sorted_.begin(), sorted_.end(), [&](int a, int b) {
        const Record &ra = records_[a], &rb = records_[b];
        const bool ta = ra.surface == Surface::Transparent, tb = rb.surface == Surface::Transparent;
        return std::make_tuple(ta, ra.group, ra.order) < std::make_tuple(tb, rb.group, rb.order);
    });
    const auto firstTransparent =
        static_cast<size_t>(std::find_if(sorted_.begin(), sorted_.end(),
                                         [&](int i) { return records_[i].surface == Surface::Transparent; }) -
                            sorted_.begin());

    firstTransparent_ = firstTransparent;
    return anyCaster;
}

void GlRenderer::AssembleFrame(const Matrix4x4& viewProj, float pixelsPerUnit, float shadowTexel) {
    // Round meshes small enough on screen and in the shadow map take the coarse
    // outline: it lies within half a pixel (and half a shadow texel) of the full one.
    const float maxSag = 0.5f;
    stats_.coarseMeshes = 0;
    for (Record& r : records_) {
        r.coarse = false;
        const auto mesh = static_cast<PrimitiveMesh>(r.mesh);
        if (mesh != PrimitiveMesh::Sphere && mesh != PrimitiveMesh::Capsule &&
            mesh != PrimitiveMesh::Cylinder)
            continue;
        float scale = 0;
        for (int col = 0; col < 3; ++col)
            scale = std::max(scale,
                             Vector3{r.model.at(0, col), r.model.at(1, col), r.model.at(2, col)}.magnitude());
        const float radius = 0.5f * scale;  // of the round cross-section
        bool coarse = true;
        if (r.inView) {
            const Vector4 clip = viewProj * Vector4(r.centre, 1.0f);
            const float nearest = clip.w - r.reach;
            coarse = nearest > 0 && radius * pixelsPerUnit / nearest * kCoarseSag <= maxSag;
        }
        if (coarse && r.caster && shadowTexel > 0) coarse = radius / shadowTexel * kCoarseSag <= maxSag;
        r.coarse = coarse;
        if (coarse) ++stats_.coarseMeshes;
    }

    const size_t firstTransparent = firstTransparent_;
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    auto append = [&](Record& r) {
        if (batches_.empty() || batches_.back().surface != r.surface || batches_.back().texture != r.texture)
            batches_.push_back({r.surface, r.texture, static_cast<int>(indices_.size()), 0});
        Emit(r);
        batches_.back().indexCount = static_cast<int>(indices_.size()) - batches_.back().firstIndex;
    };
    // Opaque objects in view, last first: after the depth pre-pass an equally deep
    // pixel takes the colour drawn last, so drawing in reverse keeps the first
    // drawn on top, as it was without a pre-pass.
    for (size_t i = firstTransparent; i-- > 0;) {
        Record& r = records_[sorted_[i]];
        if (r.inView) append(r);
    }
    opaqueIndexCount_ = static_cast<int>(indices_.size());
    // Transparent groups far first (by their farthest object); equally far ones in
    // the order they first appear. Objects out of view only place their group.
    transparentGroups_.clear();
    for (size_t i = firstTransparent; i < sorted_.size(); ++i) {
        const Record& r = records_[sorted_[i]];
        if (transparentGroups_.empty() || records_[sorted_[transparentGroups_.back().first]].group != r.group)
            transparentGroups_.push_back({static_cast<int>(i), static_cast<int>(i)});
        transparentGroups_.back().second = static_cast<int>(i) + 1;
    }
    auto groupDepth = [&](const std::pair<int, int>& g) {
        float d = 0;
        for (int i = g.first; i < g.second; ++i)
            d = std::max(d, records_[sorted_[i]].distance);
        return d;
    };
    std::stable_sort(transparentGroups_.begin(), transparentGroups_.end(),
                     [&](const auto& a, const auto& b) { return groupDepth(a) > groupDepth(b); });
    for (const auto& g : transparentGroups_)
        for (int i = g.first; i < g.second; ++i) {
            Record& r = records_[sorted_[i]];
            if (r.inView) append(r);
        }
    // The shadow casters, in view or not, in one draw.
    casterFirstIndex_ = static_cast<int>(indices_.size());
    shadowCasters_ = 0;
    for (Record& r : records_)
        if (r.caster) {
            Emit(r);
            ++shadowCasters_;
        }
    casterIndexCount_ = static_cast<int>(indices_.size()) - casterFirstIndex_;
}

void GlRenderer::Emit(Record& r) {
    const MeshData& mesh = meshes_[r.mesh][r.coarse ? 1 : 0];
    if (r.baseVertex < 0) {
        r.baseVertex = static_cast<int>(vertices_.size());
        const Matrix4x4& m = r.model;
        // Normals go through the inverse transpose of the upper 3 x 3: the cofactors
        // over the determinant.
        float a[3][3];
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                a[row][col] = m.at(row, col);
        float cof[3][3];
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                const int r0 = (row + 1) % 3, r1 = (row + 2) % 3, c0 = (col + 1) % 3, c1 = (col + 2) % 3;
                cof[row][col] = a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0];
            }
        const float det = a[0][0] * cof[0][0] + a[0][1] * cof[0][1] + a[0][2] * cof[0][2];
        const float inv = det != 0 ? 1.0f / det : 1.0f;
        SceneVertex v{};
        v.color[0] = r.color.r;
        v.color[1] = r.color.g;
        v.color[2] = r.color.b;
        v.color[3] = r.color.a;
        v.emission[0] = r.emission.r;
        v.emission[1] = r.emission.g;
        v.emission[2] = r.emission.b;
        v.emission[3] = r.receiveShadows ? 1.0f : 0.0f;
        for (const MeshVertex& p : mesh.vertices) {
            for (int row = 0; row < 3; ++row) {
                v.pos[row] = m.m[0][row] * p.px + m.m[1][row] * p.py + m.m[2][row] * p.pz + m.m[3][row];
                v.normal[row] = (cof[row][0] * p.nx + cof[row][1] * p.ny + cof[row][2] * p.nz) * inv;
            }
            v.uv[0] = p.u;
            v.uv[1] = p.v;
            vertices_.push_back(v);
        }
    }
    const auto base = static_cast<std::uint32_t>(r.baseVertex);
    const std::vector<std::uint32_t>& idx = mesh.indices;
    // A mirrored object's triangles wind the other way round: turned back here, all
    // draws share one winding.
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        indices_.push_back(base + idx[t]);
        indices_.push_back(base + idx[t + (r.mirrored ? 2 : 1)]);
        indices_.push_back(base + idx[t + (r.mirrored ? 1 : 2)]);
    }
}

const GlRenderer::LitProgram* GlRenderer::UseLitProgram(Surface surface, bool textured,
                                                        const FrameUniforms& u) {
    int shadowMode = u.shadowMode, points = u.pointCount;
    if (surface == Surface::Unlit) shadowMode = points = 0;
    if (surface == Surface::Ground) textured = false;
    const int key = static_cast<int>(surface) | (textured ? 4 : 0) | shadowMode << 3 | points << 5;
    auto it = litPrograms_.find(key);
    if (it == litPrograms_.end()) {
        LitProgram p;
        std::string error;
        const std::string fs = LitFragmentSource(static_cast<int>(surface), textured, shadowMode, points);
        p.id = Link(kLitVs, fs.c_str(), error);
        if (!p.id) {
            Debug::LogError("A scene shader does not build: " + error);
        } else {
            p.viewProj = U(p.id, "uViewProj");
            p.lightViewProj = U(p.id, "uLightViewProj");
            p.sunDir = U(p.id, "uSunDir");
            p.sunColor = U(p.id, "uSunColor");
            p.skyAmbient = U(p.id, "uSkyAmbient");
            p.groundAmbient = U(p.id, "uGroundAmbient");
            p.eye = U(p.id, "uEye");
            p.fogColor = U(p.id, "uFogColor");
            p.fogDensity = U(p.id, "uFogDensity");
            p.shadowTexel = U(p.id, "uShadowTexel");
            p.pointPos = U(p.id, "uPointPos");
            p.pointColor = U(p.id, "uPointColor");
            glUseProgram(p.id);
            glUniform1i(U(p.id, "uTex"), 0);
            glUniform1i(U(p.id, "uShadow"), 1);
            ++stats_.programs;
        }
        it = litPrograms_.emplace(key, p).first;
    }
    LitProgram& p = it->second;
    if (!p.id) return nullptr;
    glUseProgram(p.id);
    if (p.frame != frame_) {
        // Uniforms belong to a program: each variant takes this camera's once.
        p.frame = frame_;
        SetMatrix(p.viewProj, u.viewProj);
        SetMatrix(p.lightViewProj, u.lightViewProj);
        SetVec3(p.sunDir, u.sunDir);
        SetVec3(p.sunColor, u.sunColor);
        SetVec3(p.skyAmbient, {0.50f, 0.53f, 0.58f});
        SetVec3(p.groundAmbient, {0.34f, 0.32f, 0.30f});
        SetVec3(p.eye, u.eye);
        SetVec3(p.fogColor, kHorizon);
        glUniform1f(p.fogDensity, kFogDensity);
        glUniform1f(p.shadowTexel, shadowSize_ ? 1.0f / static_cast<float>(shadowSize_) : 0.0f);
        if (points > 0) {
            glUniform4fv(p.pointPos, points, u.pointPos);
            glUniform4fv(p.pointColor, points, u.pointColor);
        }
    }
    return &p;
}

void GlRenderer::DrawCamera(const Camera& camera, const RenderingSystem& world, int width, int height,
                            bool clear, GLuint target) {
    ++frame_;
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
            if (!sun) sun = l;
        } else {
            points_.push_back(l);
        }
    }
    u.sunDir = sun ? Forward(sun->transform()).normalized() : Vector3{0.35f, -0.8f, 0.45f}.normalized();
    const Color sunColor = sun ? sun->color : Color{1.0f, 0.96f, 0.88f, 1};
    const float sunIntensity = sun ? sun->intensity : 1.0f;
    u.sunColor = Vector3{sunColor.r, sunColor.g, sunColor.b} * (0.72f * sunIntensity);
    LightShadows sunShadows = sun ? sun->shadows : LightShadows::Soft;
    const int maxPoints = std::min(8, QualitySettings::pixelLightCount());
    auto weight = [&](const Light* l) {
        float d = Vector3::Distance(l->transform().position(), eye);
        return l->intensity / (1.0f + d * d / std::max(l->range * l->range, 1e-3f));
    };
    std::stable_sort(points_.begin(), points_.end(),
                     [&](const Light* a, const Light* b) { return weight(a) > weight(b); });
    if (static_cast<int>(points_.size()) > maxPoints) points_.resize(std::max(0, maxPoints));
    stats_.pointLights = static_cast<int>(points_.size());
    u.pointCount = static_cast<int>(points_.size());
    for (size_t i = 0; i < points_.size(); ++i) {
        const Vector3 p = points_[i]->transform().position();
        u.pointPos[i * 4 + 0] = p.x;
        u.pointPos[i * 4 + 1] = p.y;
        u.pointPos[i * 4 + 2] = p.z;
        u.pointPos[i * 4 + 3] = std::max(points_[i]->range, 1e-3f);
        u.pointColor[i * 4 + 0] = points_[i]->color.r * points_[i]->intensity;
        u.pointColor[i * 4 + 1] = points_[i]->color.g * points_[i]->intensity;
        u.pointColor[i * 4 + 2] = points_[i]->color.b * points_[i]->intensity;
    }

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
    const bool anyCaster = BuildFrame(world, u.viewProj, eye, casterMin, casterMax);
    stats_.meshes = static_cast<int>(items_.size());
    stats_.depthDrawCalls = 0;
    stats_.shadowCasters = 0;
    const Matrix4x4 proj = camera.projectionMatrix(aspect);
    const float pixelsPerUnit = std::max(std::fabs(proj.at(0, 0)) * static_cast<float>(width),
                                         std::fabs(proj.at(1, 1)) * static_cast<float>(height)) *
                                0.5f;
    auto upload = [&](float shadowTexel) {
        AssembleFrame(u.viewProj, pixelsPerUnit, shadowTexel);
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
        const Vector3 sunDir = u.sunDir;
        Quaternion rot = Quaternion::LookRotation(
            sunDir, std::fabs(sunDir.y) > 0.99f ? Vector3::forward() : Vector3::up());
        Vector3 centre = (casterMin + casterMax) * 0.5f;
        Matrix4x4 lightView = Matrix4x4::Rotate(Quaternion::Inverse(rot)) * Matrix4x4::Translate(-centre);
        Vector3 corners[8];
        Corners(lightView, casterMin, casterMax, corners);
        Vector3 lmin = corners[0], lmax = corners[0];
        for (const Vector3& p : corners) {
            lmin = Vector3::Min(lmin, p);
            lmax = Vector3::Max(lmax, p);
        }
        const float pad = 0.5f;
        Matrix4x4 proj = Matrix4x4::Ortho(lmin.x - pad, lmax.x + pad, lmin.y - pad, lmax.y + pad,
                                          lmin.z - 50.0f, lmax.z + pad);
        u.lightViewProj = proj * lightView;
        int size = shadowMode == 2 ? 1536 : 1024;
        const float extent = std::min(lmax.x - lmin.x, lmax.y - lmin.y) + 2 * pad;
        upload(extent / static_cast<float>(size));
        DrawShadowMap(u.lightViewProj, size);
    } else {
        shadowMode = 0;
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
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    if (clear) {
        glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    // ---- Depth first, then each visible pixel is shaded once; the sky fills what
    // the opaque meshes leave, before anything transparent. ----
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glBindVertexArray(sceneVao_);
    DrawDepthPrepass(u.viewProj);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glActiveTexture(GL_TEXTURE0);
    int calls = 0;
    bool blending = false;
    bool skyDrawn = false;
    for (const Batch& b : batches_) {
        if (b.transparent() && !skyDrawn) {
            DrawSky(u.viewProj.inverse(), u.sunDir);
            glEnable(GL_CULL_FACE);
            glBindVertexArray(sceneVao_);
            skyDrawn = true;
        }
        if (b.transparent() && !blending) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthFunc(GL_LESS);
            glDepthMask(GL_FALSE);
            blending = true;
        }
        if (!UseLitProgram(b.surface, b.texture != 0, u)) continue;
        if (b.texture) glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawElements(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(std::uint32_t)));
        ++calls;
    }
    glBindVertexArray(0);
    if (!skyDrawn) DrawSky(u.viewProj.inverse(), u.sunDir);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    stats_.drawCalls = calls;
    int visible = 0;
    for (const Record& r : records_)
        if (r.inView && r.surface != Surface::Ground) ++visible;
    stats_.visible = visible;

    DrawParticles(world, camera, u.viewProj);
}

void GlRenderer::DrawDepthPrepass(const Matrix4x4& viewProj) {
    if (opaqueIndexCount_ == 0) return;
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glUseProgram(prepassProgram_);
    SetMatrix(prepassViewProj_, viewProj);
    glDrawElements(GL_TRIANGLES, opaqueIndexCount_, GL_UNSIGNED_INT, nullptr);
    ++stats_.depthDrawCalls;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// ============================================================================
// SHADOWS
// ============================================================================

void GlRenderer::DrawShadowMap(const Matrix4x4& lightViewProj, int size) {
    if (size != shadowSize_) {
        if (!shadowTex_) glGenTextures(1, &shadowTex_);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        shadowSize_ = size;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, size, size);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(depthProgram_);
    SetMatrix(depthLightViewProj_, lightViewProj);
    glBindVertexArray(sceneVao_);
    glDrawElements(
        GL_TRIANGLES, casterIndexCount_, GL_UNSIGNED_INT,
        reinterpret_cast<void*>(static_cast<uintptr_t>(casterFirstIndex_) * sizeof(std::uint32_t)));
    stats_.shadowCasters = shadowCasters_;
    ++stats_.depthDrawCalls;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

// ============================================================================
// SKY AND PARTICLES
// ============================================================================

void GlRenderer::DrawSky(const Matrix4x4& invViewProj, Vector3 sunDir) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram_);
    SetMatrix(skyInvViewProj_, invViewProj);
    SetVec3(skySunDir_, sunDir);
    SetVec3(skyHorizon_, kHorizon);
    SetVec3(skyZenith_, kZenith);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthFunc(GL_LESS);
}

void GlRenderer::DrawParticles(const RenderingSystem& world, const Camera& camera,
                               const Matrix4x4& viewProj) {
    particleVertices_.clear();
    const Quaternion rot = camera.transform().rotation();
    const Vector3 right = rot * Vector3::right(), up = rot * Vector3::up();
    int count = 0;
    for (const ParticleSystem* ps : world.particleSystems()) {
        if (!ps->gameObject().activeInHierarchy()) continue;
        Color tint = ps->material ? ps->material->color() : Color::white();
        for (const Particle& p : ps->particles()) {
            float h = p.size * 0.5f;
            if (h <= 0) continue;
            Color c = p.color * tint;
            const float corner[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
            for (const auto& k : corner) {
                Vector3 v = p.position + right * (k[0] * h) + up * (k[1] * h);
                particleVertices_.insert(particleVertices_.end(), {v.x, v.y, v.z, k[0] * 0.5f + 0.5f,
                                                                   k[1] * 0.5f + 0.5f, c.r, c.g, c.b, c.a});
            }
            ++count;
        }
    }
    stats_.particles = count;
    if (!count) return;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(particleProgram_);
    SetMatrix(particleViewProj_, viewProj);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleVertices_.size() * sizeof(float)),
                 particleVertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, count * 6);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// ============================================================================
// FRAMES AND PICTURES
// ============================================================================

void GlRenderer::DrawFrame(const RenderingSystem& world, int width, int height, GLuint target) {
    bool first = true;
    for (Camera* cam : world.CamerasByDepth()) {
        if (!cam->gameObject().activeInHierarchy()) continue;
        DrawCamera(*cam, world, width, height, first, target);
        first = false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    if (first) {
        // No camera: an empty window, as a camera-less scene shows.
        glClearColor(0.08f, 0.09f, 0.11f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    DrawUi(width, height);
}

void GlRenderer::RenderFrame(const RenderingSystem& world) {
    DrawFrame(world, context_.width, context_.height, context_.frameTarget());
}

bool GlRenderer::EnsureCaptureTarget(int width, int height) {
    if (captureFbo_ && captureW_ == width && captureH_ == height) return true;
    if (!captureFbo_) {
        glGenFramebuffers(1, &captureFbo_);
        glGenTextures(1, &captureColor_);
        glGenRenderbuffers(1, &captureDepth_);
    }
    glBindTexture(GL_TEXTURE_2D, captureColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindRenderbuffer(GL_RENDERBUFFER, captureDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, captureFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, captureColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, captureDepth_);
    captureW_ = width;
    captureH_ = height;
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Errors left by earlier calls are cleared, so that reading back reports only the capture's own.
bool GlRenderer::BeginCapture(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    return EnsureCaptureTarget(width, height);
}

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
        const std::uint8_t* src = &rgba[static_cast<size_t>(height - 1 - y) * width * 4];
        std::uint8_t* dst = &out.pixels[static_cast<size_t>(y) * width * 3];
        for (int x = 0; x < width; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, context_.frameTarget());
    return glGetError() == GL_NO_ERROR;
}

bool GlRenderer::RenderToImage(const Camera& camera, const RenderingSystem& world, int width, int height,
                               PixelImage& out) {
    if (!BeginCapture(width, height)) return false;
    DrawCamera(camera, world, width, height, true, captureFbo_);
    return ReadPixels(captureFbo_, width, height, out);
}

bool GlRenderer::CaptureFrame(const RenderingSystem& world, int width, int height, PixelImage& out) {
    if (!BeginCapture(width, height)) return false;
    DrawFrame(world, width, height, captureFbo_);
    return ReadPixels(captureFbo_, width, height, out);
}

}  // namespace engine::sdl
