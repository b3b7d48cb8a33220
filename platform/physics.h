// Physics: kinematic rigid bodies, box, sphere and capsule colliders, trigger
// events and raycasts.
//
// Bodies move only in the physics step, which runs after every component's
// FixedUpdate: MovePosition and MoveRotation record a target, and the
// transform keeps its old placement until the step applies it. The step then
// finds every pair of overlapping colliders that reports (at least one is a
// trigger, at least one is attached to a body, and they are not parts of the
// same body) and sends OnTriggerEnter / OnTriggerExit to both sides. Overlaps
// are kept as a sorted set and diffed each step, so the same scene always
// gives the same events in the same order.
//
// Sections: rigid body | colliders | raycast hits | world | queries.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
class StateReader;
class StateWriter;
struct RaycastHit;

// ============================================================================
// RIGID BODY
// ============================================================================

// A kinematic body. Colliders on its object and on the object's children are
// its parts: they move with it and never report events against each other.
// A body counts while it is enabled on an active object.
class Rigidbody final : public Component {
    ENGINE_COMPONENT(Rigidbody, Component)
public:
    // Every body is moved kinematically; false is accepted and moves the same way.
    bool isKinematic = true;
    // Kept for content; nothing falls.
    bool useGravity = false;

    // Moves the body to a world position in the next physics step; the last call before the step wins.
    void MovePosition(Vector3 position);
    // Turns the body to a world rotation in the next physics step; the last call before the step wins.
    void MoveRotation(const Quaternion& rotation);
    // World placement now; a move waiting for the step is not applied yet.
    Vector3 position() const;
    Quaternion rotation() const;
    // Whether a move or a rotation waits for the next step.
    bool hasPendingMove() const { return movePending_ || rotatePending_; }

    void OnEnable() final;
    void OnDisable() final;

private:
    friend class PhysicsWorld;
    friend class Collider;
    PhysicsWorld* world_ = nullptr;  // set while the body counts
    Vector3 targetPosition_;
    Quaternion targetRotation_;
    bool movePending_ = false;
    bool rotatePending_ = false;
    std::int32_t pendingSlot_ = -1;
    std::int32_t bodySlot_ = -1;
};

// ============================================================================
// COLLIDERS
// ============================================================================

enum class ColliderShape : std::uint8_t { Box, Sphere, Capsule };

namespace detail {
// A collider's shape in world space. Internal to the physics world.
struct WorldShape {
    ColliderShape type = ColliderShape::Box;
    bool valid = false;  // false when the placement is not finite
    Vector3 center;      // box and sphere centre, capsule midpoint
    Vector3 axis[3];     // box axes, unit length
    Vector3 half;        // box half extents along the axes
    Vector3 p0, p1;      // capsule segment
    float radius = 0;    // sphere and capsule radius
};
class ShapeBuilder;
// The settings a static collider's cached shape was computed from.
struct ShapeSettings {
    Vector3 center;
    float values[4] = {0, 0, 0, 0};
    bool operator==(const ShapeSettings&) const = default;
};
}  // namespace detail

// Base of every collider: a shape on the collider's object, placed by that
// object's world transform (rotation and lossy scale included), offset by
// `center` in local space.
//
// Trigger events go to every enabled component of the object the collider
// sits on, and only there: a collider on a child of a body is heard by the
// child's components, not by the body's object. The argument is the other
// collider, whose gameObject() is the object it sits on.
//
// Disabling the collider, its object or destroying it ends its overlaps
// without exit events, as in the engine the game was made for; enabling it
// inside a volume starts a fresh overlap, so an enter follows at the next step.
class Collider : public Component {
    ENGINE_COMPONENT(Collider, Component)
public:
    // Local offset of the shape's centre.
    Vector3 center;
    // A trigger reports overlaps instead of blocking.
    bool isTrigger = false;

    ColliderShape shapeType() const { return type_; }
    // The body on this object or the nearest parent that has one; null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World bounds of the shape as placed now.
    Bounds bounds() const;
    // Ray against this collider alone; a ray that starts inside the shape misses it.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    void OnEnable() final;
    void OnDisable() final;

protected:
    explicit Collider(ColliderShape type) : type_(type) {}

private:
    friend class PhysicsWorld;
    friend class detail::ShapeBuilder;
    detail::ShapeSettings Settings() const;

