// The scene pass: the frame's objects gathered in drawing order and put into one
// world-space buffer, a depth-only pre-pass over the opaque ones, then the lit,
// unlit and transparent draws, each pixel shaded once by the shader variant of
// its surface.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "platform/backend/sdl/gl_program.h"
#include "platform/backend/sdl/gl_renderer.h"
#include "platform/log.h"

namespace engine::sdl {

namespace {

// Positions arrive in world space from Emit, so there is no model matrix and objects with
// different placements can share a draw. vEmission.w is no colour: it carries the receive-shadows
// flag that Shadow() tests. The depth bias grows as a face turns from the sun, from 0.0012 when
// facing it to 0.004 when side-on. The ambient light runs from the ground's colour for a normal
// pointing down to the sky's for one pointing up.
const char* kLitVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;     // world space
layout(location = 1) in vec3 aNormal;  // world space
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aEmission;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uSunDir;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
// The sun and the sky light per vertex: on the flat faces of low-poly models they
// are the same over a face, and the pixel shader is left with the shadow alone.
out vec3 vAmbient;
out float vSun;
out vec3 vShadowPos;  // in the shadow map, 0..1, the depth bias taken off
flat out vec4 vColor;
flat out vec4 vEmission;
// The depth pre-pass runs this same shader: both passes must land on the same depths.
invariant gl_Position;
void main() {
    vec4 w = vec4(aPos, 1.0);
    vWorld = aPos;
    vNormal = aNormal;
    vUv = aUv;
    vec3 n = normalize(aNormal);
    vAmbient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vSun = max(dot(n, -uSunDir), 0.0);
    // The sun's view is orthographic: no division by w.
    vShadowPos = (uLightViewProj * w).xyz * 0.5 + 0.5;
    vShadowPos.z -= max(0.004 * (1.0 - vSun), 0.0012);
    vColor = aColor;
    vEmission = aEmission;
    gl_Position = uViewProj * w;
}
)";

// Built once per variant with SURFACE (0 lit, 1 unlit, 2 transparent, 3 paving,
// 4 soft disc, 5 glow ring),
// TEXTURED, SHADOW_MODE (0 none, 1 shadowed) and POINT_COUNT defined in front:
// a software rasteriser pays for every branch a pixel could take, so each variant
// holds only its own.
const char* kLitFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec3 vAmbient;
in float vSun;
in vec3 vShadowPos;
flat in vec4 vColor;
flat in vec4 vEmission;
#if TEXTURED
uniform sampler2D uTex;
#endif
#if SHADOW_MODE > 0
uniform sampler2DShadow uShadow;
#endif
uniform vec3 uSunColor;
#if POINT_COUNT > 0
uniform vec4 uPointPos[POINT_COUNT];
uniform vec4 uPointColor[POINT_COUNT];
#endif
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;

#if SHADOW_MODE > 0
float Shadow() {
    if (vEmission.w < 0.5) return 1.0;
    vec3 p = vShadowPos;
    if (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
    // Soft: the map's sampler filters the comparison over the four texels around
    // p, a smooth edge a texel wide, at the cost of one lookup.
    return texture(uShadow, p);
}
#endif

void main() {
    vec4 base = vColor;
#if TEXTURED
    base *= texture(uTex, vUv);
#endif
    float dist = length(vWorld - uEye);
#if SURFACE == 3
    // Paving: slabs two units wide in world space whose joints fade out with distance.
    vec2 g = vWorld.xz * 0.5;
    vec2 f = abs(fract(g) - 0.5);
    float joint = smoothstep(0.46, 0.49, max(f.x, f.y)) * clamp(1.0 - dist / 70.0, 0.0, 1.0);
    // A slab's own shade from a hash of its corner: no sine, which costs a software
    // rasteriser many steps a pixel.
    vec3 h = fract(vec3(floor(g).xyx) * 0.1031);
    h += dot(h, h.yzx + 33.33);
    float speckle = fract((h.x + h.y) * h.z);
    base.rgb *= (1.0 - 0.16 * joint) * (0.96 + 0.06 * speckle);
#endif
#if SURFACE == 1 || SURFACE >= 4
    vec3 color = base.rgb;
#else
    float sun = vSun;
#if SHADOW_MODE > 0
    sun *= Shadow();
#endif
    vec3 light = vAmbient + uSunColor * sun;
#if POINT_COUNT > 0
    vec3 n = normalize(vNormal);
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
    // 1 - exp(-x) as its [2/2] Pade form: within 1% up to x = 2, far beyond what a
    // street shows, and a few multiplications instead of an exponential.
    float x = uFogDensity * dist;
    float fog = clamp(x / (1.0 + x * (0.5 + x * (1.0 / 12.0))), 0.0, 1.0);
    color = mix(color, uFogColor, fog);
#if SURFACE >= 4
    // A round shape across the mesh's texture square (a disc's top): 0 at the
    // middle, 1 at the rim.
    float r = length(vUv * 2.0 - 1.0);
#if SURFACE == 4
    // A soft disc, darkest in the middle: a contact shadow.
    float a = 1.0 - smoothstep(0.1, 1.0, r);
#else
    // A bright ring fading out on both sides, over a faint fill: a glow.
    float a = smoothstep(0.4, 0.75, r) * (1.0 - smoothstep(0.82, 1.0, r)) + 0.35 * (1.0 - smoothstep(0.4, 0.9, r));
#endif
    fragColor = vec4(color, base.a * a);
#elif SURFACE == 2
    fragColor = vec4(color, base.a);
#else
    fragColor = vec4(color, 1.0);
#endif
}
)";

// GLSL wants #version ahead of everything else, so kLitFs carries none and the definitions are
// placed between the two. The surface number is the Surface value cast to int, so that enum and
// the numbers tested in the shader must agree.
std::string LitFragmentSource(int surface, bool textured, int shadowMode, int pointCount) {
    return "#version 330 core\n#define SURFACE " + std::to_string(surface) + "\n#define TEXTURED " +
           (textured ? "1" : "0") + "\n#define SHADOW_MODE " + std::to_string(shadowMode) +
           "\n#define POINT_COUNT " + std::to_string(pointCount) + "\n" + kLitFs;
}

// Gives the axis-aligned box around a transformed box without visiting its eight corners. Taking
// absolute values keeps rotation and negative scale from cancelling out: a unit cube turned 45
// degrees about y gets an x extent of 0.5 * 0.707 + 0.5 * 0.707, about 0.707.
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
    // A point is inside when -w <= x <= w in clip space, and likewise for y and z. So each plane
    // is the matrix's last row plus or minus row i: sign 0 gives w + x >= 0, sign 1 gives w - x >=
    // 0. The planes are not normalised, which is enough for Sees because both sides of its
    // comparison carry the same scale.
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
            // How far the box extends along the plane's normal. If the centre is further outside
            // than this, even the nearest corner is out. A box near the meeting of two planes can
            // pass without being visible, which costs a needless draw but never loses an object.
            const float reach = e.x * std::fabs(p[0]) + e.y * std::fabs(p[1]) + e.z * std::fabs(p[2]);
            if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -reach) return false;
        }
        return true;
    }

