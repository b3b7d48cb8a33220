/*
 * Generates the vertices and indices of six simple shapes in memory and keeps nothing between
 * calls. BuildPrimitive picks the shape and returns the mesh by value: flat shapes are put
 * together from Quad, round ones from rings of vertices joined by strips of triangles. Sphere and
 * capsule share RoundBody, told apart by its stretch, and their index list goes through
 * DropDegenerate before it is returned. The bounds are written out by hand from the same
 * dimensions as the vertices, so a change of size has to be made in both.
 */
#include "platform/backend/sdl/meshes.h"

#include <cmath>

namespace engine::sdl {

// Front faces wind counter-clockwise on screen (GL's default) as this world's
// cameras see them, so back faces can be culled.
namespace {

constexpr float kPi = 3.14159265358979f;

// Appends a parallelogram with corners at origin, +du, +du+dv and +dv. The order of du and dv
// decides which side is the front, and n is stored as given, not derived: the two must agree. For
// the box front du is +X, dv is +Y and n is -Z, opposite to the component formula of du x dv;
// swapping du and dv would turn the face round.
void Quad(MeshData& m, Vector3 origin, Vector3 du, Vector3 dv, Vector3 n) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        Vector3 p = origin + du * uv[i][0] + dv * uv[i][1];
        m.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, uv[i][0], uv[i][1]});
    }
    // Indices count from the vertices already in the mesh, so a second call on one mesh starts at
    // 4, giving 4 5 6 and 4 6 7.
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        m.indices.push_back(base + i);
}

// Six separate faces, 24 vertices in all: a corner is stored three times because its normal
// differs on each face it touches.
MeshData Box() {
    MeshData m;
    const float h = 0.5f;
    Quad(m, {-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});  // front (-Z)
    Quad(m, {h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1});    // back
    Quad(m, {h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});    // right
    Quad(m, {-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0});  // left
    Quad(m, {-h, h, -h}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});    // top
    Quad(m, {-h, -h, h}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0});  // bottom
    m.boundsMin = {-h, -h, -h};
    m.boundsMax = {h, h, h};
    return m;
}

// Triangles of no area (at a sphere's poles) draw nothing but still cost their
// set-up: they are left out.
void DropDegenerate(MeshData& m) {
    std::vector<std::uint32_t> kept;
    kept.reserve(m.indices.size());
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const MeshVertex& a = m.vertices[m.indices[t]];
        const MeshVertex& b = m.vertices[m.indices[t + 1]];
        const MeshVertex& c = m.vertices[m.indices[t + 2]];
        const Vector3 pa{a.px, a.py, a.pz}, pb{b.px, b.py, b.pz}, pc{c.px, c.py, c.pz};
        // The length of the cross product is twice the triangle's area. The test is against a
        // small number, not zero, because sin(pi) in floats leaves the lower pole a tiny radius.
        // Unused vertices stay in the mesh, so the remaining indices still hold.
        if (Vector3::Cross(pb - pa, pc - pa).magnitude() < 1e-6f) continue;
        kept.insert(kept.end(), {m.indices[t], m.indices[t + 1], m.indices[t + 2]});
    }
    m.indices.swap(kept);
}

