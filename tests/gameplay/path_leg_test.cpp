// The path-leg step every moving kind shares: the leg parameter, the turn,
// the arrival test (which sees where the body stood before this step's move),
// each kind's end of path, the leg restarted after a change of speed, and the
// guards and waits before the step.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/gameplay/gameplay_fixture.h"
#include "tests/gameplay/movers.h"

using namespace engine;
using namespace game;
using gameplay_test::AnimatorOf;
using gameplay_test::GameplayTest;
using gameplay_test::MakeMover;
using gameplay_test::MoverSetup;

namespace {

using Make = std::function<DynamicObjectGame*(MoverSetup)>;

// One moving kind: how to make it (initialised) and the state it needs to start
// moving on its own (a ball rolls only once set to Move; pedestrians and bricks
// switch themselves to Move after their wait).
struct Kind {
    const char* name;
    Make make;
    const char* defaultState;
    bool turns;
};

template <class T>
Make Maker(const char* name) {
    return [name](MoverSetup s) -> DynamicObjectGame* {
        T* m = MakeMover<T>(name, s);
        m->Init();
        return m;
    };
}

std::vector<Kind> Kinds() {
    return {
        {"pedestrian", Maker<PeopleObjectGame>("Walker"), "Idle", true},
        {"car", Maker<CarObjectGame>("Car"), "Move", true},
        {"trash can", Maker<TrashCanObjectGame>("Trash"), "Move", true},
        {"ball", Maker<BallObjectGame>("Ball"), "Move", true},
        {"brick", Maker<BrickObjectGame>("Brick"), "Idle", false},
    };
}

TypeAffectEnum EffectOf(DynamicObjectGame* o) {
    if (auto* i = dynamic_cast<IAffectStateObject*>(o)) return i->CurrentEffect();
    if (auto* b = dynamic_cast<BrickObjectGame*>(o)) return b->CurrentEffect();
    return TypeAffectEnum::None;
}

float Yaw(const Component* c) {
    return c->transform().rotation().eulerAngles().y;
}

class PathLegTest : public GameplayTest {
protected:
    PathLegTest() {
        InitTime(5, 1, 1e5f);  // a level long enough never to end here
        Play();
    }
};

}  // namespace

TEST_F(PathLegTest, TheLegParameterIsTheTimeOnTheLegOverItsDuration) {
    struct Case {
        Vector3 from, to;
        float speed;
        int steps;
    } cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 5, 1},     // 0.02 s of a 2 s leg
        {{0, 0, 0}, {10, 0, 0}, 5, 37},    // 0.74 s
        {{1, 0, 2}, {4, 0, 6}, 2.5f, 60},  // 1.2 s of a 2 s leg of length 5
        {{0, 0, 0}, {0, 0, -3}, 1, 140},   // 2.8 s of a 3 s leg
        {{0, 0, 0}, {0, 0, -2}, 10, 20},   // past its end: the parameter is clamped
    };
    for (const Kind& k : Kinds()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(k.name) + " after " + std::to_string(c.steps) + " steps");
            MoverSetup s;
            s.path = {c.from, c.to};
            s.basicSpeed = c.speed;
            s.defaultState = k.defaultState;
            DynamicObjectGame* o = k.make(s);
            Step(c.steps);
            float legTime = Vector3::Distance(c.from, c.to) / c.speed;
            float t = std::min(1.0f, c.steps * 0.02f / legTime);
            Vector3 expected = Vector3::Lerp(c.from, c.to, t);
            EXPECT_NEAR(Vector3::Distance(o->transform().position(), expected), 0, 1e-4f);
            if (t < 1) {
                EXPECT_NEAR(o->CurrentTimePath(), c.steps * 0.02f, 1e-4f);
                EXPECT_EQ(o->CurrentWaypoint(), 0);
            }
            DestroyImmediate(&o->gameObject());
        }
    }
}

