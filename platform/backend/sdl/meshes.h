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

MeshData BuildPrimitive(PrimitiveMesh mesh);

}  // namespace engine::sdl