// A sphere of radius 0.5; `stretch` moves the upper half up and the lower half
// down by that much (a capsule).
MeshData RoundBody(float stretch, bool coarse) {
    MeshData m;
    // Twelve slices is the count kCoarseSag is worked out from, so the two change together. Stacks
    // must stay even, or no ring lies on the equator for the capsule to split at.
    const int slices = coarse ? 12 : 24, stacks = coarse ? 8 : 16;
    for (int i = 0; i <= stacks; ++i) {
        float phi = kPi * static_cast<float>(i) / stacks;
        float y = std::cos(phi), r = std::sin(phi);
        float offset = stretch > 0 ? (i <= stacks / 2 ? stretch : -stretch) : 0;
        // One vertex more than there are slices: the last lies on the first but has u = 1 instead
        // of 0, so the texture does not run backwards across the closing slice.
        for (int j = 0; j <= slices; ++j) {
            float theta = 2 * kPi * static_cast<float>(j) / slices;
            float x = r * std::cos(theta), z = r * std::sin(theta);
            m.vertices.push_back({0.5f * x, 0.5f * y + offset, 0.5f * z, x, y, z,
                                  static_cast<float>(j) / slices, 1.0f - static_cast<float>(i) / stacks});
        }
        // A capsule repeats the equator lower down: the straight part between the halves.
        if (stretch > 0 && i == stacks / 2) {
            // With a stretch of 0.5 the equator ring sits at y = 0.5 and its copy at -0.5, while
            // the poles reach 1 and -1. The copy keeps its v, so the straight part repeats one row
            // of the texture.
            for (int j = 0; j <= slices; ++j) {
                MeshVertex v = m.vertices[static_cast<size_t>(i) * (slices + 1) + j];
                v.py = -stretch;
                m.vertices.push_back(v);
            }
        }
    }
    // Counted from the vertices because a capsule has one ring more: 18 at full detail against a
    // sphere's 17.
    int rings = static_cast<int>(m.vertices.size()) / (slices + 1);
    for (int i = 0; i < rings - 1; ++i)
        for (int j = 0; j < slices; ++j) {
            std::uint32_t a = i * (slices + 1) + j, b = a + slices + 1;
            for (std::uint32_t k : {a, b, a + 1, a + 1, b, b + 1})
                m.indices.push_back(k);
        }
    DropDegenerate(m);
    m.boundsMin = {-0.5f, -0.5f - stretch, -0.5f};
    m.boundsMax = {0.5f, 0.5f + stretch, 0.5f};
    return m;
}

// Radius 0.5 and height 2, from y = -1 to 1. The wall and the caps do not share rim vertices,
// since the wall's normals point outwards and the caps' along Y.
MeshData Cylinder(bool coarse) {
    MeshData m;
    const int slices = coarse ? 12 : 24;
    for (int side = 0; side < 2; ++side)
        for (int j = 0; j <= slices; ++j) {
            float theta = 2 * kPi * static_cast<float>(j) / slices;
            float x = std::cos(theta), z = std::sin(theta);
            float y = side == 0 ? -1.0f : 1.0f;
            m.vertices.push_back(
                {0.5f * x, y, 0.5f * z, x, 0, z, static_cast<float>(j) / slices, static_cast<float>(side)});
        }
    for (int j = 0; j < slices; ++j) {
        std::uint32_t a = j, b = j + slices + 1;
        for (std::uint32_t k : {a, b, a + 1, a + 1, b, b + 1})
            m.indices.push_back(k);
    }
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap == 0 ? -1.0f : 1.0f, ny = y;
        auto centre = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.push_back({0, y, 0, 0, ny, 0, 0.5f, 0.5f});
        // The rim is laid out as a circle of radius 0.5 around the texture's middle, so a cap
        // shows a disc cut from the picture.
        for (int j = 0; j <= slices; ++j) {
            float theta = 2 * kPi * static_cast<float>(j) / slices;
            float x = std::cos(theta), z = std::sin(theta);
            m.vertices.push_back({0.5f * x, y, 0.5f * z, 0, ny, 0, 0.5f + 0.5f * x, 0.5f + 0.5f * z});
        }
        for (int j = 0; j < slices; ++j)
            for (std::uint32_t k : {centre, centre + 1 + j, centre + 2 + j})
                m.indices.push_back(k);
    }
    m.boundsMin = {-0.5f, -1, -0.5f};
    m.boundsMax = {0.5f, 1, 0.5f};
    return m;
}

}  // namespace

MeshData BuildPrimitive(PrimitiveMesh mesh, bool coarse) {
    switch (mesh) {
        case PrimitiveMesh::Box:
            return Box();
        case PrimitiveMesh::Sphere:
            return RoundBody(0, coarse);
        case PrimitiveMesh::Capsule:
            return RoundBody(0.5f, coarse);
        case PrimitiveMesh::Cylinder:
            return Cylinder(coarse);
        case PrimitiveMesh::Plane: {
            MeshData m;
            Quad(m, {-5, 0, -5}, {10, 0, 0}, {0, 0, 10}, {0, 1, 0});
            m.boundsMin = {-5, 0, -5};
            m.boundsMax = {5, 0, 5};
            return m;
        }
        case PrimitiveMesh::Quad: {
            MeshData m;
            Quad(m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
            m.boundsMin = {-0.5f, -0.5f, 0};
            m.boundsMax = {0.5f, 0.5f, 0};
            return m;
        }
    }
    // Reached by a value outside the enumerators, which gets a box rather than an empty mesh.
    return Box();
}

}  // namespace engine::sdl
