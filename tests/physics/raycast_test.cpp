// Raycasts: the nearest collider along a ray, triggers included, with the
// hit point, normal and distance.
#include "physics_support.h"

namespace phys_test {
namespace {

// None of these tests runs a step, so a ray has to find colliders from their present transforms.
class RaycastTest : public PhysicsFixture {};

Ray Along(Vector3 origin, Vector3 dir) {
    return Ray{origin, dir.normalized()};
}

// Far is made first but its front face is at z = 5, while the sphere's surface is at 5 - 1.5 =
// 3.5. From z = -10 that gives distances 15 and 13.5, so the order comes from distance, not from
// creation.
TEST_F(RaycastTest, PicksTheNearestOfOverlappingObjects) {
    GameObject* far = Object("Far", {0, 0, 6});
    Box(far, {2, 2, 2}, false);
    GameObject* near = Object("Near", {0, 0, 5});
    Sphere(near, 1.5f, false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Along({0, 0, -10}, {0, 0, 1}), hit));
    EXPECT_EQ(&hit.collider->gameObject(), near);
    EXPECT_NEAR(hit.distance, 13.5f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 3.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-4f);

    std::vector<RaycastHit> all = Physics::RaycastAll(Along({0, 0, -10}, {0, 0, 1}));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(&all[0].collider->gameObject(), near);
    EXPECT_EQ(&all[1].collider->gameObject(), far);
    EXPECT_NEAR(all[1].distance, 15, 1e-4f);
}

TEST_F(RaycastTest, SeesTriggersAndTheObjectsInsideThem) {
    GameObject* zone = Object("Zone");
    Box(zone, {4, 4, 4}, true);
    GameObject* dog = Object("Dog");
    Capsule(dog, 0.5f, 2, 1, false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Along({0, 0, -10}, {0, 0, 1}), hit));
    EXPECT_EQ(&hit.collider->gameObject(), zone);
    // The zone's face is at z = -2, 8 from the origin of the ray. The dog's surface is at -0.5, 1
    // from the second origin, which lies inside the zone.
    EXPECT_NEAR(hit.distance, 8, 1e-4f);
    // From inside the zone the zone itself is missed and the dog is found.
    ASSERT_TRUE(Physics::Raycast(Along({0, 0, -1.5f}, {0, 0, 1}), hit));
    EXPECT_EQ(&hit.collider->gameObject(), dog);
    EXPECT_NEAR(hit.distance, 1, 1e-4f);
}

// One ray against one shape at the origin. On a row that misses, distance and normal are fillers
// and are not compared.
struct HitCase {
    const char* name;
    int kind;  // 0 box, 1 sphere, 2 capsule
    Vector3 euler;
    Ray ray;
    bool hits;
    float distance;
    Vector3 normal;
};

// The square root of one half, the size of both parts of a normal turned by 45 degrees.
const float kS = 0.70710678f;
// The turned box has its corners 1.414 out on the x and z axes, and its faces lie where |x| + |z|
// = 1.414. A ray at z = -0.3 meets one at x = -1.114, after 3.886. At x = -1.2, z = 1.3 the sum is
// 2.5: inside the bounds, outside the box. The sphere hit 0.6 off centre is met at y = -0.8. The
// ray past the cap runs 0.9 above the cap's centre and 0.5 aside, and 0.81 + 0.25 is more than 1.
const HitCase kHits[] = {
    {"box face", 0, {}, {{-5, 0, 0}, {1, 0, 0}}, true, 4, {-1, 0, 0}},
    {"box from above", 0, {}, {{0.5f, 5, 0.5f}, {0, -1, 0}}, true, 4, {0, 1, 0}},
    {"turned box, face behind the corner",
     0,
     {0, 45, 0},
     {{-5, 0, -0.3f}, {1, 0, 0}},
     true,
     5 - 1.41421356f + 0.3f,
     {-kS, 0, -kS}},
    {"turned box, other face",
     0,
     {0, 45, 0},
     {{-5, 0, 1.2f}, {1, 0, 0}},
     true,
     5 - (1.41421356f - 1.2f),
     {-kS, 0, kS}},
    {"through a turned box's bounds but not the box",
     0,
     {0, 45, 0},
     {{-1.2f, 5, 1.3f}, {0, -1, 0}},
     false,
     0,
     {}},
    {"ray beside a box", 0, {}, {{-5, 1.5f, 0}, {1, 0, 0}}, false, 0, {}},
    {"ray pointing away", 0, {}, {{-5, 0, 0}, {-1, 0, 0}}, false, 0, {}},
    {"sphere", 1, {}, {{0, -5, 0}, {0, 1, 0}}, true, 4, {0, -1, 0}},
    {"sphere grazed off centre", 1, {}, {{0.6f, -5, 0}, {0, 1, 0}}, true, 5 - 0.8f, {0.6f, -0.8f, 0}},
    {"capsule side", 2, {}, {{-5, 0.5f, 0}, {1, 0, 0}}, true, 4, {-1, 0, 0}},
    {"capsule cap", 2, {}, {{0, 5, 0}, {0, -1, 0}}, true, 3, {0, 1, 0}},
    {"lying capsule cap", 2, {0, 0, 90}, {{-5, 0, 0}, {1, 0, 0}}, true, 3, {-1, 0, 0}},
    {"ray past a capsule cap", 2, {}, {{-5, 1.9f, 0.5f}, {1, 0, 0}}, false, 0, {}},
    {"unnormalised direction", 1, {}, {{0, -5, 0}, {0, 7, 0}}, true, 4, {0, -1, 0}},
};

