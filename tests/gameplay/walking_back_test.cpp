// Pedestrians turned back (a closed fence, or ChangeMove): the leg towards the
// point behind, the waypoint counting down on arrival, the stop at the first
// point, and turning forward again.
#include <string>
#include <vector>

#include "game/objects/switchable_obstacles.h"
#include "tests/gameplay/gameplay_fixture.h"
#include "tests/gameplay/movers.h"

using namespace engine;
using namespace game;
using gameplay_test::AnimatorOf;
using gameplay_test::GameplayTest;
using gameplay_test::MakeMover;
using gameplay_test::MoverSetup;

namespace {

// Points every 2 units; at speed 4 (0.08 a step) the person reaches point 1 at
// step 25 and stands at 2.96 on the second leg after step 37.
const std::vector<Vector3> kPath = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}};

class WalkingBackTest : public GameplayTest {
protected:
    WalkingBackTest() {
        InitTime(5, 1, 1e5f);
        Play();
    }
    PeopleObjectGame* Walker(bool collider = false, std::vector<Vector3> path = kPath) {
        MoverSetup s;
        s.path = std::move(path);
        s.basicSpeed = 4;
        s.defaultState = "Idle";
        s.collider = collider;
        PeopleObjectGame* p = MakeMover<PeopleObjectGame>("Walker", s);
        p->Init();
        return p;
    }
    // Steps until `done` holds (at most `limit` steps); returns the number taken, or -1.
    template <class Pred>
    int StepUntil(Pred done, int limit = 500) {
        for (int i = 1; i <= limit; ++i) {
            Step();
            if (done()) return i;
        }
        return -1;
    }
    float X(const Component* c) const { return c->transform().position().x; }
};

}  // namespace

TEST_F(WalkingBackTest, TurnedBackAPedestrianWalksToThePointsBehindAndStopsAtTheFirst) {
    PeopleObjectGame* p = Walker();
    Step(37);
    ASSERT_EQ(p->CurrentWaypoint(), 1);
    ASSERT_NEAR(X(p), 2.96f, 1e-4f);

    p->ChangeMove();
    EXPECT_TRUE(p->IsReversMove());
    EXPECT_EQ(p->StartPosition(), p->transform().position());
    EXPECT_EQ(p->EndPosition(), kPath[1]);  // the start of the leg it was on
    EXPECT_EQ(p->CurrentTimePath(), 0.0f);
    EXPECT_EQ(p->CurrentWaypoint(), 1);

    // Back to point 1 (0.96 away): the arrival test of step 12 sees 2.08. The next
    // leg starts where the person was seen and heads for point 0.
    float before = X(p);
    float seen = before;
    int steps = StepUntil([&] {
        EXPECT_LT(X(p), before);  // walking backwards all the way
        seen = before;
        before = X(p);
        return p->CurrentWaypoint() == 0;
    });
    EXPECT_EQ(steps, 12);
    EXPECT_NEAR(seen, 2.08f, 1e-4f);
    EXPECT_EQ(p->StartPosition(), Vector3(seen, 0, 0));
    EXPECT_EQ(p->EndPosition(), kPath[0]);
    EXPECT_EQ(p->CurrentTimePath(), 0.0f);
    EXPECT_FALSE(p->EndPath());

    // 2.08 to 0: seen at 0.08 by the test of step 26, which ends the path.
    steps = StepUntil([&] { return p->EndPath(); });
    EXPECT_EQ(steps, 26);
    EXPECT_EQ(p->CurrentWaypoint(), 0);
    EXPECT_EQ(p->CurrentStateObject(), DynamicStateObjectEnum::Idle);
    EXPECT_FALSE(AnimatorOf(p)->GetBool("isMove"));
    EXPECT_NEAR(X(p), 0, 1e-4f);

    // Turning round at the end of the path does not take endPath back: the person stays.
    p->ChangeMove();
    EXPECT_FALSE(p->IsReversMove());
    EXPECT_TRUE(p->EndPath());
    EXPECT_EQ(p->EndPosition(), kPath[1]);
    Step(30);
    EXPECT_NEAR(X(p), 0, 1e-4f);
}

