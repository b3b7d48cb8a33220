// Mesh and skinned-mesh renderers: materials in use, own copies, draw items.
#include "platform/rendering.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Turns renderer components into draw items, each a primitive mesh with a world matrix, a material
// pointer and the shadow flags. Enabling a renderer adds it to RenderingSystem and disabling
// removes it; the system then asks it for items through the virtual CollectDrawItems. WorldBounds
// measures those same items, so the bounds follow what is drawn. Materials stay shared until
// materials() or material() swaps private copies into the slots.
ENGINE_REGISTER(Renderer) {
    t.Field("materials", &Renderer::sharedMaterials);
    t.Field("castShadows", &Renderer::castShadows);
    t.Field("receiveShadows", &Renderer::receiveShadows);
}

ENGINE_REGISTER(MeshRenderer) {
    t.Field("mesh", &MeshRenderer::mesh);
}

ENGINE_REGISTER_RECORD(SkinnedPart) {
    t.Field("bone", &SkinnedPart::bone);
    t.Field("mesh", &SkinnedPart::mesh);
    t.Field("material", &SkinnedPart::material);
    t.Field("center", &SkinnedPart::center);
    t.Field("size", &SkinnedPart::size);
}

ENGINE_REGISTER(SkinnedMeshRenderer) {
    t.Field("parts", &SkinnedMeshRenderer::parts);
    // With two materials only indices 0 and 1 pass; -1 or 2 is reported against its part.
    t.Check([](const SkinnedMeshRenderer& r, CheckContext& ctx) {
        for (size_t i = 0; i < r.parts.size(); ++i) {
            int m = r.parts[i].material;
            if (m < 0 || m >= static_cast<int>(r.sharedMaterials.size()))
                ctx.Problem("parts[" + std::to_string(i) + "].material",
                            "material index " + std::to_string(m) + " is outside the renderer's " +
                                std::to_string(r.sharedMaterials.size()) + " materials");
        }
    });
}

// ============================================================================
// RENDERER
// ============================================================================

bool Renderer::IsOwnInstance(const Material* m) const {
    if (!m) return false;
    // The list holds weak pointers, so a copy already freed cannot match a new material that
    // reuses its address.
    for (const auto& own : ownInstances_)
        if (!own.expired() && own.lock().get() == m) return true;
    return false;
}

// Swaps a private copy into each slot that does not hold one yet, so a second call copies nothing.
// Null slots stay null. Slots are handled one by one: {A, A} ends up with two separate copies of
// A.
const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    // Copies that were swapped out and freed are forgotten first.
    std::erase_if(ownInstances_, [](const std::weak_ptr<Material>& w) { return w.expired(); });
    for (auto& m : sharedMaterials) {
        // The same owner is the same copy; comparing owners spares locking every copy, and
        // an animated colour asks here every frame.
        if (!m ||
            std::any_of(ownInstances_.begin(), ownInstances_.end(), [&](const std::weak_ptr<Material>& own) {
                return !own.owner_before(m) && !m.owner_before(own);
            }))
            continue;
        m = m->Instantiate();
        // The slot owns the copy; only a weak pointer is kept here, so replacing the slot can free
        // it.
        ownInstances_.push_back(m);
    }
    return sharedMaterials;
}

// Goes through materials(), so asking for the first material copies those in the other slots too.
Material* Renderer::material() {
    const auto& ms = materials();
    return ms.empty() ? nullptr : ms[0].get();
}

// Touches slot 0 only and makes no copy; any further slots keep their materials.
void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty())
        sharedMaterials.push_back(std::move(m));
    else
        sharedMaterials[0] = std::move(m);
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> ms) {
    sharedMaterials = std::move(ms);
}

void Renderer::OnEnable() {
    RenderingSystem::Get().Add(this);
}
void Renderer::OnDisable() {
    RenderingSystem::Get().Remove(this);
}

// ============================================================================
// MESH RENDERER
// ============================================================================

