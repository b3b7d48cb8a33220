// Exact overlap tests of the collider shapes, as placed by their transforms.
#include <cmath>
#include <random>

#include "physics_support.h"
#include "platform/physics/shapes.h"

namespace phys_test {
namespace {

// Checks the collider overlap test and the distance functions beneath it. A table describes pairs
// of shapes with their placements and the expected answer; the fixture turns each row into real
// colliders and asks Physics::Overlap in both orders. Further tests cover parent transforms and
// non-finite positions. The last group calls the physics functions directly on seeded random input
// and compares them with slower references: dense sampling for segments, and edge-against-box
// checks for turned boxes.
struct Shape {
    ColliderShape kind;
    Vector3 size{1, 1, 1};  // box
    float radius = 0.5f;    // sphere, capsule
    float height = 2.0f;    // capsule
    int direction = 1;      // capsule
};
// Position comes first so that a table row can give a shift alone, as in {{1.01f, 0, 0}}. An empty
// {} means the origin, unturned, at scale 1.
struct Place {
    Place() = default;
    Place(Vector3 p, Vector3 e = {}, Vector3 s = {1, 1, 1}) : position(p), euler(e), scale(s) {}
    Vector3 position;
    Vector3 euler;
    Vector3 scale{1, 1, 1};
};

Shape BoxOf(Vector3 size) {
    return {ColliderShape::Box, size};
}
Shape SphereOf(float r) {
    // The zero size is harmless, as Make reads only the radius for a sphere.
    return {ColliderShape::Sphere, {}, r};
}
// h is the full height with both caps, so radius 0.5 and height 4 leave a core segment of 4 - 2 *
// 0.5 = 3. dir picks the long axis: 0 for x, 1 for y, 2 for z.
Shape CapsuleOf(float r, float h, int dir) {
    return {ColliderShape::Capsule, {}, r, h, dir};
}

struct OverlapCase {
    const char* name;
    Shape a;
    Place pa;
    Shape b;
    Place pb;
    bool overlap;
};

class ShapeTest : public PhysicsFixture {
protected:
    Collider* Make(const Shape& s, const Place& p, const char* name) {
        GameObject* go = Object(name, p.position);
        // The object has no parent, so local angles and scale are also its world ones.
        go->transform().SetLocalEulerAngles(p.euler);
        go->transform().SetLocalScale(p.scale);
        switch (s.kind) {
            case ColliderShape::Box:
                return Box(go, s.size, false);
            case ColliderShape::Sphere:
                return Sphere(go, s.radius, false);
            case ColliderShape::Capsule:
                return Capsule(go, s.radius, s.height, s.direction, false);
        }
        // Reached only if kind holds none of the three values above.
        return nullptr;
    }
};

// Most rows sit just to one side of a limit, often with a partner on the other side. The corner at
// (1, 1, 1) is sqrt(3 * 0.09) = 0.52 from the sphere's centre, so radius 0.5 misses and 0.55 hits.
// The crossed ridges each reach sqrt(2) along x, 2.83 together, which lies between 2.7 and 2.9.
// The capsule's core ends at y = 1.5, so a sphere at 2.45 is 0.95 away, under the radius sum of 1.
// The sphere scaled by 3 on y has radius 1.5 and reaches the other at 1.9.
const OverlapCase kCases[] = {
    {"spheres apart", SphereOf(0.5f), {}, SphereOf(0.5f), {{1.01f, 0, 0}}, false},
    {"spheres overlapping", SphereOf(0.5f), {}, SphereOf(0.5f), {{0.99f, 0, 0}}, true},
    {"spheres touching do not count", SphereOf(0.5f), {}, SphereOf(0.5f), {{1, 0, 0}}, false},
    // The sphere is inside the box's bounds on every axis but misses the corner.
    {"sphere beside a box corner", BoxOf({2, 2, 2}), {}, SphereOf(0.5f), {{1.3f, 1.3f, 1.3f}}, false},
    {"sphere touching into a box corner", BoxOf({2, 2, 2}), {}, SphereOf(0.55f), {{1.3f, 1.3f, 1.3f}}, true},
    // A box turned 45 degrees about y: its face is 1 from the centre along (1,0,1)/sqrt2,
    // and (0.9, 0, 0.9) lies 0.27 beyond it, well inside the turned box's bounds.
    {"turned box misses a small sphere",
     BoxOf({2, 2, 2}),
     {{}, {0, 45, 0}},
     SphereOf(0.2f),
     {{0.9f, 0, 0.9f}},
     false},
    {"turned box meets a larger sphere",
     BoxOf({2, 2, 2}),
     {{}, {0, 45, 0}},
     SphereOf(0.3f),
     {{0.9f, 0, 0.9f}},
     true},
    {"face axis of a turned box separates",
     BoxOf({2, 2, 2}),
     {{}, {0, 45, 0}},
     BoxOf({1, 1, 1}),
     {{1.3f, 0, 1.3f}},
     false},
    {"turned box corner reaches into a box",
     BoxOf({2, 2, 2}),
     {{}, {0, 45, 0}},
     BoxOf({1, 1, 1}),
     {{1.8f, 0, 0}},
     true},
    // Ridge along z (turned about z) against ridge along y (turned about y): only the
    // cross product of the two edges, the x axis, separates them.
    {"crossed ridges apart: only an edge axis separates",
     BoxOf({2, 2, 2}),
     {{}, {0, 0, 45}},
     BoxOf({2, 2, 2}),
     {{2.9f, 0, 0}, {0, 45, 0}},
     false},
    {"crossed ridges interlocked",
     BoxOf({2, 2, 2}),
     {{}, {0, 0, 45}},
     BoxOf({2, 2, 2}),
     {{2.7f, 0, 0}, {0, 45, 0}},
     true},
    {"boxes face to face apart", BoxOf({1, 1, 1}), {}, BoxOf({1, 1, 1}), {{1.01f, 0, 0}}, false},
    {"box inside a box", BoxOf({4, 4, 4}), {}, BoxOf({1, 1, 1}), {{0.5f, 0.5f, 0}, {10, 20, 30}}, true},
    {"skew capsules apart", CapsuleOf(0.5f, 4, 1), {}, CapsuleOf(0.5f, 4, 0), {{0, 0, 1.05f}}, false},
    {"skew capsules crossing", CapsuleOf(0.5f, 4, 1), {}, CapsuleOf(0.5f, 4, 0), {{0, 0, 0.95f}}, true},
    {"parallel capsules side by side",
     CapsuleOf(0.5f, 4, 1),
     {},
     CapsuleOf(0.5f, 4, 1),
     {{1.1f, 0, 0}},
     false},
    {"parallel capsules overlapping", CapsuleOf(0.5f, 4, 1), {}, CapsuleOf(0.5f, 4, 1), {{0.9f, 1, 0}}, true},
    {"capsule cap meets a sphere", CapsuleOf(0.5f, 4, 1), {}, SphereOf(0.5f), {{0, 2.45f, 0}}, true},
    {"sphere beside the capsule cap", CapsuleOf(0.5f, 4, 1), {}, SphereOf(0.5f), {{0.7f, 2.2f, 0.7f}}, false},
    {"upright capsule misses a turned box",
     BoxOf({2, 2, 2}),
     {{}, {0, 45, 0}},
     CapsuleOf(0.2f, 3, 1),
     {{0.9f, 0, 0.9f}},
     false},
    {"upright capsule meets a turned box",
     BoxOf({2, 2, 2}),
     {{}, {0, 45, 0}},
     CapsuleOf(0.3f, 3, 1),
     {{0.9f, 0, 0.9f}},
     true},
    {"lying capsule above a box", BoxOf({2, 2, 2}), {}, CapsuleOf(0.25f, 6, 0), {{0, 1.3f, 0}}, false},
    {"lying capsule on a box", BoxOf({2, 2, 2}), {}, CapsuleOf(0.35f, 6, 0), {{0, 1.3f, 0}}, true},
    {"long capsule through a box, ends outside",
     BoxOf({1, 1, 1}),
     {},
     CapsuleOf(0.1f, 10, 0),
     {{0, 0.3f, 0}},
     true},
    {"capsule turned by its object",
     CapsuleOf(0.5f, 4, 1),
     {{}, {0, 0, 90}},
     SphereOf(0.5f),
     {{1.9f, 0, 0}},
     true},
    {"capsule along z", CapsuleOf(0.5f, 4, 2), {}, SphereOf(0.5f), {{0, 0, 2.4f}}, true},
    {"sphere scaled by its largest axis",
     SphereOf(0.5f),
     {{}, {}, {1, 3, 1}},
     SphereOf(0.5f),
     {{0, 1.9f, 0}},
     true},
    {"box scaled along one axis",
     BoxOf({1, 1, 1}),
     {{}, {}, {4, 1, 1}},
     SphereOf(0.5f),
     {{2.4f, 0, 0}},
     true},
    {"box scaled along one axis, other side",
     BoxOf({1, 1, 1}),
     {{}, {}, {4, 1, 1}},
     SphereOf(0.5f),
     {{0, 1.1f, 0}},
     false},
    {"negative scale flips nothing",
     BoxOf({1, 1, 1}),
     {{}, {}, {-2, 1, 1}},
     SphereOf(0.5f),
     {{1.4f, 0, 0}},
     true},
};

TEST_F(ShapeTest, PairsOverlapExactly) {
    for (const OverlapCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Collider* a = Make(c.a, c.pa, "A");
        Collider* b = Make(c.b, c.pb, "B");
        EXPECT_EQ(Physics::Overlap(*a, *b), c.overlap);
        // The table lists each pair in one order only, and the answer must not depend on which
        // shape is passed first.
        EXPECT_EQ(Physics::Overlap(*b, *a), c.overlap);
        DestroyImmediate(&a->gameObject());
        DestroyImmediate(&b->gameObject());
    }
}

TEST_F(ShapeTest, ChildShapeFollowsParentScaleRotationAndCentre) {
    // The parent scales x by 2; the child's box is offset by its centre to span x 0..2.
    GameObject* parent = Object("Parent");
    parent->transform().SetLocalScale({2, 1, 1});
    GameObject* child = Object("Child", {}, parent);
    BoxCollider* box = Box(child, {1, 1, 1}, false);
    // Locally the box covers x 0..1, which the parent doubles to 0..2. Were the centre left
    // unscaled it would cover -0.5..1.5, and the probes at both ends would tell the difference:
    // radius 0.5 at 2.4 reaches 1.9 and hits, at 2.6 it reaches only 2.1.
    box->center = {0.5f, 0, 0};
    GameObject* probe = Object("Probe", {2.4f, 0, 0});
    SphereCollider* s = Sphere(probe, 0.5f, false);
    EXPECT_TRUE(Physics::Overlap(*box, *s));
    probe->transform().SetPosition({2.6f, 0, 0});
    EXPECT_FALSE(Physics::Overlap(*box, *s));
    probe->transform().SetPosition({-0.4f, 0, 0});
    EXPECT_TRUE(Physics::Overlap(*box, *s));
    probe->transform().SetPosition({-0.6f, 0, 0});
    EXPECT_FALSE(Physics::Overlap(*box, *s));

    // Turning the parent a quarter about y lays the long box along z.
    parent->transform().SetLocalScale({1, 1, 1});
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    box->center = {};
    box->size = {4, 1, 1};
    // The box now covers z -2..2 but only x -0.5..0.5, so the same distance of 1.8 hits along z
    // and misses along x.
    probe->transform().SetPosition({0, 0, 1.8f});
    EXPECT_TRUE(Physics::Overlap(*box, *s));
    probe->transform().SetPosition({1.8f, 0, 0});
    EXPECT_FALSE(Physics::Overlap(*box, *s));

    // Extents are half sizes, so the box of length 4 gives 2 along z after the turn.
    Bounds b = box->bounds();
    EXPECT_NEAR(b.extents.x, 0.5f, 1e-4f);
    EXPECT_NEAR(b.extents.z, 2.0f, 1e-4f);
}

TEST_F(ShapeTest, NonFinitePlacementOverlapsNothing) {
    Collider* a = Make(SphereOf(0.5f), {}, "A");
    Collider* b = Make(BoxOf({1, 1, 1}), {}, "B");
    // Ordered comparisons with NaN are false, so a check of the form "apart if farther than" would
    // let this pass as an overlap.
    a->transform().SetPosition({NAN, 0, 0});
    EXPECT_FALSE(Physics::Overlap(*a, *b));
    a->transform().SetPosition({INFINITY, 0, 0});
    EXPECT_FALSE(Physics::Overlap(*a, *b));
}

// ---- The distance functions against brute force. ----

float SampledSegmentBox(Vector3 a, Vector3 b, Vector3 half) {
    // The box is centred on the origin and aligned with the axes. Clamping a sample to it gives
    // the nearest box point; a sample inside clamps to itself and yields 0.
    float best = INFINITY;
    for (int i = 0; i <= 4000; ++i) {
        Vector3 p = Vector3::LerpUnclamped(a, b, i / 4000.0f);
        Vector3 q{Mathf::Clamp(p.x, -half.x, half.x), Mathf::Clamp(p.y, -half.y, half.y),
                  Mathf::Clamp(p.z, -half.z, half.z)};
        best = std::fmin(best, (p - q).sqrMagnitude());
    }
    return best;
}

// Only the first segment is sampled; for the second, each sample relies on the exact
// PointSegmentDistSq.
float SampledSegmentSegment(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2) {
    float best = INFINITY;
    for (int i = 0; i <= 400; ++i) {
        Vector3 p = Vector3::LerpUnclamped(p1, q1, i / 400.0f);
        best = std::fmin(best, physics::PointSegmentDistSq(p, p2, q2));
    }
    return best;
}

TEST(ShapeDistance, SegmentToBoxMatchesSampling) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-3, 3), ext(0.1f, 2);
    for (int k = 0; k < 300; ++k) {
        Vector3 a{pos(rng), pos(rng), pos(rng)}, b{pos(rng), pos(rng), pos(rng)};
        Vector3 half{ext(rng), ext(rng), ext(rng)};
        float exact = physics::SegmentBoxDistSq(a, b, half);
        float sampled = SampledSegmentBox(a, b, half);
        // Exact is never above the samples and the samples come close to it.
        EXPECT_LE(exact, sampled + 1e-4f) << k;
        // Coordinates lie within -3..3, so a segment is at most 10.4 long and samples are at most
        // 0.0026 apart. The nearest sample is then within 0.0013 of the true closest point, well
        // under the tolerance.
        EXPECT_NEAR(std::sqrt(exact), std::sqrt(sampled), 5e-3f) << k;
    }
}

