// The broad phase finds exactly the reporting overlaps that a brute-force
// check of every pair finds, however the scene moves; static colliders are
// not re-bounded or re-sorted while they stand still.
#include <random>

#include "physics_support.h"

namespace phys_test {
namespace {

// Keeps a list of the scene's colliders so the world's answer can be compared with a plain check
// of every pair. A test that calls CheckAgainstBruteForce must put every collider it makes into
// the list, because the totals are compared too.
class BroadPhaseTest : public PhysicsFixture {
protected:
    std::vector<Collider*> colliders;

    // All draws come from the caller's generator, so the fixed seed repeats the scene from run to
    // run. The capsule's draws are function arguments, whose order of evaluation C++ leaves open,
    // so another compiler may build a different scene. The kind distribution also serves for the
    // capsule's direction, as both range over 0 to 2.
    Collider* RandomShape(GameObject* go, std::mt19937& rng, bool trigger) {
        std::uniform_int_distribution<int> kind(0, 2);
        std::uniform_real_distribution<float> size(0.2f, 2.0f);
        Collider* c = nullptr;
        switch (kind(rng)) {
            case 0:
                c = Box(go, {size(rng), size(rng), size(rng)}, trigger);
                break;
            case 1:
                c = Sphere(go, size(rng) * 0.5f, trigger);
                break;
            default:
                c = Capsule(go, size(rng) * 0.3f, size(rng) * 2, kind(rng), trigger);
                break;
        }
        colliders.push_back(c);
        return c;
    }