private:
    float planes_[6][4];
};

// What tells a caster's shadow from another's: its mesh and placement.
std::uint64_t PlacementKey(PrimitiveMesh mesh, const Matrix4x4& m) {
    // Mixes the mesh and the top three matrix rows, bit for bit, so the slightest movement is
    // meant to give another key. The bottom row is left out because it is the same for ordinary
    // placements. Equal placements of the same mesh give equal keys.
    std::uint64_t h = 1469598103934665603ull ^ static_cast<std::uint64_t>(mesh);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            std::uint32_t bits;
            const float v = m.at(row, col);
            std::memcpy(&bits, &v, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
    return h;
}

}  // namespace

// ============================================================================
// SET-UP
// ============================================================================

bool GlRenderer::InitScenePass(std::string& error) {
    // The plainest lit variant is built now so that a shader fault shows at start;
    // the others when a frame first needs them.
    const std::string lit = LitFragmentSource(0, false, 0, 0);
    GLuint plain = Link(kLitVs, lit.c_str(), error);
    if (!plain) return false;
    // Only the check was wanted: UseLitProgram links and keeps its own copy when a batch first
    // asks for this variant.
    glDeleteProgram(plain);
    // The pre-pass: the lit vertex shader alone, so its depths are the lit pass's.
    prepassProgram_ = Link(kLitVs, kDepthOnlyFs, error);
    if (!prepassProgram_) return false;
    prepassViewProj_ = U(prepassProgram_, "uViewProj");

    // The frame's geometry: refilled every frame, in world space.
    glGenVertexArrays(1, &sceneVao_);
    glGenBuffers(1, &sceneVbo_);
    glGenBuffers(1, &sceneIbo_);
    // The vertex array records the index buffer and the attribute sources bound while it is
    // current, so DrawScene later binds this one object and gets both buffers.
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
    // The position in the table is the shader location, so its order has to follow the layout
    // numbers in kLitVs.
    for (GLuint a = 0; a < 5; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, attributes[a].size, GL_FLOAT, GL_FALSE, sizeof(SceneVertex),
                              reinterpret_cast<void*>(attributes[a].offset));
    }
    return true;
}