    ColliderShape type_;
    // ---- Kept by the physics world. ----
    PhysicsWorld* world_ = nullptr;  // set while registered
    std::uint8_t list_ = 0xff;
    std::int32_t slot_ = -1;
    std::int32_t allSlot_ = -1;
    std::uint32_t generation_ = 0;          // increases with every registration
    Rigidbody* body_ = nullptr;             // attached body as last resolved by the world
    std::vector<const GameObject*> chain_;  // this object up to the body's, as last resolved
    std::uint64_t stamp_ = 0;               // transform stamp of the cached shape
    detail::ShapeSettings settings_;
    detail::WorldShape shape_;
};

namespace detail {
class ShapeBuilder {
public:
    // Fills `out` with the collider's world shape as placed now.
    static void Build(const Collider& c, WorldShape& out);
};
}  // namespace detail

// World shape of a collider as placed now.
inline detail::WorldShape ComputeWorldShape(const Collider& c) {
    detail::WorldShape s;
    detail::ShapeBuilder::Build(c, s);
    return s;
}

class BoxCollider final : public Collider {
    ENGINE_COMPONENT(BoxCollider, Collider)
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    // Full size in local units.
    Vector3 size{1, 1, 1};
};

class SphereCollider final : public Collider {
    ENGINE_COMPONENT(SphereCollider, Collider)
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    // Scaled by the largest axis of the object's lossy scale.
    float radius = 0.5f;
};

// A segment along a local axis, swept by a sphere. `height` is the full
// length including both caps; the radius is scaled by the larger of the two
// other axes of the lossy scale.
class CapsuleCollider final : public Collider {
    ENGINE_COMPONENT(CapsuleCollider, Collider)
public:
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    float radius = 0.5f;
    float height = 2.0f;
    // Local axis of the capsule: 0 x, 1 y, 2 z.
    int direction = 1;
};

// ============================================================================
// RAYCAST HITS
// ============================================================================

struct RaycastHit {
    // The collider hit; valid until it is destroyed.
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    // Distance from the ray's origin, in world units.
    float distance = 0;
    // The hit collider's body, or null.
    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
    // The body's transform when the collider has a body, else the collider's own.
    Transform* transform() const;
};

// ============================================================================
// WORLD
// ============================================================================

// The physics world of an engine, as a system: Engine::Current().System<PhysicsWorld>().
// Colliders register while enabled on an active object; bodies likewise.
//
// Broad phase: colliders attached to a body are re-bounded every step; static
// colliders keep their bounds until their transform or settings change. Both
// kinds are kept sorted along the axis on which the bodies spread most and
// swept, static against static never (no pair of them can report).
//
// Within a step, exits come before enters (a body that leaves one volume and
// enters the next in the same step ends up "inside"), each group ordered by
// the pair's collider instance ids; for each event the side with the lower id
// hears first.
//
// Trigger handlers may destroy, disable, enable and move anything. An event
// that has begun reaches both sides unless a side's object is destroyed; a
// collider disabled, destroyed or re-enabled while events go out gets no
// further events of this step; one enabled starts overlapping at the next
// step; moves take effect at the next step. Shapes that only touch do not
// overlap.
class PhysicsWorld final : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    void OnFixedStep() override { Step(); }
    void OnComponentDestroyed(Component* c) override;

    // One physics step now: apply waiting moves, find overlaps, send trigger events.
    void Step();
    // Ends every overlap now with its exit events (in the step's order), so the
    // pairs that still overlap enter again at the next step, as when the scene
    // started: for a scene put back to its start. Refused inside a trigger handler.
    void EndAllOverlaps();

    // Nearest collider hit within maxDistance (triggers included); colliders the ray starts inside are
    // missed.
    bool Raycast(const Ray& ray, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity()) const;
    // Every collider hit within maxDistance, nearest first.
    std::vector<RaycastHit> RaycastAll(const Ray& ray,
                                       float maxDistance = std::numeric_limits<float>::infinity()) const;

    // Whether the pair is in a reported overlap (its enter sent, no exit yet).
    bool IsOverlapping(const Collider& a, const Collider& b) const;

    // The reported overlaps and the moves waiting for the next step, for a scene
    // snapshot taken between frames. LoadState puts them back once the colliders are
    // registered as they were (enabled on active objects): pairs that overlapped then
    // send no new enter. A pair whose collider is gone leaves the reader failed.
    void SaveState(StateWriter& w) const;
    void LoadState(StateReader& r);
    size_t overlapCount() const { return overlaps_.size(); }
    size_t colliderCount() const { return all_.size(); }
    size_t bodyCount() const { return bodies_.size(); }
    // True while trigger events are being sent.
    bool dispatching() const { return dispatching_; }

    // Counters for tests and benchmarks.
    struct Stats {
        std::uint64_t steps = 0;
        std::uint64_t staticShapeUpdates = 0;  // static shapes recomputed
        std::uint64_t staticSorts = 0;         // static lists re-sorted
        std::uint64_t axisChanges = 0;
        std::uint64_t narrowTests = 0;  // exact shape tests (all steps)
        std::uint64_t enters = 0;
        std::uint64_t exits = 0;
    };
    const Stats& stats() const { return stats_; }
    // Sweep axis in use: 0 x, 1 y, 2 z.
    int sweepAxis() const { return axis_; }

