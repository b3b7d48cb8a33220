// The shipped models and their animator controllers: the person walks with
// swinging arms and legs and is held by a ball for exactly its two seconds,
// light heads change colour, the obstacles show their state, the ball rolls
// and bursts, the brick tumbles, people are recoloured one by one, and cars
// carry their queueing zones.
#include <cmath>

#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/quenrith.h"
#include "game/objects/ball_object_game.h"
#include "game/objects/car_object_game.h"
#include "game/objects/people_object_game.h"
#include "game/objects/switchable_obstacles.h"
#include "game/objects/traffic_light_object_game.h"
#include "levels/shipped_content.h"
#include "platform/animation.h"
#include "platform/physics.h"

using namespace engine;
using namespace game;

namespace {

// Each test gets a fresh fixture object and so a fresh engine. The helpers report a bad prefab or
// part as a failure and then hand back null, so a test must check the pointer with ASSERT_TRUE
// before it relies on it.
class ShippedModels : public levels::ShippedContentTest {
protected:
    // ASSERT macros need a void function, so a failed load is recorded with EXPECT and null is
    // returned by hand.
    GameObject* Make(const std::string& prefab) {
        std::vector<ContentProblem> problems;
        auto p = Content::LoadPrefab(prefab, &problems);
        EXPECT_TRUE(p) << prefab;
        if (!p) return nullptr;
        GameObject* go = Content::Instantiate(*p, nullptr, &problems);
        // The message is evaluated only when the expectation fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(problems.empty()) << problems.front().ToString();
        return go;
    }
    static Transform* Part(GameObject* go, const std::string& path) {
        Transform* t = go->transform().Find(path);
        EXPECT_TRUE(t) << path;
        return t;
    }
    // Angles as -180..180.
    static float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }
    // Rounds to the nearest whole frame, because a float product can land a hair off: 0.3 s at 60
    // fps gives 18 frames, and 1/60 s gives exactly one.
    void Run(float seconds, double fps = 60) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds * fps)); i < n; ++i)
            engine.Frame(1.0 / fps);
    }
    // Reads the renderer's first material only, so a part checked this way must carry its lamp or
    // glow colour in slot 0.
    static Color LampColour(GameObject* go, const std::string& path) {
        auto* r = go->transform().Find(path)->gameObject().GetComponent<MeshRenderer>();
        return r->materials()[0]->color();
    }
    Engine engine;
};

}  // namespace

TEST_F(ShippedModels, ThePersonWalksWithArmsAndLegsSwingingInTurn) {
    GameObject* p = Make("prefabs/people.json");
    ASSERT_TRUE(p);
    Animator* a = p->GetComponent<Animator>();
    a->SetFloat("isRevers", 1);
    a->SetBool("isMove", true);
    // Lets 18 frames pass so the animator has left its starting state before the name is checked.
    Run(0.3f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("walk"));
    // Seeds outside any signed angle, so the first sample replaces both.
    float lowest = 999, highest = -999;
    // Samples one second frame by frame, since the mirror rule between the legs must hold at every
    // moment and not just at the ends of the swing.
    for (int i = 0; i < 60; ++i) {
        Run(1.0f / 60);
        float legL = Signed(Part(p, "Model/LegL")->localEulerAngles().x);
        float legR = Signed(Part(p, "Model/LegR")->localEulerAngles().x);
        float armL = Signed(Part(p, "Model/Body/ArmL")->localEulerAngles().x);
        lowest = std::min(lowest, legL);
        highest = std::max(highest, legL);
        // The legs mirror each other, which works only on signed angles: a raw 340 against 20
        // would look 360 apart, while -20 against 20 cancels out.
        EXPECT_NEAR(legL, -legR, 1.0f);
        // Near the middle of the swing both angles are close to zero and their signs mean little,
        // so the arm is compared only once the leg is past 10 degrees. Opposite signs give a
        // negative product, such as 20 * -15 = -300.
        if (std::fabs(legL) > 10) {
            EXPECT_LT(legL * armL, 0.0f) << "the left arm swings against the left leg";
        }
    }
    // Guards against a pose that is mirrored but hardly moves: a swing from -21 to 21 degrees
    // spans 42 and passes.
    EXPECT_GT(highest - lowest, 40.0f);
}