// ============================================================================
// GATHERING
// ============================================================================

bool GlRenderer::BuildFrame(const RenderingSystem& world, const Matrix4x4& viewProj, Vector3 eye,
                            Vector3& casterMin, Vector3& casterMax) {
    // First half of a frame: items become records, sorted but without geometry. AssembleFrame adds
    // the geometry afterwards, once it is known which casters are still and which meshes may be
    // coarse. Returns whether anything casts a shadow; if not, casterMin and casterMax stay inside
    // out and describe no box.
    items_.clear();
    world.CollectDrawItems(items_);
    records_.clear();
    groups_.clear();
    const Frustum frustum(viewProj);
    // Starting inside out lets the first caster set both corners through Min and Max.
    casterMin = {1e9f, 1e9f, 1e9f};
    casterMax = {-1e9f, -1e9f, -1e9f};
    bool anyCaster = false;
    for (size_t k = 0; k < items_.size(); ++k) {
        const DrawItem& item = items_[k];
        const Material* mat = item.material;
        const Color c = mat ? mat->color() : Color{0.8f, 0.8f, 0.8f, 1};
        const ShaderKind kind = mat ? mat->shader() : ShaderKind::Lit;
        const bool transparent =
            kind == ShaderKind::Transparent || kind == ShaderKind::SoftDisc || kind == ShaderKind::GlowRing;
        // Fully transparent objects go before they can place a group. An opaque material with zero
        // alpha is kept, since its shader variant writes alpha 1.
        if (transparent && c.a <= 0) continue;
        const Matrix4x4& w = item.localToWorld;
        const MeshData& mesh = meshes_[static_cast<int>(item.mesh)][0];
        Vector3 centre, extents;
        WorldBox(w, mesh.boundsMin, mesh.boundsMax, centre, extents);
        Record r{};
        r.centre = centre;
        // The half diagonal, the radius of a sphere round the box; AssembleFrame uses it to bound
        // how near the object can come.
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
        r.surface = kind == ShaderKind::Unlit      ? Surface::Unlit
                    : kind == ShaderKind::Paving   ? Surface::Paving
                    : kind == ShaderKind::SoftDisc ? Surface::SoftDisc
                    : kind == ShaderKind::GlowRing ? Surface::GlowRing
                    : transparent                  ? Surface::Transparent
                                                   : Surface::Lit;
        // The determinant of the upper 3 x 3. A scale of (-1, 1, 1) gives -1: the object is
        // mirrored and Emit has to turn its triangles round.
        const float det = w.at(0, 0) * (w.at(1, 1) * w.at(2, 2) - w.at(1, 2) * w.at(2, 1)) -
                          w.at(0, 1) * (w.at(1, 0) * w.at(2, 2) - w.at(1, 2) * w.at(2, 0)) +
                          w.at(0, 2) * (w.at(1, 0) * w.at(2, 1) - w.at(1, 1) * w.at(2, 0));
        r.mirrored = det < 0;
        r.receiveShadows = item.receiveShadows;
        r.mesh = static_cast<std::uint8_t>(item.mesh);
        // Texture 0 stands for untextured and later selects the variant that does no texture read.
        r.texture = mat && !mat->mainTexture().empty() ? TextureFor(mat->mainTexture()) : 0;
        const GroupKey key{r.mesh, r.texture, r.surface, r.mirrored};
        auto found = std::find(groups_.begin(), groups_.end(), key);
        // Groups are numbered by first appearance: items of kinds A, B, A get groups 0, 1, 0, and
        // the sort then draws both A's before B. An undrawn transparent item takes a number too,
        // so turning the camera does not reorder the others.
        r.group = static_cast<int>(found - groups_.begin());
        if (found == groups_.end()) groups_.push_back(key);
        r.order = static_cast<int>(k);
        r.distance = transparent ? Vector3::Distance(w.MultiplyPoint3x4(Vector3::zero()), eye) : 0;
        // Marks that the vertices are not in the frame's buffer yet; Emit writes them on its first
        // call for this record.
        r.baseVertex = -1;
        r.model = w;
        r.key = r.caster ? PlacementKey(item.mesh, w) : 0;
        // AssembleFrame reads this flag to split the casters; one left false is treated as moving.
        r.staticCaster = false;
        r.color = c;
        r.emission =
            mat && mat->HasColor("_EmissionColor") ? mat->GetColor("_EmissionColor") : Color{0, 0, 0, 0};
        records_.push_back(r);
    }

    // Opaque before transparent, then by group, then the scene's order: the order
    // the objects have always been drawn in.
    sorted_.resize(records_.size());
    for (size_t i = 0; i < sorted_.size(); ++i)
        sorted_[i] = static_cast<int>(i);
    // Sorts indices, so the records stay where they are. `order` differs for each record, which
    // leaves no ties and makes the result the same on every run even though std::sort is not
    // stable.
    std::sort(sorted_.begin(), sorted_.end(), [&](int a, int b) {
        const Record &ra = records_[a], &rb = records_[b];
        const bool ta = Blended(ra.surface), tb = Blended(rb.surface);
        return std::make_tuple(ta, ra.group, ra.order) < std::make_tuple(tb, rb.group, rb.order);
    });
    // Equals sorted_.size() when nothing is transparent, and the transparent loops then do
    // nothing.
    const auto firstTransparent = static_cast<size_t>(
        std::find_if(sorted_.begin(), sorted_.end(), [&](int i) { return Blended(records_[i].surface); }) -
        sorted_.begin());

    firstTransparent_ = firstTransparent;
    return anyCaster;
}

