// The shadow pass: a depth map of the shadow casters seen along the sun, fitted
// around them, which the lit shaders compare against. The casters that stand
// still are kept in a cached map, redrawn only when one of them moves, a new one
// has stood still a while, or the fit changes; only the moving ones are drawn
// each frame.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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
                                   int& size, float& texel) {
    size = shadowMode == 2 ? 1536 : 1024;
    // The fit is kept while the casters stay inside it, so that the cached map of
    // the still casters stays valid; a margin keeps small moves from refitting it.
    ShadowFit& f = shadowFit_;
    const Vector3 extent = casterMax - casterMin, fitted = f.max - f.min;
    const bool inside = Vector3::Min(casterMin, f.min) == f.min && Vector3::Max(casterMax, f.max) == f.max;
    const bool muchSmaller = extent.x < fitted.x * 0.7f || extent.z < fitted.z * 0.7f;
    if (f.valid && f.size == size && f.sunDir == sunDir && inside && !muchSmaller) {
        texel = f.texel;
        return f.lightViewProj;
    }
    const Vector3 margin{1, 1, 1};
    f.min = casterMin - margin;
    f.max = casterMax + margin;
    Quaternion rot =
        Quaternion::LookRotation(sunDir, std::fabs(sunDir.y) > 0.99f ? Vector3::forward() : Vector3::up());
    Vector3 centre = (f.min + f.max) * 0.5f;
    Matrix4x4 lightView = Matrix4x4::Rotate(Quaternion::Inverse(rot)) * Matrix4x4::Translate(-centre);
    Vector3 corners[8];
    Corners(lightView, f.min, f.max, corners);
    Vector3 lmin = corners[0], lmax = corners[0];
    for (const Vector3& p : corners) {
        lmin = Vector3::Min(lmin, p);
        lmax = Vector3::Max(lmax, p);
    }
    const float pad = 0.5f;
    Matrix4x4 proj = Matrix4x4::Ortho(lmin.x - pad, lmax.x + pad, lmin.y - pad, lmax.y + pad, lmin.z - 50.0f,
                                      lmax.z + pad);
    f.valid = true;
    f.size = size;
    f.sunDir = sunDir;
    f.texel = (std::min(lmax.x - lmin.x, lmax.y - lmin.y) + 2 * pad) / static_cast<float>(size);
    f.lightViewProj = proj * lightView;
    texel = f.texel;
    return f.lightViewProj;
}

void GlRenderer::PlanShadowCasters(const Matrix4x4& lightViewProj, int size) {
    // How many frames in a row each caster has stood where it is (by mesh and
    // placement: nothing else tells one frame's objects from the next's).
    nextStill_.clear();
    for (const Record& r : records_)
        if (r.caster) {
            auto before = stillFrames_.find(r.key);
            nextStill_[r.key] = before == stillFrames_.end() ? 1 : before->second + 1;
        }
    stillFrames_.swap(nextStill_);
    ShadowCache& c = shadowCache_;
    ++c.sinceRebuild;
    const bool sameMap =
        c.valid && c.size == size &&
        std::memcmp(&c.lightViewProj.m[0][0], &lightViewProj.m[0][0], sizeof(float) * 16) == 0;
    bool lost = false;  // a cached caster has moved or gone: its shadow is stale
    for (std::uint64_t key : c.keys)
        if (!stillFrames_.count(key)) {
            lost = true;
            break;
        }
    bool newlyStill = false;
    for (const auto& [key, frames] : stillFrames_)
        if (frames >= kStillFrames && !std::binary_search(c.keys.begin(), c.keys.end(), key)) {
            newlyStill = true;
            break;
        }
    rebuildStatic_ = !sameMap || lost || (newlyStill && c.sinceRebuild >= kStillFrames);
    if (rebuildStatic_) {
        c.keys.clear();
        for (const auto& [key, frames] : stillFrames_)
            if (frames >= kStillFrames) c.keys.push_back(key);
        std::sort(c.keys.begin(), c.keys.end());
        c.valid = true;
        c.size = size;
        c.lightViewProj = lightViewProj;
        c.sinceRebuild = 0;
        ++stats_.shadowRebuilds;
    }
    for (Record& r : records_)
        r.staticCaster = r.caster && std::binary_search(c.keys.begin(), c.keys.end(), r.key);
}

namespace {

// A depth texture the lit shaders compare against, with its framebuffer.
void AllocateShadowMap(GLuint& tex, GLuint& fbo, int size) {
    if (!tex) glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Floats; the frame's shadow mode sets the filter (nearest: hard, linear: soft).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (!fbo) glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
}

}  // namespace