TEST_F(WalkingBackTest, TwoChangeMovesInARowGiveAFreshForwardLeg) {
    PeopleObjectGame* p = Walker();
    Step(37);
    ASSERT_NEAR(p->CurrentTimePath(), 0.24f, 1e-4f);
    const Vector3 here = p->transform().position();
    p->ChangeMove();
    p->ChangeMove();
    EXPECT_FALSE(p->IsReversMove());
    EXPECT_EQ(p->StartPosition(), here);
    EXPECT_EQ(p->EndPosition(), kPath[2]);  // pathMove[CurrentWaypoint + 1]
    EXPECT_EQ(p->CurrentTimePath(), 0.0f);
    Step();
    EXPECT_NEAR(X(p), here.x + 0.08f, 1e-4f);  // forwards, at its speed
    // On to point 2, where the forward rule takes over again.
    ASSERT_GT(StepUntil([&] { return p->CurrentWaypoint() == 2; }), 0);
    EXPECT_EQ(p->StartPosition(), kPath[2]);
    EXPECT_EQ(p->EndPosition(), kPath[3]);
}

// Turned back onto the first leg, then forwards again: the person heads for
// point 1 and carries on along the path from there.
TEST_F(WalkingBackTest, TurningForwardOnTheWayBackResumesThePath) {
    PeopleObjectGame* p = Walker();
    Step(37);
    p->ChangeMove();
    ASSERT_EQ(StepUntil([&] { return p->CurrentWaypoint() == 0; }), 12);
    Step(5);
    p->ChangeMove();
    EXPECT_FALSE(p->IsReversMove());
    EXPECT_EQ(p->EndPosition(), kPath[1]);
    ASSERT_GT(StepUntil([&] { return p->CurrentWaypoint() == 1; }), 0);
    EXPECT_EQ(p->StartPosition(), kPath[1]);
    EXPECT_EQ(p->EndPosition(), kPath[2]);
    EXPECT_GT(StepUntil([&] { return p->EndPath(); }), 0);
    EXPECT_NEAR(X(p), 6, 0.1f);
}

// Two fences across the path at x = 2 and x = 6. The near one is open until the
// person has passed it, then closed: the person shuttles between them, turned
// round on every entry into either.
TEST_F(WalkingBackTest, AClosedFenceTurnsAPedestrianBackOnEveryEntry) {
    auto fence = [](const char* name, float x, StaticStateObjectEnum state) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition({x, 0, 0});
        BoxCollider* c = go->AddComponent<BoxCollider>();
        c->isTrigger = true;
        c->size = {1, 2, 4};
        FenceObjectGame* f = go->AddComponent<FenceObjectGame>();
        f->NameObject = NameObjectGameEnum::Fence;
        f->defaultStateObject = state;
        f->Init();
        return f;
    };
    FenceObjectGame* near = fence("NearFence", 2, StaticStateObjectEnum::Open);
    fence("FarFence", 6, StaticStateObjectEnum::Close);
    PeopleObjectGame* p = Walker(true, {{0, 0, 0}, {10, 0, 0}});
    ASSERT_GT(StepUntil([&] { return X(p) > 3; }), 0);
    EXPECT_FALSE(p->IsReversMove());  // the open fence let the person through
    near->ChangeState(static_cast<int>(StaticStateObjectEnum::Close));

    struct Turn {
        bool back;
        float x;
    };
    std::vector<Turn> turns;
    bool back = p->IsReversMove();
    float lo = X(p), hi = X(p);
    for (int i = 0; i < 500; ++i) {  // ten seconds
        Step();
        lo = std::min(lo, X(p));
        hi = std::max(hi, X(p));
        if (p->IsReversMove() != back) {
            back = p->IsReversMove();
            turns.push_back({back, X(p)});
        }
    }
    // About 0.6 s from fence to fence: fifteen or so entries, each a turn.
    ASSERT_GE(turns.size(), 12u);
    for (size_t i = 0; i < turns.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(turns[i].back, i % 2 == 0);  // back at the far fence, forwards at the near one
        if (turns[i].back) {
            EXPECT_GT(turns[i].x, 5);
        } else {
            EXPECT_LT(turns[i].x, 3);
        }
    }
    EXPECT_GT(lo, 2);
    EXPECT_LT(hi, 6);
    EXPECT_FALSE(p->EndPath());
    EXPECT_EQ(p->CurrentWaypoint(), 0);
}