// Facing +z with the leg along +x: the target looks halfway between the two
// (45 degrees), and each step turns dt x rotateSpeed of the way there.
TEST_F(PathLegTest, TheTurnAimsHalfwayBetweenTheLegAndTheFacingAtDtTimesRotateSpeed) {
    auto yawAfterOneStep = [](float rotateSpeed) {
        float t = std::min(1.0f, 0.02f * rotateSpeed);
        double h = 22.5 * M_PI / 180;
        return static_cast<float>(2 * std::atan2(t * std::sin(h), (1 - t) + t * std::cos(h)) * 180 / M_PI);
    };
    for (const Kind& k : Kinds()) {
        for (float rotateSpeed : {0.0f, 5.0f, 20.0f, 100.0f}) {
            SCOPED_TRACE(std::string(k.name) + " rotateSpeed " + std::to_string(rotateSpeed));
            MoverSetup s;
            s.basicSpeed = 1;
            s.rotateSpeed = rotateSpeed;
            s.defaultState = k.defaultState;
            DynamicObjectGame* o = k.make(s);
            Step();
            float expected = k.turns ? yawAfterOneStep(rotateSpeed) : 0.0f;
            EXPECT_NEAR(Yaw(o), expected, 0.01f);
            DestroyImmediate(&o->gameObject());
        }
    }
    EXPECT_NEAR(yawAfterOneStep(100), 45, 1e-4f);  // the parameter is clamped to 1

    // Step after step the object comes round to face along its leg; a brick never turns.
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        MoverSetup s;
        s.basicSpeed = 1;
        s.defaultState = k.defaultState;
        DynamicObjectGame* o = k.make(s);
        Step(200);
        EXPECT_NEAR(Yaw(o), k.turns ? 90.0f : 0.0f, 1.0f);
        EXPECT_NEAR(o->transform().position().x, 4, 1e-3f);
        DestroyImmediate(&o->gameObject());
    }
}

// A unit leg at speed 4 lasts 12.5 steps. The body moves in the physics step
// after Move, so the arrival test of step 13 sees the position of step 12
// (0.96, close enough) and moves on, while the test of step 12 saw 0.88.
TEST_F(PathLegTest, ArrivalIsJudgedOnThePreviousStepsPositionAndStartsTheNextLeg) {
    struct Row {
        int step;
        float x;
        int waypoint;
        float timePath;
        Vector3 start, end;
    } rows[] = {
        {11, 0.88f, 0, 0.22f, {0, 0, 0}, {1, 0, 0}}, {12, 0.96f, 0, 0.24f, {0, 0, 0}, {1, 0, 0}},
        {13, 1.00f, 1, 0.00f, {1, 0, 0}, {2, 0, 0}}, {14, 1.08f, 1, 0.02f, {1, 0, 0}, {2, 0, 0}},
        {26, 2.00f, 2, 0.00f, {2, 0, 0}, {3, 0, 0}},
    };
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        MoverSetup s;
        s.path = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
        s.basicSpeed = 4;
        s.defaultState = k.defaultState;
        DynamicObjectGame* o = k.make(s);
        int done = 0;
        for (const Row& r : rows) {
            SCOPED_TRACE(r.step);
            Step(r.step - done);
            done = r.step;
            EXPECT_NEAR(o->transform().position().x, r.x, 1e-4f);
            EXPECT_EQ(o->CurrentWaypoint(), r.waypoint);
            EXPECT_NEAR(o->CurrentTimePath(), r.timePath, 1e-4f);
            EXPECT_EQ(o->StartPosition(), r.start);
            EXPECT_EQ(o->EndPosition(), r.end);
        }
        DestroyImmediate(&o->gameObject());
    }
}