TEST_F(RaycastTest, HitPointNormalAndDistancePerShape) {
    for (const HitCase& c : kHits) {
        SCOPED_TRACE(c.name);
        GameObject* go = Object("Target");
        go->transform().SetLocalEulerAngles(c.euler);
        if (c.kind == 0) Box(go, {2, 2, 2}, false);
        if (c.kind == 1) Sphere(go, 1, false);
        // Radius 1 and height 4 along y: the height includes the caps, so the ends are at y = 2
        // and -2 and the cap centres at 1 and -1.
        if (c.kind == 2) Capsule(go, 1, 4, 1, false);
        RaycastHit hit;
        bool got = Physics::Raycast(c.ray, hit);
        EXPECT_EQ(got, c.hits) << hit.distance << " " << (got ? hit.collider->gameObject().name() : "");
        if (got && c.hits) {
            EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
            EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-3f);
            EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-3f);
            EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-3f);
            // The direction is normalised here because one row gives it a length of 7. Its
            // distance is still 4 in world units, not a multiple of the direction.
            Vector3 expected = c.ray.origin + c.ray.direction.normalized() * c.distance;
            EXPECT_NEAR((hit.point - expected).magnitude(), 0, 1e-3f);
        }
        // Destroyed at once, since no frame runs here to carry out a delayed Destroy and the old
        // target would stay in the way of the next row's ray.
        DestroyImmediate(go);
    }
}

TEST_F(RaycastTest, MaxDistanceAndDisabledCollidersLimitTheHits) {
    GameObject* a = Object("A", {0, 0, 5});
    Collider* ca = Sphere(a, 1, false);
    GameObject* b = Object("B", {0, 0, 10});
    Sphere(b, 1, true);
    Ray ray = Along({0, 0, 0}, {0, 0, 1});
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(ray, hit, 3.9f));
    // The surface of A is at 5 - 1 = 4, so a limit equal to the distance still counts as a hit.
    ASSERT_TRUE(Physics::Raycast(ray, hit, 4.0f));
    EXPECT_EQ(&hit.collider->gameObject(), a);
    // With A's collider off, the ray goes on to B, a trigger. B is then removed the other way, by
    // deactivating its object.
    ca->set_enabled(false);
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(&hit.collider->gameObject(), b);
    b->SetActive(false);
    EXPECT_FALSE(Physics::Raycast(ray, hit));
    EXPECT_TRUE(Physics::RaycastAll(ray).empty());
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 0}}, hit));
}

TEST_F(RaycastTest, SeesObjectsWhereTheyStandNow) {
    GameObject* target = Object("Target");
    Sphere(target, 1, false);
    target->transform().SetPosition({0, 0, 20});  // no step has run since
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Along({0, 0, 0}, {0, 0, 1}), hit));
    EXPECT_NEAR(hit.distance, 19, 1e-4f);
}

// A hit on a part names the part as the collider but the body's object as the transform. With no
// body, as for the post, the transform is the collider's own.
TEST_F(RaycastTest, HitTransformIsTheBodysForAChildCollider) {
    GameObject* car = Object("Car", {0, 0, 5});
    Rigidbody* rb = Body(car);
    GameObject* roof = Object("Roof", {0, 1, 0}, car);
    Box(roof, {2, 0.2f, 2}, false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Along({0, 10, 5}, {0, -1, 0}), hit));
    EXPECT_EQ(&hit.collider->gameObject(), roof);
    EXPECT_EQ(hit.rigidbody(), rb);
    EXPECT_EQ(hit.transform(), &car->transform());
    GameObject* post = Object("Post", {5, 0, 0});
    Box(post, {1, 1, 1}, false);
    ASSERT_TRUE(Physics::Raycast(Along({5, 10, 0}, {0, -1, 0}), hit));
    EXPECT_EQ(hit.transform(), &post->transform());
    EXPECT_EQ(hit.rigidbody(), nullptr);
}

// Both boxes fill the same space, so both are hit at distance 4 and only the tie rule decides.
// Being a trigger does not change the order.
TEST_F(RaycastTest, EqualDistancesAreOrderedByCreation) {
    GameObject* first = Object("First");
    Box(first, {2, 2, 2}, false);
    GameObject* second = Object("Second");
    Box(second, {2, 2, 2}, true);
    std::vector<RaycastHit> all = Physics::RaycastAll(Along({-5, 0, 0}, {1, 0, 0}));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(&all[0].collider->gameObject(), first);
    EXPECT_EQ(&all[1].collider->gameObject(), second);
}

// No collider or body is ever added to this engine, and the ray must simply miss.
TEST(RaycastWithoutWorld, MissesEverything) {
    Engine e;
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, hit));
}

}  // namespace
}  // namespace phys_test