TEST(ShapeDistance, SegmentToSegmentMatchesSampling) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-3, 3);
    for (int k = 0; k < 300; ++k) {
        Vector3 p1{pos(rng), pos(rng), pos(rng)}, q1{pos(rng), pos(rng), pos(rng)};
        Vector3 p2{pos(rng), pos(rng), pos(rng)}, q2{pos(rng), pos(rng), pos(rng)};
        // Parallel segments have no single closest pair of points, and a zero-length one has no
        // direction; random input would practically never produce either.
        if (k % 10 == 0) q2 = p2 + (q1 - p1);  // parallel segments
        if (k % 10 == 1) q1 = p1;              // a point
        float exact = physics::SegmentSegmentDistSq(p1, q1, p2, q2);
        float sampled = SampledSegmentSegment(p1, q1, p2, q2);
        EXPECT_LE(exact, sampled + 1e-4f) << k;
        // Looser than for the box because 400 intervals put samples up to 0.026 apart, an error of
        // up to 0.013.
        EXPECT_NEAR(std::sqrt(exact), std::sqrt(sampled), 2e-2f) << k;
    }
}

// Two convex boxes meet exactly when an edge of one reaches into the other.
bool EdgesMeet(const detail::WorldShape& a, const detail::WorldShape& b) {
    // Projects onto the box's own unit axes, giving the origin-centred, axis-aligned frame that
    // SegmentBoxDistSq works in.
    auto local = [](const detail::WorldShape& box, Vector3 p) {
        Vector3 d = p - box.center;
        return Vector3{Vector3::Dot(d, box.axis[0]), Vector3::Dot(d, box.axis[1]),
                       Vector3::Dot(d, box.axis[2])};
    };
    auto edgesOf = [&](const detail::WorldShape& s, const detail::WorldShape& other) {
        for (int axis = 0; axis < 3; ++axis)
            for (int u : {-1, 1})
                for (int v : {-1, 1}) {
                    Vector3 base = s.center;
                    // The two axes across the edge: for axis 1 they are 2 and 0. With four sign
                    // pairs for each of three directions, all twelve edges are visited.
                    int o1 = (axis + 1) % 3, o2 = (axis + 2) % 3;
                    base += s.axis[o1] * (s.half[o1] * u) + s.axis[o2] * (s.half[o2] * v);
                    Vector3 p = base - s.axis[axis] * s.half[axis], q = base + s.axis[axis] * s.half[axis];
                    // The distance is zero when the edge touches or lies inside the other box, so
                    // a fully enclosed box is found too.
                    if (physics::SegmentBoxDistSq(local(other, p), local(other, q), other.half) <= 0)
                        return true;
                }
        return false;
    };
    // Both directions are needed: a thin box poking through the middle of a large face has edges
    // inside the large box, while the large box's edges may all miss it.
    return edgesOf(a, b) || edgesOf(b, a);
}