void GlRenderer::DrawCasters(const Matrix4x4& lightViewProj, int firstIndex, int indexCount) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(depthProgram_);
    SetMatrix(depthLightViewProj_, lightViewProj);
    glBindVertexArray(sceneVao_);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(firstIndex) * sizeof(std::uint32_t)));
    ++stats_.depthDrawCalls;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

std::vector<GlRenderer::TexelRect> GlRenderer::MoverRects(const Matrix4x4& lightViewProj, int size) const {
    // The sun's projection is orthographic: a caster's bounding sphere spans the
    // same texels wherever it stands. Two texels more on each side cover the
    // rasteriser's rounding.
    const float half = 0.5f * static_cast<float>(size);
    auto rowLength = [&](int row) {
        return Vector3{lightViewProj.at(row, 0), lightViewProj.at(row, 1), lightViewProj.at(row, 2)}
            .magnitude();
    };
    const float perUnitX = rowLength(0) * half, perUnitY = rowLength(1) * half;
    std::vector<TexelRect> rects;
    for (const Record& r : records_) {
        if (!r.caster || r.staticCaster) continue;
        const Vector4 clip = lightViewProj * Vector4(r.centre, 1.0f);
        const float cx = (clip.x + 1.0f) * half, cy = (clip.y + 1.0f) * half;
        const float rx = r.reach * perUnitX + 2.0f, ry = r.reach * perUnitY + 2.0f;
        TexelRect t{std::max(0, static_cast<int>(std::floor(cx - rx))),
                    std::max(0, static_cast<int>(std::floor(cy - ry))),
                    std::min(size, static_cast<int>(std::ceil(cx + rx))),
                    std::min(size, static_cast<int>(std::ceil(cy + ry)))};
        if (t.x0 < t.x1 && t.y0 < t.y1) rects.push_back(t);
    }
    // The parts of one car or one person overlap: merged, they are a few copies
    // instead of one per part.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                TexelRect &a = rects[i], &b = rects[j];
                if (a.x0 > b.x1 || b.x0 > a.x1 || a.y0 > b.y1 || b.y0 > a.y1) continue;
                a = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
                break;
            }
    }
    return rects;
}

void GlRenderer::DrawShadowMap(const Matrix4x4& lightViewProj, int size) {
    ShadowCache& c = shadowCache_;
    if (size != shadowSize_) {
        AllocateShadowMap(shadowTex_, shadowFbo_, size);
        AllocateShadowMap(c.tex, c.fbo, size);
        shadowSize_ = size;
        shadowWorkValid_ = false;
    }
    // The still casters are drawn only when the cache is rebuilt; each frame the
    // moving ones go over a copy of it, or, with none moving, the cache itself is
    // the map. The copy is kept from frame to frame: only where the last movers
    // were drawn does it need the cache again.
    if (rebuildStatic_) {
        glBindFramebuffer(GL_FRAMEBUFFER, c.fbo);
        glViewport(0, 0, size, size);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        if (staticIndexCount_ > 0) DrawCasters(lightViewProj, staticFirstIndex_, staticIndexCount_);
        shadowWorkValid_ = false;
    }
    stats_.shadowTexelsCopied = 0;
    if (casterIndexCount_ == 0) {
        activeShadowTex_ = c.tex;
    } else {
        std::vector<TexelRect> restore = shadowDirty_;
        long area = 0;
        for (const TexelRect& t : restore)
            area += static_cast<long>(t.x1 - t.x0) * (t.y1 - t.y0);
        // Many copies cost more than one whole one.
        if (!shadowWorkValid_ || area * 2 > static_cast<long>(size) * size || restore.size() > 16)
            restore = {{0, 0, size, size}};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, c.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
        for (const TexelRect& t : restore) {
            glBlitFramebuffer(t.x0, t.y0, t.x1, t.y1, t.x0, t.y0, t.x1, t.y1, GL_DEPTH_BUFFER_BIT,
                              GL_NEAREST);
            stats_.shadowTexelsCopied += (t.x1 - t.x0) * (t.y1 - t.y0);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, size, size);
        DrawCasters(lightViewProj, casterFirstIndex_, casterIndexCount_);
        shadowDirty_ = MoverRects(lightViewProj, size);
        shadowWorkValid_ = true;
        activeShadowTex_ = shadowTex_;
    }
    stats_.shadowCasters = shadowCasters_;
    stats_.staticShadowCasters = staticShadowCasters_;
}

}  // namespace engine::sdl