private:
    friend class Collider;
    friend class Rigidbody;

    enum List : std::uint8_t {
        kDynamicTrigger,
        kDynamicSolid,
        kStaticTrigger,
        kStaticSolid,
        kListCount,
        kIncoming = 0xfe,
        kNoList = 0xff
    };
    struct Proxy {
        float lo[3];
        float hi[3];
        const Rigidbody* body;
        Collider* collider;  // null once removed
    };
    struct Pair {
        std::int64_t idA, idB;  // idA < idB
        Collider* a;
        Collider* b;
        bool operator<(const Pair& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
        bool operator==(const Pair& o) const { return idA == o.idA && idB == o.idB; }
    };
    struct Event {
        bool enter;
        Ref<Collider> a, b;
        std::uint32_t genA, genB;
    };

    void Register(Collider* c);
    void Unregister(Collider* c);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void RequestMove(Rigidbody* rb);

    void ApplyMoves();
    void RefreshProxies();
    void Resolve(Collider* c);
    bool ChainValid(const Collider* c) const;
    List ListFor(const Collider* c) const;
    void Insert(Collider* c, List l);
    void UpdateProxy(Proxy& p, Collider* c);
    void SortList(List l, bool full);
    void FindOverlaps();
    template <bool SameBodyCheck>
    void SweepTwo(const std::vector<Proxy>& a, const std::vector<Proxy>& b);
    void SweepSelf(const std::vector<Proxy>& a);
    void TestPair(const Proxy& a, const Proxy& b);
    void DiffAndDispatch();
    void DispatchEvents();
    void Deliver(Collider* self, Collider* other, bool enter);

    std::vector<Proxy> lists_[kListCount];
    bool staticDirty_[kListCount] = {false, false, false, false};
    std::vector<Collider*> all_;                                // every registered collider
    std::vector<Collider*> incoming_;                           // registered since the last step
    std::vector<Collider*> moved_;                              // scratch: colliders changing list
    std::vector<Rigidbody*> pending_;                           // bodies with a waiting move
    std::vector<Rigidbody*> bodies_;                            // every body that counts
    std::unordered_map<const GameObject*, Rigidbody*> bodyOf_;  // lookup only, never iterated
    std::uint64_t bodyEpoch_ = 0;
    std::uint64_t resolvedEpoch_ = 0;
    std::vector<Pair> overlaps_;  // sorted
    std::vector<Pair> found_;     // scratch: this step's overlaps
    std::vector<Event> events_;
    struct Receiver {
        Component* c;
        std::shared_ptr<LifeToken> token;
    };
    std::vector<Receiver> receivers_;
    int axis_ = 0;
    bool dispatching_ = false;
    bool stepping_ = false;
    Stats stats_;
};

// ============================================================================
// QUERIES
// ============================================================================

namespace Physics {
// The object a tap at a screen point (pixels, origin bottom-left) lands on: a ray
// from the main camera, the nearest collider (triggers included), then upwards to
// the first object with a tap handler (IPointerClickHandler). Null when nothing.
Component* PickAtScreenPoint(Vector2 screenPoint);

// Nearest collider hit by the ray within maxDistance, triggers included.
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity());
// Every collider hit within maxDistance, nearest first.
std::vector<RaycastHit> RaycastAll(const Ray& ray,
                                   float maxDistance = std::numeric_limits<float>::infinity());
// Whether the two shapes, as placed now, overlap; touching does not count. Ignores
// enabled flags, triggers and bodies.
bool Overlap(const Collider& a, const Collider& b);
}  // namespace Physics

}  // namespace engine