    // Every pair that should report, by brute force.
    size_t CheckAgainstBruteForce() {
        size_t expected = 0;
        for (size_t i = 0; i < colliders.size(); ++i)
            for (size_t j = i + 1; j < colliders.size(); ++j) {
                Collider* a = colliders[i];
                Collider* b = colliders[j];
                // Pairs with a disabled collider are not queried one by one. If the world still
                // held an overlap for one, the total below would differ.
                if (!a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
                Rigidbody* ra = a->attachedRigidbody();
                Rigidbody* rb = b->attachedRigidbody();
                // A pair reports when at least one side is a trigger, at least one has a body, and
                // they do not share a body. Two static volumes never report, nor do two parts of
                // one body.
                bool reports =
                    (a->isTrigger || b->isTrigger) && (ra || rb) && ra != rb && Physics::Overlap(*a, *b);
                EXPECT_EQ(world().IsOverlapping(*a, *b), reports)
                    << a->gameObject().path() << " / " << b->gameObject().path();
                if (reports) ++expected;
            }
        // Catches overlaps the world holds beyond the pairs in the list, which the checks pair by
        // pair cannot see.
        EXPECT_EQ(world().overlapCount(), expected);
        return expected;
    }
};

// Moves its body along a wandering path, turning it.
class Wanderer : public Component {
    ENGINE_COMPONENT(Wanderer, Component)
public:
    Vector3 velocity;
    Vector3 spin;
    float bound = 8;
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody>();
        Vector3 p = rb->position() + velocity;
        // Only the velocity is turned round; the move itself is still made. A body at 7.9 moving
        // 0.3 goes to 8.2, past the bound, and comes back to 7.9 on the next step.
        for (int i = 0; i < 3; ++i)
            if (p[i] > bound || p[i] < -bound) velocity[i] = -velocity[i];
        rb->MovePosition(p);
        rb->MoveRotation(rb->rotation() * Quaternion::Euler(spin));
    }
};
ENGINE_REGISTER(Wanderer) {}

TEST_F(BroadPhaseTest, FindsExactlyTheBruteForcePairs) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> pos(-8, 8), vel(-0.3f, 0.3f), ang(0, 360);
    std::bernoulli_distribution coin(0.5);
    // The scene holds 25 static colliders, 40 bodies and 14 extra parts (k = 0, 3, ... 39), 79
    // colliders in all, or 3081 pairs checked after each step.
    for (int k = 0; k < 25; ++k) {
        GameObject* s = Object("Static" + std::to_string(k), {pos(rng), pos(rng), pos(rng)});
        s->transform().SetLocalEulerAngles({ang(rng), ang(rng), ang(rng)});
        RandomShape(s, rng, coin(rng));
    }
    for (int k = 0; k < 40; ++k) {
        GameObject* b = Object("Body" + std::to_string(k), {pos(rng), pos(rng), pos(rng)});
        // The body has to be there before the first step, since Wanderer uses the Rigidbody
        // without checking for null.
        Body(b);
        auto* w = b->AddComponent<Wanderer>();
        w->velocity = {vel(rng), vel(rng), vel(rng)};
        w->spin = {vel(rng) * 20, vel(rng) * 20, 0};
        RandomShape(b, rng, coin(rng));
        if (k % 3 == 0) {  // a part on a child, offset and turned
            GameObject* part = Object("Part", {1, 0, 0}, b);
            part->transform().SetLocalEulerAngles({0, 30, 0});
            RandomShape(part, rng, coin(rng));
        }
    }
    size_t total = 0;
    for (int step = 0; step < 150; ++step) {
        Steps(1);
        total += CheckAgainstBruteForce();
        // Done after this step's check, so the next step is the first to see the changes. Indices
        // 0, 7, 14 and 21 are static colliders and 28 belongs to a body.
        if (step == 50) {  // switches during the run
            for (int k = 0; k < 5; ++k)
                colliders[k * 7]->set_enabled(false);
            colliders[3]->isTrigger = !colliders[3]->isTrigger;
            // Index 30 is the child part of the fourth body, so this moves a collider relative to
            // its own body.
            colliders[30]->transform().SetPosition({0, 0, 0});
        }
        if (step == 90)
            for (int k = 0; k < 5; ++k)
                colliders[k * 7]->set_enabled(true);
        // One wrong pair tends to stay wrong, so stopping at the first bad step keeps the output
        // readable.
        if (HasFailure()) break;
    }
    EXPECT_GT(total, 300u);  // the scene is busy enough to mean something
}

TEST_F(BroadPhaseTest, BodiesSpreadingAlongAnotherAxisSwitchTheSweep) {
    // Bodies lined up along z, then spread out along x.
    std::vector<Rigidbody*> bodies;
    for (int k = 0; k < 20; ++k) {
        GameObject* b = Object("B" + std::to_string(k), {0, 0, k * 2.0f});
        bodies.push_back(Body(b));
        colliders.push_back(Sphere(b, 0.5f, false));
    }
    for (int k = 0; k < 20; ++k) {
        GameObject* v = Object("V" + std::to_string(k), {k * 3.0f, 0, k * 2.0f});
        colliders.push_back(Box(v, {1, 1, 1}, true));
    }
    Steps(1);
    // Axes are numbered x 0, y 1, z 2. The volumes spread wider along x (0 to 57) than along z (0
    // to 38), yet z is expected: the bodies, all at x = 0, decide the axis.
    EXPECT_EQ(world().sweepAxis(), 2);
    CheckAgainstBruteForce();
    for (int k = 0; k < 20; ++k)
        bodies[k]->MovePosition({k * 3.0f, 0, 0});
    Steps(1);
    EXPECT_EQ(world().sweepAxis(), 0);
    CheckAgainstBruteForce();
    for (int k = 0; k < 20; ++k)
        bodies[k]->MovePosition({k * 3.0f, 0, k * 2.0f});
    Steps(1);
    // Body k now sits at the centre of volume k. Neighbouring volumes are 3 apart on x and each
    // shape reaches 0.5 from its centre, so no body touches a second volume and the count is
    // exactly 20.
    EXPECT_EQ(world().overlapCount(), 20u);
    CheckAgainstBruteForce();
}

TEST_F(BroadPhaseTest, StandingStaticCollidersAreNotReboundedOrResorted) {
    for (int k = 0; k < 30; ++k) {
        GameObject* v = Object("V" + std::to_string(k), {k * 3.0f, 0, 0});
        Box(v, {1, 1, 1}, k % 2 == 0);
    }
    GameObject* b = Object("Body", {-5, 0, 0});
    Move(b, {0.3f, 0, 0});
    Sphere(b, 0.5f, true);
    // The first steps bound and sort the new static colliders, so that work is over before the
    // counters are read.
    Steps(2);
    // Held by value: a reference would follow the live counters and the comparisons below would
    // mean nothing.
    const PhysicsWorld::Stats before = world().stats();
    Steps(50);
    EXPECT_EQ(world().stats().staticShapeUpdates, before.staticShapeUpdates);
    EXPECT_EQ(world().stats().staticSorts, before.staticSorts);
    // The body travels 15 units, from about -4.4 to 10.6, and meets the boxes at 0, 3, 6 and 9.
    // This shows the static list was in use while its counters stood still.
    EXPECT_GT(world().stats().enters, before.enters);
    // One moved static is re-bounded once and its list re-sorted once.
    GameObject::Find("V4")->transform().SetPosition({100, 0, 0});
    // Five steps for one move: the cost must be paid once, not on each step after it.
    Steps(5);
    EXPECT_EQ(world().stats().staticShapeUpdates, before.staticShapeUpdates + 1);
    EXPECT_EQ(world().stats().staticSorts, before.staticSorts + 1);
}

TEST_F(BroadPhaseTest, NonFinitePlacementIsIgnoredSafely) {
    GameObject* zone = Object("Zone");
    colliders.push_back(Box(zone, {2, 2, 2}, true));
    Listen(zone);
    GameObject* b = Object("Body");
    Rigidbody* rb = Body(b);
    colliders.push_back(Sphere(b, 0.5f, false));
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"Zone: enter Body"}));
    rb->MovePosition({NAN, 0, 0});
    Steps(1);
    // A position that is not a number overlaps nothing, so the pair ends with an ordinary exit.
    EXPECT_EQ(TakeLog(), (Lines{"Zone: exit Body"}));
    zone->transform().SetPosition({INFINITY, 0, 0});
    Steps(1);
    rb->MovePosition({0, 0, 0});
    zone->transform().SetPosition({0, 0, 0});
    Steps(1);
    // The log was not taken after the step with the zone at infinity, so this also shows that step
    // sent no event.
    EXPECT_EQ(TakeLog(), (Lines{"Zone: enter Body"}));
}