// Second half of the frame, run after BuildFrame on the same records. It lays out one index list
// in four stretches: opaque, transparent, moving casters, still casters. The drawing code relies
// on the ranges stored along the way, so the stretches must stay in this order.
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
        // The longest column is the largest scale along any axis, so a stretched object is judged
        // by its widest direction and errs towards the full mesh.
        float scale = 0;
        for (int col = 0; col < 3; ++col)
            scale = std::max(scale,
                             Vector3{r.model.at(0, col), r.model.at(1, col), r.model.at(2, col)}.magnitude());
        const float radius = 0.5f * scale;  // of the round cross-section
        bool coarse = true;
        if (r.inView) {
            const Vector4 clip = viewProj * Vector4(r.centre, 1.0f);
            // Under perspective, w is the depth of the centre, and taking off the reach gives the
            // nearest the object can be. Zero or less means it may surround the camera, and it
            // keeps the full mesh. With radius 0.5, nearest 10 and 800 pixels per unit the radius
            // is 40 pixels, so kCoarseSag may be at most 0.0125 to pass.
            const float nearest = clip.w - r.reach;
            coarse = nearest > 0 && radius * pixelsPerUnit / nearest * kCoarseSag <= maxSag;
        }
        // A caster has to pass in the shadow map as well, because Emit shares one set of vertices
        // between both uses. A texel size of zero skips this test.
        if (coarse && r.caster && shadowTexel > 0) coarse = radius / shadowTexel * kCoarseSag <= maxSag;
        r.coarse = coarse;
        if (coarse) ++stats_.coarseMeshes;
    }

    const size_t firstTransparent = firstTransparent_;
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    auto append = [&](Record& r) {
        // Only surface and texture split a batch. Meshes and mirrored objects mix freely, since
        // Emit has already put vertices in world space and evened out the winding.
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
    // The opaque indices start at 0, so this count alone lets the pre-pass draw them all in one
    // call.
    opaqueIndexCount_ = static_cast<int>(indices_.size());
    // Transparent groups far first (by their farthest object); equally far ones in
    // the order they first appear. Objects out of view only place their group.
    transparentGroups_.clear();
    for (size_t i = firstTransparent; i < sorted_.size(); ++i) {
        const Record& r = records_[sorted_[i]];
        // Each pair is a half-open range in sorted_, where a group's records are adjacent.
        // Positions 5 and 6 in one group and 7 in the next give (5, 7) and (7, 8).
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
    // The shadow casters, in view or not: the moving ones in one draw, the still
    // ones in another when their cached map is redrawn.
    casterFirstIndex_ = static_cast<int>(indices_.size());
    shadowCasters_ = staticShadowCasters_ = 0;
    for (Record& r : records_)
        if (r.caster) {
            // Both counts include still casters even when their indices are not emitted this
            // frame.
            ++shadowCasters_;
            if (r.staticCaster)
                ++staticShadowCasters_;
            else
                Emit(r);
        }
    casterIndexCount_ = static_cast<int>(indices_.size()) - casterFirstIndex_;
    staticFirstIndex_ = static_cast<int>(indices_.size());
    if (rebuildStatic_)
        for (Record& r : records_)
            if (r.staticCaster) Emit(r);
    // Zero when the still casters' map is not being redrawn.
    staticIndexCount_ = static_cast<int>(indices_.size()) - staticFirstIndex_;
}

// Adds the record's triangles to the index list, and its vertices only the first time. An object
// in view that also casts a shadow comes through twice: a mesh of 24 vertices is stored once and
// indexed by both draws. `coarse` must therefore be settled before the first call.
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
                // Stepping round the indices cyclically builds the alternating sign in. For row 0,
                // column 1 it gives a12 * a20 - a10 * a22, already the negated minor.
                const int r0 = (row + 1) % 3, r1 = (row + 2) % 3, c0 = (col + 1) % 3, c1 = (col + 2) % 3;
                cof[row][col] = a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0];
            }
        const float det = a[0][0] * cof[0][0] + a[0][1] * cof[0][1] + a[0][2] * cof[0][2];
        // An object flattened to no thickness has a zero determinant; using 1 avoids the division,
        // and the cofactors still give a direction. The length does not matter because the shader
        // normalises, but the sign does: it keeps a mirrored object's normals pointing outwards.
        const float inv = det != 0 ? 1.0f / det : 1.0f;
        SceneVertex v{};
        v.color[0] = r.color.r;
        v.color[1] = r.color.g;
        v.color[2] = r.color.b;
        v.color[3] = r.color.a;
        v.emission[0] = r.emission.r;
        v.emission[1] = r.emission.g;
        v.emission[2] = r.emission.b;
        // The fourth emission value is the shadow flag read by the shader; the emission colour's
        // own alpha is dropped.
        v.emission[3] = r.receiveShadows ? 1.0f : 0.0f;
        for (const MeshVertex& p : mesh.vertices) {
            for (int row = 0; row < 3; ++row) {
                // m.m is indexed column first, the reverse of at(row, col), so m.m[3] is the
                // translation.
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
        // Triangle 0, 1, 2 of a mirrored object is written as 0, 2, 1. Without this, back-face
        // culling would remove its outside and show its inside.
        indices_.push_back(base + idx[t + (r.mirrored ? 2 : 1)]);
        indices_.push_back(base + idx[t + (r.mirrored ? 1 : 2)]);
    }
}

