// The shadow pass: a depth map of the shadow casters seen along the sun, fitted
// around them, which the lit shaders compare against.
#include <algorithm>
#include <cmath>

#include "platform/backend/sdl/gl_program.h"
#include "platform/backend/sdl/gl_renderer.h"

namespace engine::sdl {

namespace {

const char* kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * vec4(aPos, 1.0); }
)";

// World-space corners of a local box under a matrix.
void Corners(const Matrix4x4& m, Vector3 bmin, Vector3 bmax, Vector3 out[8]) {
    for (int i = 0; i < 8; ++i) {
        Vector3 p{(i & 1) ? bmax.x : bmin.x, (i & 2) ? bmax.y : bmin.y, (i & 4) ? bmax.z : bmin.z};
        out[i] = m.MultiplyPoint3x4(p);
    }
}

}  // namespace

bool GlRenderer::InitShadowPass(std::string& error) {
    depthProgram_ = Link(kDepthVs, kDepthOnlyFs, error);
    if (!depthProgram_) return false;
    depthLightViewProj_ = U(depthProgram_, "uLightViewProj");
    return true;
}

Matrix4x4 GlRenderer::FitShadowMap(Vector3 sunDir, Vector3 casterMin, Vector3 casterMax, int shadowMode,
                                   int& size, float& texel) const {
    Quaternion rot =
        Quaternion::LookRotation(sunDir, std::fabs(sunDir.y) > 0.99f ? Vector3::forward() : Vector3::up());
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
    Matrix4x4 proj = Matrix4x4::Ortho(lmin.x - pad, lmax.x + pad, lmin.y - pad, lmax.y + pad, lmin.z - 50.0f,
                                      lmax.z + pad);
    size = shadowMode == 2 ? 1536 : 1024;
    const float extent = std::min(lmax.x - lmin.x, lmax.y - lmin.y) + 2 * pad;
    texel = extent / static_cast<float>(size);
    return proj * lightView;
}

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

}  // namespace engine::sdl
