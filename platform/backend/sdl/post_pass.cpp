// What is drawn over the lit scene: the sky where no opaque surface is, the
// particles of the frame, camera-facing and blended, and the scene stretched to
// the window when the quality level draws it smaller.
#include "platform/backend/sdl/gl_program.h"
#include "platform/backend/sdl/gl_renderer.h"

namespace engine::sdl {

namespace {

// The vertex number alone makes one triangle, so no vertex buffer is needed: numbers 0, 1 and 2
// give (-1,-1), (3,-1) and (-1,3), which covers the whole screen. With z equal to w the depth
// comes out as exactly 1.0, so DrawSky must test with GL_LEQUAL to pass over a cleared depth of
// 1.0.
const char* kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: only where nothing was drawn
}
)";

// Each pixel's view ray is the line from its point on the near plane to the one on the far plane,
// both taken back to world space and divided by w. Below the horizon `up` clamps to 0 and the
// plain horizon colour is left. uSunDir points the way the light travels, hence the minus sign
// when looking for the sun.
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
    // The sun's disc and glow by squaring, not pow: sun^12 and sun^400 (256 + 128 + 16).
    float s1 = max(dot(dir, -uSunDir), 0.0);
    float s4 = s1 * s1;
    s4 *= s4;
    float s16 = s4 * s4;
    s16 *= s16;
    float s128 = s16 * s16;
    s128 *= s128;
    s128 *= s128;
    float s12 = s4 * s4 * s4;
    float s400 = s128 * s128 * s128 * s16;
    c += vec3(1.0, 0.9, 0.7) * (s400 * 0.8 + s12 * 0.12);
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

// The square becomes a round dot: full alpha out to r = 0.55, then a fade to nothing at r = 1. The
// corners, where r reaches about 1.41, are discarded instead of being blended at zero alpha.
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

// The scene drawn small, stretched over the window: one full-screen triangle with
// one filtered read a pixel and nothing else, which the software rasteriser runs
// far faster than its general framebuffer blit.
const char* kUpscaleVs = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUpscaleFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = texture(uScene, vUv); }
)";

}  // namespace

bool GlRenderer::InitPostPass(std::string& error) {
    upscaleProgram_ = Link(kUpscaleVs, kUpscaleFs, error);
    if (!upscaleProgram_) return false;
    // A sampler uniform stays with its program, so it is set once here, while the program is
    // current; DrawUpscale then only has to bind the texture to unit 0.
    glUseProgram(upscaleProgram_);
    glUniform1i(U(upscaleProgram_, "uScene"), 0);
    glUseProgram(0);
    skyProgram_ = Link(kSkyVs, kSkyFs, error);
    // Linked only when the sky program did, so the one test below covers both and `error` keeps
    // the message of the link that failed.
    particleProgram_ = skyProgram_ ? Link(kParticleVs, kParticleFs, error) : 0;
    if (!particleProgram_) return false;
    skyInvViewProj_ = U(skyProgram_, "uInvViewProj");
    skySunDir_ = U(skyProgram_, "uSunDir");
    skyHorizon_ = U(skyProgram_, "uHorizon");
    skyZenith_ = U(skyProgram_, "uZenith");
    particleViewProj_ = U(particleProgram_, "uViewProj");
    // The core profile draws nothing without a vertex array bound, even when the shader reads no
    // attributes; the sky and the upscale bind this empty one.
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // Nine floats a vertex: position at 0, texture coordinates at 3, colour at 5. DrawParticles
    // pushes them in this order and kParticleVs reads them at locations 0 to 2, so the three must
    // change together.
    const GLsizei pstride = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, pstride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, pstride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, pstride, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

bool GlRenderer::EnsureSceneTarget(int width, int height) {
    // Depth alone, as floats: the scene needs no stencil.
    return sceneTarget_.Ensure(width, height, GL_LINEAR, GL_DEPTH_COMPONENT32F);
}

// Draws into whichever framebuffer is bound, so the caller binds the destination first. The depth
// test, blending and culling are left off afterwards.
void GlRenderer::DrawUpscale(int width, int height) {
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(upscaleProgram_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneTarget_.color);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

// Leaves culling off, depth writes off and no vertex array bound; DrawScene puts back what it
// still needs after calling this. The depth test stays on so that pixels already covered by opaque
// surfaces are rejected.
void GlRenderer::DrawSky(const Matrix4x4& invViewProj, Vector3 sunDir, Vector3 tint) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram_);
    SetMatrix(skyInvViewProj_, invViewProj);
    SetVec3(skySunDir_, sunDir);
    SetVec3(skyHorizon_, {kHorizon.x * tint.x, kHorizon.y * tint.y, kHorizon.z * tint.z});
    SetVec3(skyZenith_, {kZenith.x * tint.x, kZenith.y * tint.y, kZenith.z * tint.z});
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthFunc(GL_LESS);
}

// Builds two triangles for each particle on the CPU, spread along the camera's right and up axes
// so that they face it, and draws all systems in one call. Particles blend in the order they are
// listed, without sorting by depth.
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
            // Corners lie half a size from the middle; a size of zero or less is skipped and not
            // counted.
            float h = p.size * 0.5f;
            if (h <= 0) continue;
            Color c = p.color * tint;
            const float corner[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
            for (const auto& k : corner) {
                Vector3 v = p.position + right * (k[0] * h) + up * (k[1] * h);
                // The corner signs double as texture coordinates: -1 becomes 0 and 1 becomes 1,
                // which kParticleFs turns back into a distance from the middle.
                particleVertices_.insert(particleVertices_.end(), {v.x, v.y, v.z, k[0] * 0.5f + 0.5f,
                                                                   k[1] * 0.5f + 0.5f, c.r, c.g, c.b, c.a});
            }
            ++count;
        }
    }
    // Set before the early return, so that a frame without particles reports 0 and touches no GL
    // state.
    stats_.particles = count;
    if (!count) return;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: at a = 0.5 over 1 it gives
    // 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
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

}  // namespace engine::sdl