// The last leg is a unit one. At speed 4 the move of the arrival step overshoots
// and is clamped to the end; at 1.7 the arrival test of step 28 already sees the
// body within 0.1 of the end (0.918), so the body parks where that step sent it.
TEST_F(PathLegTest, EachKindEndsItsPathByItsOwnRule) {
    using S = DynamicStateObjectEnum;
    using E = TypeAffectEnum;
    struct Row {
        Kind kind;
        bool endPath;
        float speed;  // afterwards
        E effect;
        std::function<void(DynamicObjectGame*)> extra;
    };
    auto boolOf = [](DynamicObjectGame* o, const char* p) { return AnimatorOf(o)->GetBool(p); };
    std::vector<Kind> k = Kinds();
    Row rows[] = {
        {k[0], true, -1, E::None, [&](DynamicObjectGame* o) { EXPECT_FALSE(boolOf(o, "isMove")); }},
        {k[1], false, 0, E::Stop, nullptr},
        {k[2], false, 0, E::Stop, nullptr},
        {k[3], false, 0, E::Stop,
         [&](DynamicObjectGame* o) {
             EXPECT_FALSE(boolOf(o, "needMove"));
             EXPECT_FALSE(boolOf(o, "isMove"));
         }},
        {k[4], false, 0, E::Stop,
         [&](DynamicObjectGame* o) {
             auto* b = static_cast<BrickObjectGame*>(o);
             EXPECT_FALSE(b->colliderDeath->enabled());  // its hit volume is off
             EXPECT_FALSE(boolOf(o, "isMove"));
         }},
    };
    struct Pace {
        float speed;
        int arrivalStep;
        float seen;    // where the arrival test saw the body
        float parked;  // where the body ends up
    } paces[] = {{4, 13, 0.96f, 1.0f}, {1.7f, 28, 0.918f, 0.952f}};
    for (const Pace& pace : paces) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.kind.name) + " at speed " + std::to_string(pace.speed));
            MoverSetup s;
            s.path = {{0, 0, 0}, {1, 0, 0}};
            s.basicSpeed = pace.speed;
            s.defaultState = r.kind.defaultState;
            DynamicObjectGame* o = r.kind.make(s);
            Step(pace.arrivalStep - 1);
            EXPECT_EQ(o->CurrentStateObject(), S::Move);
            EXPECT_FALSE(o->EndPath());
            EXPECT_EQ(EffectOf(o), E::None);
            Step();  // arrives at the last point
            EXPECT_EQ(o->EndPath(), r.endPath);
            EXPECT_FLOAT_EQ(o->CurrentSpeed(), r.speed < 0 ? pace.speed : r.speed);
            EXPECT_EQ(EffectOf(o), r.effect);
            EXPECT_EQ(o->CurrentStateObject(), S::Idle);
            EXPECT_EQ(o->CurrentWaypoint(), 0);
            // The parked kinds restart their leg where they stand (the position of the step before).
            if (!r.endPath) {
                EXPECT_NEAR(o->StartPosition().x, pace.seen, 1e-4f);
            }
            float timePath = o->CurrentTimePath();
            Step(30);
            EXPECT_NEAR(o->transform().position().x, pace.parked, 1e-4f);  // and stays there
            EXPECT_EQ(o->CurrentTimePath(), timePath);
            EXPECT_EQ(o->CurrentStateObject(), S::Idle);
            if (r.extra) r.extra(o);
            DestroyImmediate(&o->gameObject());
        }
    }
}

