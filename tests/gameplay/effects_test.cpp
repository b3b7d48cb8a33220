/*
 * Calls the trigger handlers of obstacles, balls, bricks and vehicles by hand and checks which
 * effects reach the thing they touch. It also covers how cars hold or drop an effect, how bump
 * zones and traffic lights pause and release cars, and when the death panel calls back. A
 * recording Target plays the victim, and MakeTarget leaves that victim's collider in a shared
 * member for the test to pass to OnTriggerEnter. Sources get their fields first, then Init, and
 * only then a trigger. The timed tests step the engine by fixed frames, so their delays are counts
 * of frames.
 */
#include <functional>
#include <string>
#include <vector>

#include "game/objects/ball_object_game.h"
#include "game/objects/brick_object_game.h"
#include "game/objects/car_object_game.h"
#include "game/objects/death_panel_object_game.h"
#include "game/objects/switchable_obstacles.h"
#include "game/objects/traffic_light_object_game.h"
#include "game/objects/trash_can_object_game.h"
#include "tests/gameplay/gameplay_fixture.h"

using namespace engine;
using namespace game;
using gameplay_test::GameplayTest;

namespace {

// Something that can be acted on: it notes every effect it receives.
class Target : public BasicObjectGame, public IAffectStateObject {
    // Both interfaces are needed: the base supplies the NameObject that tells sources what kind of
    // thing they met, and IAffectStateObject lets them read and change its effect.
    ENGINE_COMPONENT(Target, BasicObjectGame)
public:
    TypeAffectEnum CurrentEffect() const override { return effect; }
    // Sets the effect without noting it, so the received list holds only what came through
    // AffectState.
    void SetCurrentEffect(TypeAffectEnum e) override { effect = e; }
    void AffectState(TypeAffectEnum e) override {
        received.push_back(e);
        effect = e;
    }
    NameObjectGameEnum GetName() const override { return NameObject; }
    std::vector<TypeAffectEnum> received;
    TypeAffectEnum effect = TypeAffectEnum::None;
};
ENGINE_REGISTER(Target) {}

class EffectsTest : public GameplayTest {
protected:
    // Each call overwrites the collider member. A test with several targets must copy the pointer
    // before making the next one.
    Target* MakeTarget(NameObjectGameEnum name, const char* objectName = "Target") {
        GameObject* go = GameObject::Create(objectName);
        collider = go->AddComponent<BoxCollider>();
        Target* t = go->AddComponent<Target>();
        t->NameObject = name;
        return t;
    }
    // Init is left to the caller, so that a test can still change speeds or bumps before it runs.
    // The two speeds differ (5 and 2) so a check can tell which one is in use.
    template <class T>
    T* MakeMover(const char* name) {
        GameObject* go = GameObject::Create(name);
        T* m = go->AddComponent<T>();
        m->pathMove = {{0, 0, 0}, {10, 0, 0}};
        m->basicSpeed = 5;
        m->secondSpeed = 2;
        return m;
    }
    BoxCollider* collider = nullptr;
};

}  // namespace

