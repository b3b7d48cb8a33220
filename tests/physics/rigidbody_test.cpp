// Kinematic moves: recorded by MovePosition / MoveRotation, applied in the
// physics step after every FixedUpdate, never earlier.
#include "physics_support.h"

namespace phys_test {
namespace {

// Checks that moves asked of a Rigidbody wait for the physics step and then land in full. The
// tests build objects with the fixture's helpers and ask for moves either from a Stepper's
// FixedUpdate or straight from the test body. They then run engine.Frame, which also drives
// FixedUpdate, or world().Step on its own. Transforms read before the step must show the old
// place, and those read after it the new one. The later tests cover children, disabled and
// destroyed bodies, and which body a collider belongs to.
class RigidbodyTest : public PhysicsFixture {};

// Moves its body to `target` and notes where the transform stands right after.
class Stepper : public Component {
    ENGINE_COMPONENT(Stepper, Component)
public:
    Vector3 target;
    Quaternion turn = Quaternion::identity();
    bool rotate = false;
    std::vector<Vector3> seenAfterMove;
    std::vector<Vector3> seenAtStart;
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody>();
        seenAtStart.push_back(transform().position());
        rb->MovePosition(target);
        if (rotate) rb->MoveRotation(turn);
        seenAfterMove.push_back(transform().position());
    }
};
ENGINE_REGISTER(Stepper) {}

// Reads the position in FixedUpdate after the Stepper (it is added later).
class Reader : public Component {
    ENGINE_COMPONENT(Reader, Component)
public:
    std::vector<Vector3> seen;
    void FixedUpdate() override { seen.push_back(transform().position()); }
};
ENGINE_REGISTER(Reader) {}

TEST_F(RigidbodyTest, MovePositionWaitsForThePhysicsStep) {
    GameObject* go = Object("Body", {1, 0, 0});
    Body(go);
    auto* s = go->AddComponent<Stepper>();
    s->target = {5, 0, 0};
    auto* later = go->AddComponent<Reader>();
    engine.Frame(0.02);
    // Stops the test if no step ran, since the next lines index element 0; it also shows that a
    // 0.02 s frame makes exactly one step.
    ASSERT_EQ(s->seenAfterMove.size(), 1u);
    EXPECT_EQ(s->seenAfterMove[0], (Vector3{1, 0, 0}));         // unchanged right after the call
    EXPECT_EQ(later->seen[0], (Vector3{1, 0, 0}));              // and for every later FixedUpdate
    EXPECT_EQ(go->transform().position(), (Vector3{5, 0, 0}));  // applied by the step
}

TEST_F(RigidbodyTest, MoveRotationWaitsForThePhysicsStep) {
    GameObject* go = Object("Body");
    Rigidbody* rb = Body(go);
    auto* s = go->AddComponent<Stepper>();
    s->rotate = true;
    s->turn = Quaternion::Euler(0, 90, 0);
    // Stepper calls MovePosition in every FixedUpdate, so the target has to equal the starting
    // point for the turn to be the only change.
    s->target = {};
    class RotationReader : public Component {
    public:
        Quaternion seen;
        void FixedUpdate() override { seen = transform().rotation(); }
        const TypeInfo& GetTypeInfo() const override { return Component::StaticType(); }
    };
    auto* r = go->AddComponent<RotationReader>();
    engine.Frame(0.02);
    EXPECT_EQ(r->seen, Quaternion::identity());
    // Compared by angle with a small tolerance, because the applied rotation need not match bit
    // for bit.
    EXPECT_LT(Quaternion::Angle(rb->rotation(), Quaternion::Euler(0, 90, 0)), 0.01f);
}

TEST_F(RigidbodyTest, TheLastMoveBeforeTheStepWins) {
    GameObject* go = Object("Body");
    Rigidbody* rb = Body(go);
    rb->MovePosition({1, 0, 0});
    rb->MovePosition({2, 0, 0});
    EXPECT_TRUE(rb->hasPendingMove());
    EXPECT_EQ(rb->position(), Vector3::zero());
    world().Step();
    EXPECT_EQ(rb->position(), (Vector3{2, 0, 0}));
    EXPECT_FALSE(rb->hasPendingMove());
}

TEST_F(RigidbodyTest, MoveOutsideFixedUpdateLandsAtTheNextStep) {
    GameObject* go = Object("Body");
    Rigidbody* rb = Body(go);
    // Uses up a whole step first, so no time is left over and the 0.01 s frame below stays short
    // of a step.
    engine.Frame(0.02);
    rb->MovePosition({3, 0, 0});
    engine.Frame(0.01);  // no physics step in this frame
    EXPECT_EQ(rb->position(), Vector3::zero());
    engine.Frame(0.01);  // the accumulated 0.02 s make one step
    EXPECT_EQ(rb->position(), (Vector3{3, 0, 0}));
}

TEST_F(RigidbodyTest, SuccessiveStepsSeeEachPreviousMove) {
    GameObject* go = Object("Body");
    Move(go, {0.5f, 0, 0});
    auto* r = go->AddComponent<Reader>();
    Steps(3);
    // Each entry lags one move behind: the third FixedUpdate still reads 1, and the third move
    // lands only after it, giving 1.5.
    EXPECT_EQ(r->seen, (std::vector<Vector3>{{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}}));
    EXPECT_EQ(go->transform().position(), (Vector3{1.5f, 0, 0}));
}

TEST_F(RigidbodyTest, ChildrenAndTheirCollidersMoveWithTheBody) {
    GameObject* car = Object("Car");
    Rigidbody* rb = Body(car);
    GameObject* bumper = Object("Bumper", {2, 0, 0}, car);
    BoxCollider* box = Box(bumper, {1, 1, 1}, true);
    EXPECT_EQ(box->attachedRigidbody(), rb);
    rb->MovePosition({10, 0, 0});
    rb->MoveRotation(Quaternion::Euler(0, 180, 0));
    world().Step();
    Vector3 p = bumper->transform().position();
    // The half turn about y takes the bumper's offset from (2, 0, 0) to (-2, 0, 0), so it ends at
    // 10 - 2 = 8.
    EXPECT_NEAR(p.x, 8, 1e-4f);
    EXPECT_NEAR(box->bounds().center.x, 8, 1e-4f);
}

TEST_F(RigidbodyTest, BodyThatDoesNotCountIgnoresMoves) {
    GameObject* go = Object("Body");
    Rigidbody* rb = Body(go);
    rb->MovePosition({1, 0, 0});
    go->SetActive(false);  // the waiting move is dropped with the body
    world().Step();
    go->SetActive(true);
    world().Step();
    EXPECT_EQ(go->transform().position(), Vector3::zero());
    EXPECT_FALSE(rb->hasPendingMove());
    rb->set_enabled(false);
    // Here the body is already off when the move is asked for, unlike above, where the move was
    // waiting first.
    rb->MovePosition({2, 0, 0});
    world().Step();
    EXPECT_EQ(go->transform().position(), Vector3::zero());
}

TEST_F(RigidbodyTest, DestroyedBodyWithAWaitingMoveIsForgotten) {
    GameObject* a = Object("A");
    Rigidbody* ra = Body(a);
    GameObject* b = Object("B");
    Rigidbody* rbB = Body(b);
    ra->MovePosition({1, 0, 0});
    rbB->MovePosition({2, 0, 0});
    // A's move was recorded first, so the step must pass over the destroyed body and still apply
    // B's.
    DestroyImmediate(a);
    world().Step();
    EXPECT_EQ(b->transform().position(), (Vector3{2, 0, 0}));
    EXPECT_EQ(world().bodyCount(), 1u);
}

TEST_F(RigidbodyTest, AttachedRigidbodyIsTheNearestCountingOne) {
    GameObject* root = Object("Root");
    Rigidbody* outer = Body(root);
    GameObject* mid = Object("Mid", {}, root);
    GameObject* leaf = Object("Leaf", {}, mid);
    Collider* c = Sphere(leaf, 0.5f, false);
    EXPECT_EQ(c->attachedRigidbody(), outer);
    Rigidbody* inner = Body(mid);
    EXPECT_EQ(c->attachedRigidbody(), inner);
    // The collider stays where it is; only the answer changes, so the search up the parents has to
    // skip a disabled body and go on to the next one.
    inner->set_enabled(false);
    EXPECT_EQ(c->attachedRigidbody(), outer);
    leaf->transform().SetParent(nullptr);
    EXPECT_EQ(c->attachedRigidbody(), nullptr);
}

}  // namespace
}  // namespace phys_test
