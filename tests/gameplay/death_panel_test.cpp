// The death panel's other paths: landing on a car's roof, a pedestrian that
// does not stop the fall, cars met after landing or while leaving, and a
// second drop during the fall.
#include <vector>

#include "game/objects/death_panel_object_game.h"
#include "platform/tween.h"
#include "tests/gameplay/gameplay_fixture.h"
#include "tests/gameplay/movers.h"

using namespace engine;
using namespace game;
using gameplay_test::GameplayTest;
using gameplay_test::MakeMover;
using gameplay_test::MoverSetup;

namespace {

class DeathPanelTest : public GameplayTest {
protected:
    DeathPanelTest() {
        GameObject* go = GameObject::Create("Panel");
        BoxCollider* c = go->AddComponent<BoxCollider>();
        c->isTrigger = true;
        c->size = {2, 0.2f, 2};
        panel = go->AddComponent<DeathPanelObjectGame>();
        landingDust = go->AddComponent<ParticleSystem>();
        panel->effectParticle = Ref<ParticleSystem>(landingDust);
        go->SetActive(false);
    }
    // Frames of 0.02 s until the callback ran (at most `limit`); the seconds taken.
    double RunUntilCalled(int limit = 150) {
        for (int i = 1; i <= limit; ++i) {
            Step();
            if (!calls.empty()) return i * 0.02;
        }
        return -1;
    }
    std::function<void()> Note(int id) {
        return [this, id] { calls.push_back(id); };
    }
    float Y() const { return panel->transform().position().y; }
    DeathPanelObjectGame* panel = nullptr;
    ParticleSystem* landingDust = nullptr;
    std::vector<int> calls;
};

}  // namespace

// A tall vehicle (its box reaches 5 up): the fall meets it well before its end,
// the panel lands there at once and calls back one second later.
TEST_F(DeathPanelTest, ItLandsOnACarsRoofInsteadOfFallingThroughIt) {
    MoverSetup s;
    s.collider = true;
    s.path = {{0, 0, 0}, {0, 0, 1}};
    CarObjectGame* car = MakeMover<CarObjectGame>("Car", s);
    car->gameObject().GetComponent<BoxCollider>()->size = {2, 10, 4};
    car->Init();
    panel->InitDeath(car->transform().position(), Note(1));
    int frames = 0;
    while (Tween::IsTweening(&panel->transform()) && frames < 30) {
        Step();
        ++frames;
    }
    EXPECT_LT(frames, 25);  // the fall lasts 25 frames
    // Stopped on the roof (within one frame's fall of it), not at the car's position.
    EXPECT_GT(Y(), 1);
    EXPECT_LT(Y(), 5.1f);
    EXPECT_TRUE(landingDust->isPlaying());
    const float roof = Y();
    double at = RunUntilCalled() + frames * 0.02;
    EXPECT_NEAR(at, frames * 0.02 + 1.0, 0.03);
    EXPECT_LT(at, 1.5);
    EXPECT_EQ(Y(), roof);
    Step(100);
    EXPECT_EQ(calls, std::vector<int>{1});

    // After landing a car entering the volume changes nothing.
    panel->OnTriggerEnter(*car->gameObject().GetComponent<Collider>());
    Step(100);
    EXPECT_EQ(calls, std::vector<int>{1});
}

TEST_F(DeathPanelTest, APedestrianDoesNotStopTheFall) {
    MoverSetup s;
    s.collider = true;
    PeopleObjectGame* walker = MakeMover<PeopleObjectGame>("Walker", s);
    walker->Init();
    panel->InitDeath({0, 0, 0}, Note(1));
    double at = RunUntilCalled();
    EXPECT_NEAR(at, 1.5, 0.03);
    EXPECT_EQ(panel->transform().position(), Vector3(0, 0, 0));
}

TEST_F(DeathPanelTest, ACarMetWhileThePanelLeavesHasNoEffect) {
    MoverSetup s;
    s.collider = true;
    CarObjectGame* car = MakeMover<CarObjectGame>("Car", s);
    car->Init();
    panel->InitDeath({30, 0, 0}, Note(1));
    Step(30);  // landed far from the car
    panel->Deactivate();
    EXPECT_TRUE(panel->IsRevers());
    Step(5);
    panel->OnTriggerEnter(*car->gameObject().GetComponent<Collider>());
    EXPECT_TRUE(Tween::IsTweening(&panel->transform()));  // still on its way up
    Step(120);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(panel->gameObject().activeSelf());
    EXPECT_NEAR(Y(), 100, 1e-3f);
}

TEST_F(DeathPanelTest, ASecondDropDuringTheFallRestartsItAndCallsBackOnce) {
    panel->InitDeath({0, 0, 0}, Note(1));
    Step(10);
    ASSERT_LT(Y(), 100);
    panel->InitDeath({5, 0, 5}, Note(2));
    EXPECT_EQ(panel->transform().position(), Vector3(5, 100, 5));
    double at = RunUntilCalled();
    EXPECT_NEAR(at, 1.5, 0.03);  // the full fall again, then the second
    Step(100);
    EXPECT_EQ(calls, std::vector<int>{2});  // the first drop's callback was replaced
    EXPECT_EQ(panel->transform().position(), Vector3(5, 0, 5));
}