// Measures the hold from outside, by counting the frames in which the walker's z does not change,
// and repeats it at three frame rates because the hold must last the same time at each.
TEST_F(ShippedModels, ABallHoldsAWalkerForItsTwoSecondsWhileItsAnimationPlays) {
    for (double fps : {30.0, 60.0, 144.0}) {
        SCOPED_TRACE(fps);
        // Every rate runs in its own engine and builds its managers and controllers again, so
        // nothing carries over from the previous rate. From here on frames must be advanced
        // through this engine, not through Run, which drives the fixture's.
        Engine local;
        GameManager::Instance();
        local.Frame(0.02);
        local.System<PhysicsWorld>();
        GameObject* root = GameObject::Create("Quenrith");
        Quenrith* q = root->AddComponent<Quenrith>();
        GameObject* controllers = GameObject::Create("Controllers");
        q->gameModeController = Ref<ControllerGameMode>(controllers->AddComponent<ControllerGameMode>());
        q->timeController = Ref<ControllerTime>(controllers->AddComponent<ControllerTime>());
        q->timeController->Init(std::make_shared<TimeConfig>(), true);
        // Far longer than the run, which takes at most about 6.5 s, so the level timer does not
        // run out during the measurement.
        q->timeController->SetTimerLevel(60);

        GameObject* go = Make("prefabs/people.json");
        ASSERT_TRUE(go);
        auto* person = go->GetComponent<PeopleObjectGame>();
        // The path runs along z alone, so z is enough to tell walking from standing. It is set
        // before Init.
        person->pathMove = {{0, 0, 0}, {0, 0, 50}};
        person->Init();
        q->gameModeController->SetGameMode(GameModeEnum::VideoMode);
        // Same rounding as Run, but for the local engine and the rate under test.
        auto frames = [&](float s) {
            for (int i = 0, n = static_cast<int>(std::lround(s * fps)); i < n; ++i)
                local.Frame(1.0 / fps);
        };
        frames(1.0f);
        ASSERT_EQ(person->CurrentStateObject(), DynamicStateObjectEnum::Move);
        person->AffectState(TypeAffectEnum::Stop);
        // The stop gets one frame to take effect before the resting position is read; that frame
        // is not counted in the hold.
        local.Frame(1.0 / fps);
        const float stoppedAt = go->transform().position().z;
        float held = 0;
        bool stop = false, loop = false, finish = false;
        Animator* a = person->animator.get();
        // Ends at the first frame that moves the person, or after 5 s, so a walker that is never
        // released fails the upper bound instead of hanging the test.
        while (held < 5 && std::fabs(go->transform().position().z - stoppedAt) < 1e-4f) {
            local.Frame(1.0 / fps);
            held += static_cast<float>(1.0 / fps);
            AnimatorStateInfo s = a->GetCurrentAnimatorStateInfo(0);
            // The three states follow one another, so each flag remembers whether its state was
            // seen in any frame of the hold.
            stop = stop || s.IsName("stop");
            loop = loop || s.IsName("ball loop");
            finish = finish || s.IsName("ball finish");
        }
        EXPECT_TRUE(stop && loop && finish);
        // The window leaves room for frame steps at either end. At 30 fps two seconds are 60
        // frames: 59 (1.97 s) to 62 (2.07 s) pass, while 58 (1.93 s) and 63 (2.10 s) fail.
        EXPECT_GT(held, 1.95f);
        EXPECT_LT(held, 2.08f);
        frames(0.5f);
        EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("walk"));
    }
}

TEST_F(ShippedModels, LightHeadsTurnGreenThenAmberAndRed) {
    for (const char* prefab : {"prefabs/traffic_light.json", "prefabs/traffic_light_double.json"}) {
        SCOPED_TRACE(prefab);
        GameObject* light = Make(prefab);
        ASSERT_TRUE(light);
        auto* tl = light->GetComponent<TrafficLightObjectGame>();
        // Without at least one head the loops below would check nothing and pass.
        ASSERT_GE(tl->trafficLights.size(), 1u);
        const Color red = LoadMaterial("materials/light_red.json")->color();
        const Color amber = LoadMaterial("materials/light_amber.json")->color();
        const Color green = LoadMaterial("materials/light_green.json")->color();
        // Starts from a known red, so the later Open and Close are real changes of state.
        tl->ChangeState(static_cast<int>(StaticStateObjectEnum::Close));
        Run(0.2f);
        for (auto& head : tl->trafficLights) {
            GameObject* h = &head.animator->gameObject();
            EXPECT_EQ(LampColour(h, "Red"), red);
            EXPECT_NE(LampColour(h, "Green"), green);
        }
        tl->ChangeState(static_cast<int>(StaticStateObjectEnum::Open));
        Run(0.2f);
        for (auto& head : tl->trafficLights) {
            GameObject* h = &head.animator->gameObject();
            EXPECT_EQ(LampColour(h, "Green"), green);
            EXPECT_NE(LampColour(h, "Red"), red);
        }
        tl->ChangeState(static_cast<int>(StaticStateObjectEnum::Close));
        // Closing from green passes through amber: the lamp is checked 0.1 s after the change, and
        // red 0.7 s after it.
        Run(0.1f);
        for (auto& head : tl->trafficLights)
            EXPECT_EQ(LampColour(&head.animator->gameObject(), "Amber"), amber);
        Run(0.6f);
        for (auto& head : tl->trafficLights)
            EXPECT_EQ(LampColour(&head.animator->gameObject(), "Red"), red);
    }
}