Bounds PrimitiveLocalBounds(PrimitiveMesh mesh) {
    // Extents are half sizes: a cylinder is 1 wide and 2 high, a plane 10 by 10 with no height.
    // Box and Sphere leave the switch for the unit cube below.
    switch (mesh) {
        case PrimitiveMesh::Cylinder:
        case PrimitiveMesh::Capsule:
            return {{0, 0, 0}, {0.5f, 1, 0.5f}};
        case PrimitiveMesh::Plane:
            return {{0, 0, 0}, {5, 0, 5}};
        case PrimitiveMesh::Quad:
            return {{0, 0, 0}, {0.5f, 0.5f, 0}};
        case PrimitiveMesh::Box:
        case PrimitiveMesh::Sphere:
            break;
    }
    return {{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
}

Bounds TransformBounds(const Matrix4x4& m, const Bounds& local) {
    Bounds out;
    out.center = m.MultiplyPoint3x4(local.center);
    const Vector3 e = local.extents;
    float r[3];
    // Absolute values make the box enclose the rotated one. A unit cube turned 45 degrees about z
    // gets 0.707 * 0.5 + 0.707 * 0.5 = 0.707 in x; with signs kept, the terms could cancel to 0.
    for (int row = 0; row < 3; ++row)
        r[row] =
            std::fabs(m.at(row, 0)) * e.x + std::fabs(m.at(row, 1)) * e.y + std::fabs(m.at(row, 2)) * e.z;
    out.extents = {r[0], r[1], r[2]};
    return out;
}

// Spans -1..1 and 2..4 on one axis give lo -1 and hi 4, so centre 1.5 and extent 2.5.
Bounds Encapsulate(const Bounds& a, const Bounds& b) {
    const Vector3 lo = Vector3::Min(a.min(), b.min()), hi = Vector3::Max(a.max(), b.max());
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

bool Renderer::WorldBounds(Bounds& out) const {
    std::vector<DrawItem> items;
    CollectDrawItems(items);
    for (size_t i = 0; i < items.size(); ++i) {
        const Bounds b = TransformBounds(items[i].localToWorld, PrimitiveLocalBounds(items[i].mesh));
        // The first item overwrites whatever the caller left in out; with no items out stays
        // untouched and the result is false.
        out = i == 0 ? b : Encapsulate(out, b);
    }
    return !items.empty();
}

void MeshRenderer::CollectDrawItems(std::vector<DrawItem>& out) const {
    const Matrix4x4& world = transform().localToWorldMatrix();
    // A renderer without materials still yields one item, with a null material, so it keeps its
    // bounds.
    if (sharedMaterials.empty()) {
        out.push_back({mesh, world, nullptr, castShadows, receiveShadows});
        return;
    }
    // The whole mesh is listed once per material slot, so three materials give three items with
    // the same matrix.
    for (auto& m : sharedMaterials)
        out.push_back({mesh, world, m.get(), castShadows, receiveShadows});
}

// ============================================================================
// SKINNED MESH RENDERER
// ============================================================================

void SkinnedMeshRenderer::CollectDrawItems(std::vector<DrawItem>& out) const {
    for (const SkinnedPart& part : parts) {
        const Transform* bone = part.bone.empty() ? &transform() : transform().Find(part.bone);
        // A bone path that finds nothing drops only this part; an empty path means the renderer's
        // own transform.
        if (!bone) continue;
        const Material* m = nullptr;
        // An index outside the list leaves the material null, and the part is still listed.
        if (part.material >= 0 && part.material < static_cast<int>(sharedMaterials.size()))
            m = sharedMaterials[part.material].get();
        // Read right to left: the primitive is scaled to size and moved to center in bone space,
        // then placed by the bone. With size 2 and center (0, 1, 0), the point (0.5, 0, 0) becomes
        // (1, 1, 0) before the bone's matrix applies.
        Matrix4x4 world =
            bone->localToWorldMatrix() * Matrix4x4::TRS(part.center, Quaternion::identity(), part.size);
        out.push_back({part.mesh, world, m, castShadows, receiveShadows});
    }
}

}  // namespace engine