TEST(ShapeDistance, OrientedBoxesMatchEdgeReference) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-2.5f, 2.5f), ext(0.2f, 1.5f), ang(0, 360);
    auto makeBox = [] {
        detail::WorldShape s;
        s.type = ColliderShape::Box;
        s.valid = true;
        return s;
    };
    int agreed = 0;
    for (int k = 0; k < 2000; ++k) {
        detail::WorldShape a = makeBox(), b = makeBox();
        for (detail::WorldShape* s : {&a, &b}) {
            s->center = {pos(rng), pos(rng), pos(rng)};
            Quaternion q = Quaternion::Euler(ang(rng), ang(rng), ang(rng));
            // The axis order must match half's x, y, z, since EdgesMeet pairs axis[i] with
            // half[i].
            s->axis[0] = q * Vector3::right();
            s->axis[1] = q * Vector3::up();
            s->axis[2] = q * Vector3::forward();
            s->half = {ext(rng), ext(rng), ext(rng)};
        }
        // Only cases that are clear by a margin: shrunk boxes still meet, or grown boxes still miss.
        auto scaled = [](detail::WorldShape s, float d) {
            // Works on a copy, so a and b keep their size. The smallest half extent is 0.2, so
            // shrinking by 0.001 never turns it negative.
            s.half = s.half + Vector3{d, d, d};
            return s;
        };
        bool surelyMeet = EdgesMeet(scaled(a, -1e-3f), scaled(b, -1e-3f));
        bool surelyApart = !EdgesMeet(scaled(a, 1e-3f), scaled(b, 1e-3f));
        // Pairs within the margin are left out, as rounding could tip them either way. For the
        // rest, surelyMeet alone is the expected answer.
        if (!surelyMeet && !surelyApart) continue;
        ++agreed;
        EXPECT_EQ(physics::BoxBoxOverlap(a, b), surelyMeet) << k;
    }
    // Keeps the skip above from emptying the test: at most 99 of the 2000 pairs may be left out.
    EXPECT_GT(agreed, 1900);
}

}  // namespace
}  // namespace phys_test