TEST(ColliderContent, FieldsAndChecksAreDeclared) {
    struct Row {
        const char* type;
        std::vector<const char*> fields;
    };
    const Row rows[] = {
        {"Rigidbody", {"isKinematic", "useGravity"}},
        {"BoxCollider", {"center", "isTrigger", "size"}},
        {"SphereCollider", {"center", "isTrigger", "radius"}},
        {"CapsuleCollider", {"center", "isTrigger", "radius", "height", "direction"}},
    };
    for (const Row& r : rows) {
        const TypeInfo* t = TypeRegistry::Find(r.type);
        ASSERT_NE(t, nullptr) << r.type;
        EXPECT_TRUE(t->creatable()) << r.type;
        for (const char* f : r.fields)
            EXPECT_NE(t->FindField(f), nullptr) << r.type << "." << f;
    }
    EXPECT_TRUE(TypeRegistry::Find("Collider")->IsA("Component"));
    EXPECT_FALSE(TypeRegistry::Find("Collider")->creatable());

    // The type lookups above need no engine; creating an object does.
    Engine e;
    GameObject* go = GameObject::Create("Capsule");
    auto* cap = go->AddComponent<CapsuleCollider>();
    // Directions run from 0 to 2, so 3 is just outside the range. The problems below come in the
    // order of the checks, radius first, not in the order of these assignments.
    cap->direction = 3;
    cap->radius = -1;
    std::vector<ContentProblem> problems;
    CheckContext ctx;
    ctx.problems = &problems;
    cap->GetTypeInfo().RunChecks(static_cast<const Component*>(cap), ctx);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].field, "radius");
    EXPECT_EQ(problems[1].field, "direction");
}

}  // namespace
}  // namespace phys_test
