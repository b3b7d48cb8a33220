// Rigid bodies and colliders: the components, their world shapes, their
// registration with the physics world and their content fields.
#include <algorithm>
#include <cmath>

#include "platform/physics.h"
#include "platform/physics/shapes.h"

namespace engine {

// ============================================================================
// CONTENT FIELDS
// ============================================================================

ENGINE_REGISTER(Rigidbody) {
    t.Field("isKinematic", &Rigidbody::isKinematic);
    t.Field("useGravity", &Rigidbody::useGravity);
}

ENGINE_REGISTER(Collider) {
    t.Field("center", &Collider::center);
    t.Field("isTrigger", &Collider::isTrigger);
}

ENGINE_REGISTER(BoxCollider) {
    t.Field("size", &BoxCollider::size);
    // Zero passes the check and gives a flat box. Build takes absolute values, so a negative size
    // that still reaches it has the same shape as its positive twin.
    t.Check([](const BoxCollider& c, CheckContext& ctx) {
        if (c.size.x < 0 || c.size.y < 0 || c.size.z < 0) ctx.Problem("size", "must not be negative");
    });
}

ENGINE_REGISTER(SphereCollider) {
    t.Field("radius", &SphereCollider::radius);
    t.Check([](const SphereCollider& c, CheckContext& ctx) {
        if (c.radius < 0) ctx.Problem("radius", "must not be negative");
    });
}

ENGINE_REGISTER(CapsuleCollider) {
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
    t.Field("direction", &CapsuleCollider::direction);
    t.Check([](const CapsuleCollider& c, CheckContext& ctx) {
        if (c.radius < 0) ctx.Problem("radius", "must not be negative");
        if (c.height < 0) ctx.Problem("height", "must not be negative");
        // Both ends are tested because Build uses the value as an index into the axis and scale
        // arrays; it falls back to 1 (y) for anything outside 0 to 2.
        if (c.direction < 0 || c.direction > 2)
            ctx.Problem("direction", "must be 0 (x), 1 (y) or 2 (z), is " + std::to_string(c.direction));
    });
}

// ============================================================================
// RIGID BODY
// ============================================================================

void Rigidbody::MovePosition(Vector3 position) {
    if (!world_) return;  // a body that does not count is not simulated
    targetPosition_ = position;
    // Position and rotation have separate targets and flags, so a move and a turn asked for before
    // the same step don't overwrite each other.
    movePending_ = true;
    world_->RequestMove(this);
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (!world_) return;
    targetRotation_ = rotation;
    rotatePending_ = true;
    world_->RequestMove(this);
}

Vector3 Rigidbody::position() const {
    return transform().position();
}
Quaternion Rigidbody::rotation() const {
    return transform().rotation();
}

void Rigidbody::OnEnable() {
    // With no current engine the body joins no world, so world_ stays null and MovePosition and
    // MoveRotation do nothing.
    if (Engine::HasCurrent()) Engine::Current().System<PhysicsWorld>().AddBody(this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->RemoveBody(this);
}

// ============================================================================
// COLLIDER
// ============================================================================

void Collider::OnEnable() {
    if (Engine::HasCurrent()) Engine::Current().System<PhysicsWorld>().Register(this);
}

void Collider::OnDisable() {
    // Leaves through the stored world rather than the current engine, so the collider is removed
    // from the world that holds it, whichever engine is current by then.
    if (world_) world_->Unregister(this);
}

// Searches live on every call, from the collider's own object upwards, and doesn't read the cached
// body_. A body that doesn't count has no world_ and is passed over, so a collider under a
// disabled body can belong to an enabled one higher up.
Rigidbody* Collider::attachedRigidbody() const {
    for (const GameObject* g = &gameObject(); g; g = g->parent())
        for (size_t i = 0; i < g->componentCount(); ++i) {
            auto* rb = dynamic_cast<Rigidbody*>(g->componentAt(i));
            if (rb && rb->alive() && rb->world_) return rb;
        }
    return nullptr;
}

Bounds Collider::bounds() const {
    detail::WorldShape s = ComputeWorldShape(*this);
    // A placement that isn't finite has no usable box, so callers get a box of zero size at the
    // object's position.
    if (!s.valid) return Bounds{transform().position(), Vector3::zero()};
    physics::Aabb b = physics::BoundsOf(s);
    // Converts corners to centre and half size: lo 1 and hi 5 on an axis give centre 3 and extent
    // 2.
    return Bounds{(b.lo + b.hi) * 0.5f, (b.hi - b.lo) * 0.5f};
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    Vector3 dir = ray.direction.normalized();
    // The negated comparison also turns away a NaN distance, which a plain maxDistance < 0 would
    // let through. On every false return `hit` keeps what it held before.
    if (dir == Vector3::zero() || !(maxDistance >= 0)) return false;
    float t;
    Vector3 n;
    if (!physics::RaycastShape(ComputeWorldShape(*this), ray.origin, dir, maxDistance, t, n)) return false;
    hit.collider = const_cast<Collider*>(this);
    hit.distance = t;
    // dir has unit length, so t is in world units whatever the length of ray.direction.
    hit.point = ray.origin + dir * t;
    hit.normal = n;
    return true;
}

// Collects the shape's own fields for comparison with the settings a cached static shape was built
// from. Every collider field that Build reads must be here, or changing it on a static collider
// would leave the old shape in use. Values a shape doesn't need stay 0, so they never cause a
// difference.
detail::ShapeSettings Collider::Settings() const {
    detail::ShapeSettings s;
    s.center = center;
    switch (type_) {
        case ColliderShape::Box: {
            auto& b = static_cast<const BoxCollider&>(*this);
            s.values[0] = b.size.x;
            s.values[1] = b.size.y;
            s.values[2] = b.size.z;
            break;
        }
        case ColliderShape::Sphere:
            s.values[0] = static_cast<const SphereCollider&>(*this).radius;
            break;
        case ColliderShape::Capsule: {
            auto& c = static_cast<const CapsuleCollider&>(*this);
            s.values[0] = c.radius;
            s.values[1] = c.height;
            s.values[2] = static_cast<float>(c.direction);
            break;
        }
    }
    return s;
}

namespace {
bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The columns of the rotation matrix of a unit quaternion: its right, up and forward.
void RotationAxes(const Quaternion& q, Vector3 out[3]) {
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    out[0] = {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)};
    out[1] = {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)};
    out[2] = {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)};
}
}  // namespace