// Every row of the matrix: the source's trigger meets a target of a kind.
TEST_F(EffectsTest, EachEffectOfTheMatrixReachesItsTarget) {
    using N = NameObjectGameEnum;
    using E = TypeAffectEnum;
    struct Row {
        const char* name;
        // A factory instead of a ready object: the source is built only when its row runs, not
        // while the table is filled.
        std::function<Component*()> makeSource;  // returns the component whose trigger fires
        N target;
        TypeAffectEnum targetEffectBefore;
        std::vector<E> expected;
    };
    // The dummy pointer is null and never followed; it only carries the obstacle's type into the
    // generic lambda. The state is set after Init, so it is the last word on whether the obstacle
    // is open.
    auto obstacle = [](auto* dummy, StaticStateObjectEnum state) {
        using T = std::remove_pointer_t<decltype(dummy)>;
        return [state]() -> Component* {
            T* o = GameObject::Create("Obstacle")->AddComponent<T>();
            o->Init();
            o->ChangeState(static_cast<int>(state));
            return o;
        };
    };
    // The factor is applied before Init: 5 * 0 = 0 makes the parked car, 5 * 1 = 5 the moving one.
    // The inner lambda copies the factor, because the outer call has returned by the time it runs.
    auto car = [this](float speedFactor) {
        return [this, speedFactor]() -> Component* {
            CarObjectGame* c = MakeMover<CarObjectGame>("Car");
            c->basicSpeed *= speedFactor;
            c->Init();
            return c;
        };
    };
    auto trash = [this]() -> Component* {
        TrashCanObjectGame* t = MakeMover<TrashCanObjectGame>("Trash");
        t->Init();
        return t;
    };
    auto ball = [this](bool destroyed) {
        return [this, destroyed]() -> Component* {
            BallObjectGame* b = MakeMover<BallObjectGame>("Ball");
            b->Init();
            // Marks the ball as already crushed without a real collision, after Init so that Init
            // cannot undo it.
            if (destroyed) b->SetCurrentEffect(E::Destroy);
            return b;
        };
    };
    auto brick = [this]() -> Component* {
        BrickObjectGame* b = MakeMover<BrickObjectGame>("Brick");
        b->Init();
        return b;
    };
    const auto Open = StaticStateObjectEnum::Open;
    const auto Close = StaticStateObjectEnum::Close;
    // An empty expected list means that the source must leave the target alone. The crushed ball
    // row is the one that starts its target with an effect, which the car has to notice.
    Row rows[] = {
        {"ball stops a pedestrian", ball(false), N::People, E::None, {E::Stop}},
        {"destroyed ball does nothing", ball(true), N::People, E::None, {}},
        {"ball ignores a car", ball(false), N::Car, E::None, {}},
        {"brick kills a pedestrian", brick, N::People, E::None, {E::Destroy}},
        {"brick ignores a car", brick, N::Car, E::None, {}},
        {"moving car kills a pedestrian", car(1), N::People, E::None, {E::Destroy}},
        {"parked car spares a pedestrian", car(0), N::People, E::None, {}},
        {"car crushes a ball", car(1), N::Ball, E::None, {E::Destroy}},
        {"car passes a crushed ball", car(1), N::Ball, E::Destroy, {}},
        {"trash can kills a pedestrian", trash, N::People, E::None, {E::Destroy}},
        {"trash can crushes a ball", trash, N::Ball, E::None, {E::Destroy}},
        {"trash can wrecks a car", trash, N::Car, E::None, {E::Destroy}},
        {"open hatch drops a pedestrian",
         obstacle((HatchObjectGame*)nullptr, Open),
         N::People,
         E::None,
         {E::Fall}},
        {"open hatch drops a ball", obstacle((HatchObjectGame*)nullptr, Open), N::Ball, E::None, {E::Fall}},
        {"open hatch stops a car", obstacle((HatchObjectGame*)nullptr, Open), N::Car, E::None, {E::Stop}},
        {"closed hatch does nothing", obstacle((HatchObjectGame*)nullptr, Close), N::People, E::None, {}},
        {"open dog speeds a pedestrian up",
         obstacle((DogObjectGame*)nullptr, Open),
         N::People,
         E::None,
         {E::SpeedUp}},
        {"closed dog sleeps", obstacle((DogObjectGame*)nullptr, Close), N::People, E::None, {}},
        {"closed fence turns a pedestrian back",
         obstacle((FenceObjectGame*)nullptr, Close),
         N::People,
         E::None,
         {E::ChangeMove}},
        {"open fence lets through", obstacle((FenceObjectGame*)nullptr, Open), N::People, E::None, {}},
        {"open shield kills a pedestrian",
         obstacle((ElectricShieldObjectGame*)nullptr, Open),
         N::People,
         E::None,
         {E::Destroy}},
        {"closed shield is harmless",
         obstacle((ElectricShieldObjectGame*)nullptr, Close),
         N::People,
         E::None,
         {}},
        {"open urn slows a pedestrian",
         obstacle((UrnObjectGame*)nullptr, Open),
         N::People,
         E::None,
         {E::SlowDown}},
        {"closed urn does nothing", obstacle((UrnObjectGame*)nullptr, Close), N::People, E::None, {}},
        {"urn ignores a car", obstacle((UrnObjectGame*)nullptr, Open), N::Car, E::None, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Component* source = r.makeSource();
        Target* t = MakeTarget(r.target);
        // Written straight to the field, so the starting effect does not show up in the received
        // list.
        t->effect = r.targetEffectBefore;
        source->OnTriggerEnter(*collider);
        // Comparing the whole list also catches an effect sent twice, which a look at the current
        // effect would miss.
        EXPECT_EQ(t->received, r.expected);
    }
}

TEST_F(EffectsTest, CarReactionsToWhatItHits) {
    CarObjectGame* c = MakeMover<CarObjectGame>("Car");
    c->Init();
    Target* man = MakeTarget(NameObjectGameEnum::People);
    Collider* manCollider = collider;
    c->OnTriggerEnter(*manCollider);
    EXPECT_EQ(c->CurrentSpeed(), 0.0f);  // it stopped on the pedestrian
    c->OnTriggerEnter(*manCollider);
    // The second contact comes with the car at speed 0, so the count stays at 1.
    EXPECT_EQ(man->received.size(), 1u);  // a stopped car kills no more

    CarObjectGame* d = MakeMover<CarObjectGame>("Car2");
    d->Init();
    MakeTarget(NameObjectGameEnum::Ball);
    d->OnTriggerEnter(*collider);
    // 2 is the secondSpeed set by MakeMover, not a fraction of the basic speed of 5.
    EXPECT_EQ(d->CurrentSpeed(), 2.0f);  // slowed by the ball
    EXPECT_EQ(d->CurrentTimePath(), 0.0f);

    // The level is put into play before the crash, since the last check reads the game state that
    // the crash leaves behind.
    Play();
    CarObjectGame* e = MakeMover<CarObjectGame>("Car3");
    e->Init();
    MakeTarget(NameObjectGameEnum::Car);
    e->OnTriggerEnter(*collider);
    EXPECT_EQ(e->CurrentStateObject(), DynamicStateObjectEnum::Death);
    EXPECT_EQ(State(), StateGameEnum::Pause);  // the level ended
}

TEST_F(EffectsTest, CarEffectsHoldAndRelease) {
    CarObjectGame* c = MakeMover<CarObjectGame>("Car");
    c->Init();
    using E = TypeAffectEnum;
    // The rows run on one car, each from the effect the last one left. Resume clears a Pause, but
    // once Stop is set, Resume, Pause and Fall all leave it in place. Inside this test the name
    // hides the fixture's Step().
    struct Step {
        E sent;
        E after;
    } steps[] = {{E::Pause, E::Pause}, {E::Resume, E::None}, {E::Stop, E::Stop},
                 {E::Resume, E::Stop}, {E::Pause, E::Stop},  {E::Fall, E::Stop}};
    for (const Step& s : steps) {
        c->AffectState(s.sent);
        EXPECT_EQ(c->CurrentEffect(), s.after) << ToString(s.sent);
    }
}

TEST_F(EffectsTest, QueueingCarsStopAtTheBackZoneAndGoWhenItLeaves) {
    CarObjectGame* behind = MakeMover<CarObjectGame>("Behind");
    GameObject* front = GameObject::Create("Front", &behind->transform());
    BumpCar* frontZone = front->AddComponent<BumpCar>();
    frontZone->typeBump = TypeBumpCar::Front;
    // The zone has to be listed before Init, which is expected to link it back to its car. That
    // link is how a trigger on the zone comes to change the car's effect.
    behind->bumps = {Ref<BumpCar>(frontZone)};
    behind->Init();
    EXPECT_EQ(frontZone->ObjectGame(), behind);

    GameObject* other = GameObject::Create("OtherBack");
    Collider* otherBack = other->AddComponent<BoxCollider>();
    // This zone and the front one below are listed by no car, so the two differ to the zone under
    // test only in typeBump.
    other->AddComponent<BumpCar>()->typeBump = TypeBumpCar::Back;
    GameObject* otherFrontGo = GameObject::Create("OtherFront");
    Collider* otherFront = otherFrontGo->AddComponent<BoxCollider>();
    otherFrontGo->AddComponent<BumpCar>()->typeBump = TypeBumpCar::Front;

    frontZone->OnTriggerEnter(*otherFront);  // front meets front: nothing
    EXPECT_EQ(behind->CurrentEffect(), TypeAffectEnum::None);
    frontZone->OnTriggerEnter(*otherBack);
    EXPECT_EQ(behind->CurrentEffect(), TypeAffectEnum::Pause);
    frontZone->OnTriggerExit(*otherBack);
    EXPECT_EQ(behind->CurrentEffect(), TypeAffectEnum::None);
    // With Stop set first, neither the Pause on entry nor the release on exit may change it.
    behind->AffectState(TypeAffectEnum::Stop);
    frontZone->OnTriggerEnter(*otherBack);
    frontZone->OnTriggerExit(*otherBack);
    EXPECT_EQ(behind->CurrentEffect(), TypeAffectEnum::Stop);  // held for good
}

TEST_F(EffectsTest, TrafficLightZonesListCarsInEntryOrderAndTwiceForTwoZones) {
    GameObject* go = GameObject::Create("Light");
    TrafficLightObjectGame* light = go->AddComponent<TrafficLightObjectGame>();
    light->defaultStateObject = StaticStateObjectEnum::Close;
    light->timerChangeState = 5;
    ZoneLightCross* z1 = GameObject::Create("Zone1", &go->transform())->AddComponent<ZoneLightCross>();
    ZoneLightCross* z2 = GameObject::Create("Zone2", &go->transform())->AddComponent<ZoneLightCross>();
    light->zoneLightCrosses = {Ref<ZoneLightCross>(z1), Ref<ZoneLightCross>(z2)};
    light->Init();
    Target* a = MakeTarget(NameObjectGameEnum::Car, "A");
    // Copied at once, because the next MakeTarget replaces the member.
    Collider* ca = collider;
    Target* b = MakeTarget(NameObjectGameEnum::Car, "B");
    Collider* cb = collider;
    Target* man = MakeTarget(NameObjectGameEnum::People, "Man");
    Collider* cm = collider;

    z1->OnTriggerEnter(*ca);
    z1->OnTriggerEnter(*cb);
    z2->OnTriggerEnter(*ca);
    z1->OnTriggerEnter(*cm);  // pedestrians are not the light's business
    // Entries are kept per zone, not per car: A entered both zones, so it stands in the list
    // twice, on either side of B.
    EXPECT_EQ(light->EnterObjects(), (std::vector<IAffectStateObject*>{a, b, a}));
    EXPECT_EQ(a->received, (std::vector<TypeAffectEnum>{TypeAffectEnum::Pause, TypeAffectEnum::Pause}));
    EXPECT_TRUE(man->received.empty());

    std::vector<std::string> order;
    light->ChangeState(static_cast<int>(StaticStateObjectEnum::Open));
    EXPECT_EQ(a->received.back(), TypeAffectEnum::Resume);
    EXPECT_EQ(b->received.back(), TypeAffectEnum::Resume);
    // Two Pauses, one for each entry, then two Resumes make four.
    EXPECT_EQ(a->received.size(), 4u);  // listed twice, told twice

    z1->OnTriggerExit(*ca);
    // Leaving takes out one entry, the earliest: {a, b, a} becomes {b, a}. The second exit removes
    // the other and leaves {b}.
    EXPECT_EQ(light->EnterObjects(), (std::vector<IAffectStateObject*>{b, a}));
    z2->OnTriggerExit(*ca);
    EXPECT_EQ(light->EnterObjects(), (std::vector<IAffectStateObject*>{b}));
}

TEST_F(EffectsTest, TrafficLightSwitchesOnItsPeriodOnlyInForwardPlay) {
    InitTime();
    TrafficLightObjectGame* light = GameObject::Create("Light")->AddComponent<TrafficLightObjectGame>();
    light->defaultStateObject = StaticStateObjectEnum::Close;
    light->timerChangeState = 1;
    light->Init();
    // 100 steps of 0.02 s are 2 s, twice the light's period, so a timer that ran outside play
    // would have shown.
    Step(100);
    EXPECT_EQ(light->CurrentStateObject(), StaticStateObjectEnum::Close);  // not playing
    Play();
    // 52 steps are 1.04 s, just past the period of 1 s. After the next 52, at 2.08 s, the second
    // switch is due as well, but not a third.
    Step(52);
    EXPECT_EQ(light->CurrentStateObject(), StaticStateObjectEnum::Open);
    Step(52);
    EXPECT_EQ(light->CurrentStateObject(), StaticStateObjectEnum::Close);
    Pause();
    light->ChangeState(static_cast<int>(StaticStateObjectEnum::Open));  // the popup restarts the period
    EXPECT_EQ(light->CurrentTimer(), 0.0f);
}

TEST_F(EffectsTest, DeathPanelCallsBackOneAndAHalfSecondsAfterTheFailure) {
    DeathPanelObjectGame* panel = GameObject::Create("Panel")->AddComponent<DeathPanelObjectGame>();
    panel->gameObject().SetActive(false);
    int calls = 0;
    double at = -1;
    double elapsed = 0;
    panel->InitDeath({3, 0, 4}, [&] {
        // Elapsed time is added after each frame returns, so the value noted here trails by one
        // frame. The tolerance of two frames below allows for that.
        ++calls;
        at = elapsed;
    });
    EXPECT_TRUE(panel->gameObject().activeSelf());
    EXPECT_EQ(panel->transform().position(), Vector3(3, 100, 4));
    // 200 frames last about 3.3 s, long enough after the call at 1.5 s for a repeated one to be
    // counted.
    for (int i = 0; i < 200; ++i) {
        engine.Frame(1.0 / 60);
        elapsed += 1.0 / 60;
    }
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(at, 1.5, 2.0 / 60);
    EXPECT_EQ(panel->transform().position(), Vector3(3, 0, 4));

    // Sent away within the second after landing: no message follows.
    calls = 0;
    panel->InitDeath({0, 0, 0}, [&] { ++calls; });
    // 30 steps are 0.6 s: after the landing, but well before the callback due at 1.5 s.
    Step(30);  // landed after 0.5 s
    panel->Deactivate();
    // Another 3 s carries the clock well past the moment when the cancelled callback would have
    // come.
    Step(150);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(panel->gameObject().activeSelf());
}