// Speed changes restart the leg from where the object stands, so the rest of the
// leg runs at the new speed; a car's and a trash can's SlowDown keeps the leg time.
TEST_F(PathLegTest, ASpeedChangeRestartsTheLegFromHere) {
    struct Row {
        const char* name;
        Kind kind;
        std::function<void(DynamicObjectGame*)> change;
        float speed;
        Vector3 start;
        float timePath;
        float xAfterTenSteps;
    };
    std::vector<Kind> k = Kinds();
    auto affect = [](TypeAffectEnum e) {
        return [e](DynamicObjectGame* o) { dynamic_cast<IAffectStateObject*>(o)->AffectState(e); };
    };
    auto runOverBall = [](DynamicObjectGame* o) {
        MoverSetup b;
        b.collider = true;
        b.path = {{2, 0, 0}, {2, 0, 5}};
        BallObjectGame* ball = MakeMover<BallObjectGame>("Ball", b);
        ball->Init();
        o->OnTriggerEnter(*ball->gameObject().GetComponent<Collider>());
        EXPECT_EQ(ball->CurrentEffect(), TypeAffectEnum::Destroy);
    };
    Row rows[] = {
        {"pedestrian slowed", k[0], affect(TypeAffectEnum::SlowDown), 1, {2, 0, 0}, 0, 2.2f},
        {"pedestrian sped up", k[0], affect(TypeAffectEnum::SpeedUp), 4, {2, 0, 0}, 0, 2.8f},
        {"car over a ball", k[1], runOverBall, 1, {2, 0, 0}, 0, 2.2f},
        {"trash can over a ball", k[2], runOverBall, 1, {2, 0, 0}, 0, 2.2f},
        // 1.2 s on the rest of the leg (8 units) at speed 1: 0.15 of it.
        {"car slowed", k[1], affect(TypeAffectEnum::SlowDown), 1, {2, 0, 0}, 1.0f, 3.2f},
        {"trash can slowed", k[2], affect(TypeAffectEnum::SlowDown), 1, {2, 0, 0}, 1.0f, 3.2f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MoverSetup s;
        s.basicSpeed = 2;
        s.secondSpeed = 1;
        s.defaultState = r.kind.defaultState;
        DynamicObjectGame* o = r.kind.make(s);
        if (auto* p = dynamic_cast<PeopleObjectGame*>(o)) p->upSpeed = 4;
        Step(50);
        ASSERT_NEAR(o->transform().position().x, 2, 1e-4f);
        r.change(o);
        EXPECT_FLOAT_EQ(o->CurrentSpeed(), r.speed);
        EXPECT_NEAR(Vector3::Distance(o->StartPosition(), r.start), 0, 1e-4f);
        EXPECT_NEAR(o->CurrentTimePath(), r.timePath, 1e-4f);
        Step(10);
        EXPECT_NEAR(o->transform().position().x, r.xAfterTenSteps, 1e-3f);
        DestroyImmediate(&o->gameObject());
    }
}

TEST_F(PathLegTest, ASlowDownToTheSpeedInForceChangesNothing) {
    MoverSetup s;
    s.basicSpeed = 2;
    s.secondSpeed = 2.05f;  // within 0.1
    s.defaultState = "Idle";
    PeopleObjectGame* p = MakeMover<PeopleObjectGame>("Walker", s);
    p->Init();
    Step(50);
    p->AffectState(TypeAffectEnum::SlowDown);
    EXPECT_FLOAT_EQ(p->CurrentSpeed(), 2);
    EXPECT_EQ(p->StartPosition(), Vector3(0, 0, 0));  // no restart either
    EXPECT_NEAR(p->CurrentTimePath(), 1.0f, 1e-4f);
    EXPECT_NEAR(AnimatorOf(p)->GetFloat("isRevers"), 2 / 3.35f, 1e-5f);
}

// With speed 0 the leg parameter stays 0: the object is held at the start of its
// leg, which the speed change has just moved to where it stands.
TEST_F(PathLegTest, SpeedZeroHoldsTheObjectAtTheStartOfItsLeg) {
    std::vector<Kind> k = Kinds();
    for (const Kind& kind : {k[0], k[2]}) {
        SCOPED_TRACE(kind.name);
        MoverSetup s;
        s.basicSpeed = 2;
        s.secondSpeed = 0;
        s.defaultState = kind.defaultState;
        DynamicObjectGame* o = kind.make(s);
        Step(50);
        dynamic_cast<IAffectStateObject*>(o)->AffectState(TypeAffectEnum::SlowDown);
        float timePath = o->CurrentTimePath();
        Step(100);
        EXPECT_NEAR(o->transform().position().x, 2, 1e-4f);
        EXPECT_NEAR(o->CurrentTimePath(), timePath + 2.0f, 1e-3f);  // the leg time runs on
        EXPECT_EQ(o->CurrentWaypoint(), 0);
        DestroyImmediate(&o->gameObject());
    }
}

TEST_F(PathLegTest, GuardsAndWaitsComeBeforeTheStep) {
    using S = DynamicStateObjectEnum;
    using E = TypeAffectEnum;
    std::vector<Kind> k = Kinds();
    struct Row {
        const char* name;
        Kind kind;
        float wait;
        std::function<void(DynamicObjectGame*)> before;
        int heldSteps;  // steps without movement
        float timerWaitAfter;
        S stateWhileHeld;
    };
    auto affect = [](E e) {
        return [e](DynamicObjectGame* o) { dynamic_cast<IAffectStateObject*>(o)->AffectState(e); };
    };
    auto setState = [](S st) { return [st](DynamicObjectGame* o) { o->ChangeState(static_cast<int>(st)); }; };
    Row rows[] = {
        // 0.05 s: three steps of waiting (0.02, 0.04, 0.06), then the object moves.
        {"car waits", k[1], 0.05f, nullptr, 3, 0.06f, S::Move},
        {"trash can waits", k[2], 0.05f, nullptr, 3, 0.06f, S::Move},
        {"ball waits", k[3], 0.05f, nullptr, 3, 0.06f, S::Move},
        {"pedestrian waits Idle", k[0], 0.05f, nullptr, 3, 0.06f, S::Idle},
        {"brick waits Idle", k[4], 0.05f, nullptr, 3, 0.06f, S::Idle},
        // Held: neither the wait timer nor the leg time advances.
        {"paused car", k[1], 0.05f, affect(E::Pause), 20, 0, S::Move},
        {"stopped trash can", k[2], 0.05f, affect(E::Stop), 20, 0, S::Move},
        {"destroyed ball", k[3], 0, affect(E::Destroy), 20, 0, S::Move},
        {"idle ball", k[3], 0, setState(S::Idle), 20, 0, S::Idle},
        {"dead car", k[1], 0, affect(E::Destroy), 20, 0, S::Death},
        {"dead trash can", k[2], 0, affect(E::Destroy), 20, 0, S::Death},
        {"dead pedestrian", k[0], 0, affect(E::Destroy), 20, 0, S::Death},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MoverSetup s;
        s.timerWaitToStart = r.wait;
        s.defaultState = r.kind.defaultState;
        DynamicObjectGame* o = r.kind.make(s);
        if (r.before) r.before(o);
        Play();  // a death ends the level; play on regardless
        Step(r.heldSteps);
        EXPECT_EQ(o->transform().position(), Vector3(0, 0, 0));
        EXPECT_EQ(o->CurrentTimePath(), 0.0f);
        EXPECT_NEAR(o->CurrentTimerWait(), r.timerWaitAfter, 1e-5f);
        EXPECT_EQ(o->CurrentStateObject(), r.stateWhileHeld);
        if (r.name == std::string("idle ball")) {
            EXPECT_FALSE(AnimatorOf(o)->GetBool("isMove"));
            o->ChangeState(static_cast<int>(S::Move));  // the player sets it rolling
        }
        Step();
        bool moves = !r.before || r.name == std::string("idle ball");
        EXPECT_EQ(o->transform().position().x > 0, moves);
        if (moves) {
            EXPECT_EQ(o->CurrentStateObject(), S::Move);
            if (AnimatorOf(o)) {
                EXPECT_TRUE(AnimatorOf(o)->GetBool("isMove"));
            }
        }
        DestroyImmediate(&o->gameObject());
    }
}

// While the animation is in "ball finish" or "ball loop" (a ball has stopped the
// person), each step restarts a 0.2 s wait instead of walking.
TEST_F(PathLegTest, APedestrianDoesNotWalkWhileInABallState) {
    for (const char* state : {"ball finish", "ball loop"}) {
        SCOPED_TRACE(state);
        MoverSetup s;
        s.defaultState = "Idle";
        PeopleObjectGame* p = MakeMover<PeopleObjectGame>("Walker", s);
        p->Init();
        Step(10);
        float x = p->transform().position().x;
        ASSERT_GT(x, 0);
        AnimatorOf(p)->Play(state);
        Step(40);
        EXPECT_EQ(p->transform().position().x, x);
        EXPECT_FLOAT_EQ(p->TimerWaitToStart(), 0.2f);
        EXPECT_LT(p->CurrentTimerWait(), 0.25f);
        AnimatorOf(p)->Play("idle");  // the animation has moved on
        Step(15);                     // the last 0.2 s wait runs out
        EXPECT_GT(p->transform().position().x, x);
        DestroyImmediate(&p->gameObject());
    }
}

TEST_F(PathLegTest, NothingMovesOutsideForwardPlay) {
    std::vector<DynamicObjectGame*> all;
    for (const Kind& k : Kinds()) {
        MoverSetup s;
        s.defaultState = k.defaultState;
        all.push_back(k.make(s));
    }
    Pause();
    Step(20);
    mode->SetGameMode(GameModeEnum::VideoMode);
    GameManager::Instance()->SetStateGame(StateGameEnum::Menu);  // a popup covers the game
    Step(20);
    for (DynamicObjectGame* o : all) {
        SCOPED_TRACE(o->gameObject().name());
        EXPECT_EQ(o->transform().position(), Vector3(0, 0, 0));
        EXPECT_EQ(o->CurrentTimePath(), 0.0f);
    }
    Play();
    Step();
    for (DynamicObjectGame* o : all)
        EXPECT_GT(o->transform().position().x, 0) << o->gameObject().name();
}
