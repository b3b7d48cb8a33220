// The generated primitive meshes (internal): positions, normals and texture
// coordinates in the sizes rendering.h documents.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rendering.h"

namespace engine::sdl {

struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    Vector3 boundsMin, boundsMax;  // local bounds
};

// `coarse`: half the segments around and along a round mesh (sphere, capsule,
// cylinder), for objects so small on screen that the outline moves by under half
// a pixel; the other meshes are the same either way.
MeshData BuildPrimitive(PrimitiveMesh mesh, bool coarse = false);
// How far (as a share of its radius) the coarse outline of a round mesh can lie
// inside the true one: the chord's sag at half a coarse segment.
constexpr float kCoarseSag = 0.0341f;  // 1 - cos(180 / 12 degrees)

}  // namespace engine::sdl