// ============================================================================
// DRAWING
// ============================================================================

const GlRenderer::LitProgram* GlRenderer::UseLitProgram(Surface surface, bool textured,
                                                        const FrameUniforms& u) {
    // Hard and soft shadows differ only in the map's filter: one variant serves both.
    int shadowMode = u.shadowMode > 0 ? 1 : 0, points = u.pointCount;
    // These surfaces take no light, so dropping both settings keeps one variant for them however
    // many lights the frame has.
    if (surface == Surface::Unlit || surface == Surface::SoftDisc || surface == Surface::GlowRing)
        shadowMode = points = 0;
    // The surface takes the low three bits, texture bit 3, shadows bit 4 and the light count the
    // bits from 6 up: textured paving with shadows and two lights is 3 + 8 + 16 + 128 = 155. A
    // surface number above 7 would run into the texture bit.
    const int key = static_cast<int>(surface) | (textured ? 8 : 0) | shadowMode << 4 | points << 6;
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
            p.pointPos = U(p.id, "uPointPos");
            p.pointColor = U(p.id, "uPointColor");
            glUseProgram(p.id);
            // These are the units DrawScene uses: 0 for a batch's texture, 1 for the shadow map.
            glUniform1i(U(p.id, "uTex"), 0);
            glUniform1i(U(p.id, "uShadow"), 1);
            ++stats_.programs;
        }
        // A variant that failed to link is stored too, with id 0, so the error is logged once and
        // later calls return null without linking again.
        it = litPrograms_.emplace(key, p).first;
    }
    LitProgram& p = it->second;
    if (!p.id) return nullptr;
    glUseProgram(p.id);
    // frame_ has to change whenever the uniforms passed in do; otherwise a program already used
    // would go on drawing with the earlier values.
    if (p.frame != frame_) {
        // Uniforms belong to a program: each variant takes this camera's once.
        p.frame = frame_;
        SetMatrix(p.viewProj, u.viewProj);
        SetMatrix(p.lightViewProj, u.lightViewProj);
        SetVec3(p.sunDir, u.sunDir);
        SetVec3(p.sunColor, u.sunColor);
        const Vector3 t = u.skyTint;
        SetVec3(p.skyAmbient, {0.50f * t.x, 0.53f * t.y, 0.58f * t.z});
        SetVec3(p.groundAmbient, {0.34f * t.x, 0.32f * t.y, 0.30f * t.z});
        SetVec3(p.eye, u.eye);
        // The same product DrawSky uses for its horizon, so distant objects fade into the sky
        // behind them.
        SetVec3(p.fogColor, {kHorizon.x * t.x, kHorizon.y * t.y, kHorizon.z * t.z});
        glUniform1f(p.fogDensity, kFogDensity);
        if (points > 0) {
            glUniform4fv(p.pointPos, points, u.pointPos);
            glUniform4fv(p.pointColor, points, u.pointColor);
        }
    }
    return &p;
}