// One table drives all obstacles: each row names a part, how to measure it and the values expected
// in both states.
TEST_F(ShippedModels, ObstaclesShowTheirStateThroughTheirParts) {
    struct Case {
        const char* prefab;
        const char* part;
        // The part's placement while closed and while open.
        std::function<float(Transform&)> measure;
        // In the unit of the row's measure, position for the hatch and dog, degrees for the rest;
        // the same 0.05 tolerance applies to both.
        float closed, open;
    };
    auto x = [](Transform& t) { return t.localPosition().x; };
    auto y = [](Transform& t) { return t.localPosition().y; };
    // Signed, so that a gate turned by -95 degrees does not read as 265.
    auto yaw = [](Transform& t) { return Signed(t.localEulerAngles().y); };
    // How far the part has turned from its rest, whatever the axis (a lid past upright reads oddly in
    // angles).
    auto turned = [](Transform& t) { return Quaternion::Angle(Quaternion::identity(), t.localRotation()); };
    const Case cases[] = {
        {"prefabs/hatch.json", "Lid", x, 0.0f, 1.05f},
        {"prefabs/dog.json", "Model/Body", y, 0.23f, 0.51f},
        {"prefabs/fence.json", "Gate", yaw, 0.0f, -95.0f},
        {"prefabs/electric_shield.json", "Door", yaw, 0.0f, -110.0f},
        {"prefabs/urn.json", "Lid", turned, 0.0f, 110.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefab);
        GameObject* go = Make(c.prefab);
        ASSERT_TRUE(go);
        auto* obstacle = go->GetComponent<StaticObjectGame>();
        Transform* part = Part(go, c.part);
        ASSERT_TRUE(obstacle && part);
        obstacle->ChangeState(static_cast<int>(StaticStateObjectEnum::Close));
        Run(1.0f);
        EXPECT_NEAR(c.measure(*part), c.closed, 0.05f);
        obstacle->ChangeState(static_cast<int>(StaticStateObjectEnum::Open));
        Run(1.0f);
        EXPECT_NEAR(c.measure(*part), c.open, 0.05f);
    }
    // The open shield glows.
    GameObject* shield = Make("prefabs/electric_shield.json");
    shield->GetComponent<StaticObjectGame>()->ChangeState(static_cast<int>(StaticStateObjectEnum::Open));
    Run(1.0f);
    // The green channel stands for the glow. The gap between 0.7 lit and 0.3 dark keeps the test
    // free of the exact colours.
    EXPECT_GT(LampColour(shield, "Glow").g, 0.7f);
    shield->GetComponent<StaticObjectGame>()->ChangeState(static_cast<int>(StaticStateObjectEnum::Close));
    Run(1.0f);
    EXPECT_LT(LampColour(shield, "Glow").g, 0.3f);
}

TEST_F(ShippedModels, TheBallRollsWhileMovingAndFlattensWhenRunOver) {
    GameObject* ball = Make("prefabs/ball.json");
    ASSERT_TRUE(ball);
    Animator* a = ball->GetComponent<Animator>();
    Transform* mesh = Part(ball, "Mesh");
    a->SetBool("isMove", true);
    Run(0.2f);
    float before = mesh->localEulerAngles().x;
    Run(0.2f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("roll"));
    EXPECT_GT(std::fabs(Signed(mesh->localEulerAngles().x - before)), 20.0f);
    a->SetBool("isDestroy", true);
    Run(0.3f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("destroyed"));
    EXPECT_LT(mesh->localScale().y, 0.2f);
    // Clearing both flags must also undo the flattening, so the mesh returns to its 0.7 height and
    // a burst ball can be used again.
    a->SetBool("isDestroy", false);
    a->SetBool("isMove", false);
    Run(0.1f);
    EXPECT_NEAR(mesh->localScale().y, 0.7f, 1e-3f);
}