// The shape follows the object's world placement as the engine the game was
// made for scales colliders: centre through the full transform, axes from the
// world rotation, extents scaled by the absolute lossy scale. A centred shape
// needs only the position, which spares rebuilding the world matrix of a body
// that has just moved.
void detail::ShapeBuilder::Build(const Collider& c, WorldShape& s) {
    s.type = c.type_;
    const Transform& t = c.transform();
    Vector3 ls = t.lossyScale();
    const float scale[3] = {std::fabs(ls.x), std::fabs(ls.y), std::fabs(ls.z)};
    s.center = c.center == Vector3::zero() ? t.position() : t.TransformPoint(c.center);
    switch (c.type_) {
        case ColliderShape::Sphere: {
            // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at
            // scale (1, -3, 2) becomes 1.5.
            float maxScale = std::max(scale[0], std::max(scale[1], scale[2]));
            s.radius = std::fabs(static_cast<const SphereCollider&>(c).radius) * maxScale;
            s.valid = Finite(s.center) && std::isfinite(s.radius);
            return;
        }
        case ColliderShape::Box: {
            Vector3 size = static_cast<const BoxCollider&>(c).size;
            RotationAxes(t.rotation(), s.axis);
            s.half = {std::fabs(size.x) * scale[0] * 0.5f, std::fabs(size.y) * scale[1] * 0.5f,
                      std::fabs(size.z) * scale[2] * 0.5f};
            s.valid = Finite(s.center) && Finite(s.half) && Finite(s.axis[0]) && Finite(s.axis[1]) &&
                      Finite(s.axis[2]);
            return;
        }
        case ColliderShape::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            int d = cap.direction < 0 || cap.direction > 2 ? 1 : cap.direction;
            RotationAxes(t.rotation(), s.axis);
            // The two axes other than d: for d = 1 these are z and x.
            float side = std::max(scale[(d + 1) % 3], scale[(d + 2) % 3]);
            s.radius = std::fabs(cap.radius) * side;
            // The caps are part of the height, so the radius comes off each half. Height 2 and
            // radius 0.5 at scale 1 leave 0.5 on each side of the centre. With x scaled by 2 the
            // radius grows to 1 and nothing is left: both ends meet and the capsule is a sphere.
            // The clamp keeps a short, wide capsule from swapping its ends.
            float halfLen = std::max(std::fabs(cap.height) * scale[d] * 0.5f - s.radius, 0.0f);
            s.p0 = s.center - s.axis[d] * halfLen;
            s.p1 = s.center + s.axis[d] * halfLen;
            // The axes need no test of their own: a non-finite component of axis d carries into p0
            // and p1, even when halfLen is 0.
            s.valid = Finite(s.center) && std::isfinite(s.radius) && Finite(s.p0) && Finite(s.p1);
            return;
        }
    }
}

// ============================================================================
// HITS AND QUERIES
// ============================================================================

Transform* RaycastHit::transform() const {
    if (!collider) return nullptr;
    if (Rigidbody* rb = collider->attachedRigidbody()) return &rb->transform();
    return &collider->transform();
}

namespace Physics {

namespace {
PhysicsWorld* CurrentWorld() {
    if (!Engine::HasCurrent()) return nullptr;
    // May be null as well, so both callers below test the pointer and report no hit.
    return Engine::Current().FindSystem<PhysicsWorld>();
}
}  // namespace

bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
    PhysicsWorld* w = CurrentWorld();
    return w && w->Raycast(ray, hit, maxDistance);
}

std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance) {
    PhysicsWorld* w = CurrentWorld();
    return w ? w->RaycastAll(ray, maxDistance) : std::vector<RaycastHit>{};
}

bool Overlap(const Collider& a, const Collider& b) {
    // Builds both shapes afresh from the transforms, so it needs no physics world or step and sees
    // a transform changed a moment ago. A move still waiting in a Rigidbody isn't seen.
    return physics::Overlap(ComputeWorldShape(a), ComputeWorldShape(b));
}

}  // namespace Physics

}  // namespace engine