// Expects sceneVao_ to be bound and culling to be set as for the colour pass. Colour writes are
// off, so only depth is laid down, and they are turned on again before returning.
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

// Draws the batches AssembleFrame laid out into the bound framebuffer; the depth buffer must have
// been cleared beforehand.
void GlRenderer::DrawScene(const FrameUniforms& u) {
    // ---- Depth first, then each visible pixel is shaded once; the sky fills what
    // the opaque meshes leave, before anything transparent. ----
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glBindVertexArray(sceneVao_);
    DrawDepthPrepass(u.viewProj);
    // The nearest depths are already in place, so an opaque pixel now meets its own depth: GL_LESS
    // would reject it, while GL_LEQUAL passes just the front surface. Depth writes have nothing
    // left to add.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, activeShadowTex_);
    if (activeShadowTex_) {
        // Mode 2 blends neighbouring shadow comparisons for soft edges; other modes take a single
        // one. Since this is a texture setting, both share a shader variant.
        const GLint filter = u.shadowMode == 2 ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    // Back to unit 0, because the batch textures below are bound to whichever unit is active.
    glActiveTexture(GL_TEXTURE0);
    int calls = 0;
    bool blending = false;
    bool skyDrawn = false;
    for (const Batch& b : batches_) {
        // Blended surfaces need their background in place, so the sky goes in ahead of the first
        // of them. DrawSky turns culling off and unbinds the vertex array, so both are set again
        // before the batch is drawn.
        if (b.transparent() && !skyDrawn) {
            DrawSky(u.viewProj.inverse(), u.sunDir, u.skyTint);
            glEnable(GL_CULL_FACE);
            glBindVertexArray(sceneVao_);
            skyDrawn = true;
        }
        if (b.transparent() && !blending) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            // A blended surface lying exactly on an opaque one is hidden. With depth writes off,
            // transparent surfaces do not hide one another, which is why AssembleFrame puts the
            // far groups first.
            glDepthFunc(GL_LESS);
            glDepthMask(GL_FALSE);
            blending = true;
        }
        // A variant that did not build costs only its own batches; the rest of the scene is still
        // drawn.
        if (!UseLitProgram(b.surface, b.texture != 0, u)) continue;
        if (b.texture) glBindTexture(GL_TEXTURE_2D, b.texture);
        // The offset is in bytes: a batch starting at index 300 begins at byte 1200.
        glDrawElements(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(std::uint32_t)));
        ++calls;
    }
    glBindVertexArray(0);
    // With no transparent batch the loop never reached the sky, so it is drawn here.
    if (!skyDrawn) DrawSky(u.viewProj.inverse(), u.sunDir, u.skyTint);
    // Depth writes go back on because glClear obeys the depth mask, and the next clear would
    // otherwise leave the old depths.
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    stats_.drawCalls = calls;
    int visible = 0;
    // Objects kept only for their shadow are not counted as visible.
    for (const Record& r : records_)
        if (r.inView) ++visible;
    stats_.visible = visible;
}

}  // namespace engine::sdl