TEST_F(ShippedModels, TheBrickTumblesAsItFallsAndRestsWhenItLands) {
    GameObject* brick = Make("prefabs/brick.json");
    ASSERT_TRUE(brick);
    Animator* a = brick->GetComponent<Animator>();
    Transform* mesh = Part(brick, "Mesh");
    a->SetBool("isMove", true);
    Run(0.3f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("fall"));
    EXPECT_GT(std::fabs(Signed(mesh->localEulerAngles().y)), 20.0f);
    a->SetBool("isMove", false);
    Run(0.5f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("rest"));
    // Landing must bring the mesh back to its upright yaw, not freeze it wherever the tumble
    // stopped.
    EXPECT_NEAR(Signed(mesh->localEulerAngles().y), 0.0f, 0.5f);
    a->SetBool("isDeath", true);
    Run(0.1f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("hit"));
}

TEST_F(ShippedModels, PeopleAreRecolouredOneByOne) {
    GameObject* a = Make("prefabs/people.json");
    GameObject* b = Make("prefabs/people.json");
    ASSERT_TRUE(a && b);
    auto shirt = LoadMaterial("materials/shirt.json");
    // A copy of the colour taken before either Init, to show later that the shared material was
    // left alone.
    const Color asset = shirt->color();
    const Color red{0.8f, 0.1f, 0.1f, 1}, green{0.1f, 0.7f, 0.2f, 1};
    auto* pa = a->GetComponent<PeopleObjectGame>();
    auto* pb = b->GetComponent<PeopleObjectGame>();
    pa->colorPeoples = {{shirt, red}};
    pb->colorPeoples = {{shirt, green}};
    pa->Init();
    // Both people are set up before either is checked: if Init wrote into the shared material, the
    // second would turn the first one green as well.
    pb->Init();
    // Slot 1 of the model's materials is the shirt and slot 0 the skin, so a change of slot order
    // in the model breaks this test.
    auto shirtOf = [](PeopleObjectGame* p) { return p->modelRenderer->materials()[1]->color(); };
    EXPECT_EQ(shirtOf(pa), red);
    EXPECT_EQ(shirtOf(pb), green);
    EXPECT_EQ(shirt->color(), asset);
    // The other parts keep their own colours.
    EXPECT_EQ(pa->modelRenderer->materials()[0]->color(), LoadMaterial("materials/skin.json")->color());
}

TEST_F(ShippedModels, CarsCarryATriggerBodyAKinematicBodyAndQueueingZonesAtBothEnds) {
    for (const char* prefab : {"prefabs/car.json", "prefabs/car_blue.json", "prefabs/car_green.json",
                               "prefabs/car_taxi.json", "prefabs/car_van.json"}) {
        SCOPED_TRACE(prefab);
        GameObject* go = Make(prefab);
        ASSERT_TRUE(go);
        auto* car = go->GetComponent<CarObjectGame>();
        ASSERT_TRUE(car);
        EXPECT_TRUE(car->rigidbody && car->rigidbody->isKinematic);
        Collider* body = go->GetComponent<Collider>();
        ASSERT_TRUE(body);
        EXPECT_TRUE(body->isTrigger);
        // The order matters: bumps[0] is the front zone and bumps[1] the back one. The size is
        // asserted first because both are indexed next.
        ASSERT_EQ(car->bumps.size(), 2u);
        const BumpCar* front = car->bumps[0].get();
        const BumpCar* back = car->bumps[1].get();
        ASSERT_TRUE(front && back);
        EXPECT_EQ(front->TypeBump(), TypeBumpCar::Front);
        EXPECT_EQ(back->TypeBump(), TypeBumpCar::Back);
        const Collider* f = front->gameObject().GetComponent<Collider>();
        const Collider* r = back->gameObject().GetComponent<Collider>();
        ASSERT_TRUE(f && r && f->isTrigger && r->isTrigger);
        // In front of and behind the body, each longer than half a metre so a queue keeps its distance.
        EXPECT_GT(f->bounds().min().z, body->bounds().max().z - 1e-3f);
        // The car faces +z, so its back zone must end where the body begins; the millimetre of
        // slack lets the two touch.
        EXPECT_LT(r->bounds().max().z, body->bounds().min().z + 1e-3f);
        // Extents are half sizes, so an extent of 0.325 makes a zone 0.65 long.
        EXPECT_GE(f->bounds().extents.z * 2, 0.65f);
        EXPECT_GE(r->bounds().extents.z * 2, 0.65f);
    }
}
