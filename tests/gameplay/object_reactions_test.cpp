// How the objects that are acted on react: a pedestrian to every effect (its
// animator included), a ball and a trash can to theirs, who fails the level
// and naming whom, and a brick that falls again after a rewind.
#include <functional>
#include <string>
#include <vector>

#include "game/objects/switchable_obstacles.h"
#include "platform/content.h"
#include "platform/log.h"
#include "tests/gameplay/gameplay_fixture.h"
#include "tests/gameplay/movers.h"

using namespace engine;
using namespace game;
using gameplay_test::AnimatorOf;
using gameplay_test::GameplayTest;
using gameplay_test::MakeMover;
using gameplay_test::MoverSetup;

namespace {

// Fixture for the tests that build their own objects in code. The time set here is so long that
// the level clock cannot end the game while a test steps it, so a change of State() has to come
// from an effect or a hit.
class ReactionsTest : public GameplayTest {
protected:
    ReactionsTest() { InitTime(5, 1, 1e5f); }
    // A person walking (0, 0, 0) to (10, 0, 0) at speed 2, slowed to 1, sped up to 4.
    PeopleObjectGame* Walker(const char* name = "Walker") {
        MoverSetup s;
        s.basicSpeed = 2;
        s.secondSpeed = 1;
        s.defaultState = "Idle";
        s.collider = true;
        PeopleObjectGame* p = MakeMover<PeopleObjectGame>(name, s);
        // upSpeed is not read before SpeedUp arrives, so it may be set on either side of Init; the
        // path leg test sets it after.
        p->upSpeed = 4;
        p->Init();
        return p;
    }
    float X(const Component* c) const { return c->transform().position().x; }
};

}  // namespace

// Steps a new walker for 1 s per row, applies one effect, and checks in two stages: what
// AffectState changes at once (speed, walk factor, effect, game state, isDeath) and what shows
// after one more step (state, movement, triggers).
TEST_F(ReactionsTest, APedestrianReactsToEveryEffect) {
    using E = TypeAffectEnum;
    using S = DynamicStateObjectEnum;
    struct Row {
        E effect;
        float speed;       // afterwards
        // The animator float follows the speed as speed / 3.35: about 0.597 at speed 2, 0.299 at 1
        // and 1.194 at 4. An effect that leaves the speed alone must leave this alone too.
        float walkFactor;  // "isRevers"
        // Stop is the one effect in the table still in force when the call returns; the next step
        // uses it up. The others are dealt with inside AffectState and leave None.
        E effectAfter;     // right after the call
        S stateNextStep;
        bool walksOn;  // moves on the next step
        // The one trigger expected to be set after the step; nullptr means that none of "stop",
        // "death" and "fall" may be set.
        const char* trigger;
        bool dead;
    } rows[] = {
        {E::None, 2, 2 / 3.35f, E::None, S::Move, true, nullptr, false},
        {E::SlowDown, 1, 1 / 3.35f, E::None, S::Move, true, nullptr, false},
        {E::Stop, 2, 2 / 3.35f, E::Stop, S::Idle, false, "stop", false},
        {E::Distract, 2, 2 / 3.35f, E::None, S::Move, true, nullptr, false},
        {E::Destroy, 2, 2 / 3.35f, E::None, S::Death, false, "death", true},
        {E::Resume, 2, 2 / 3.35f, E::None, S::Move, true, nullptr, false},
        {E::Fall, 2, 2 / 3.35f, E::None, S::Death, false, "fall", true},
        {E::Pause, 2, 2 / 3.35f, E::None, S::Move, true, nullptr, false},
        {E::SpeedUp, 4, 4 / 3.35f, E::None, S::Move, true, nullptr, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(ToString(r.effect));
        PeopleObjectGame* p = Walker();
        Animator* a = AnimatorOf(p);
        EXPECT_NEAR(a->GetFloat("isRevers"), 2 / 3.35f, 1e-5f);  // from Init on
        Play();
        Step(50);
        ASSERT_EQ(p->CurrentStateObject(), S::Move);
        ASSERT_TRUE(a->GetBool("isMove"));
        float x = X(p);
        p->AffectState(r.effect);
        EXPECT_FLOAT_EQ(p->CurrentSpeed(), r.speed);
        EXPECT_NEAR(a->GetFloat("isRevers"), r.walkFactor, 1e-5f);
        EXPECT_EQ(p->CurrentEffect(), r.effectAfter);
        EXPECT_EQ(State(), r.dead ? StateGameEnum::Pause : StateGameEnum::Game);  // a death ends the level
        EXPECT_EQ(a->GetBool("isDeath"), r.dead);
        // A death has paused the game, and nothing moves while it is paused. Playing on makes the
        // next step show that the dead walker stays put because of its own state.
        Play();
        Step();
        EXPECT_EQ(p->CurrentStateObject(), r.stateNextStep);
        EXPECT_EQ(X(p) > x, r.walksOn);
        // All three triggers are read in every row, so an effect that fires the wrong one, or a
        // second one, fails as well.
        for (const char* t : {"stop", "death", "fall"})
            EXPECT_EQ(a->GetBool(t), r.trigger && std::string(t) == r.trigger) << t;
        // The next row starts another walker with a collider on the same path, so this one has to
        // be gone by then.
        DestroyImmediate(&p->gameObject());
    }
}

// Stop: at the next step the person stands Idle with the trigger fired once, the
// wait of 2 seconds runs, and the person walks on from where it stood at the
// speed it had.
TEST_F(ReactionsTest, AStoppedPedestrianWaitsTwoSecondsAndWalksOnFromWhereItStood) {
    PeopleObjectGame* p = Walker();
    Animator* a = AnimatorOf(p);
    Play();
    Step(50);
    // Slowed before it is stopped, so that the speed after the wait tells the two cases apart: 1
    // if the speed in force was kept, 2 if the basic speed came back.
    p->AffectState(TypeAffectEnum::SlowDown);
    Step(10);
    const float x = X(p);
    p->AffectState(TypeAffectEnum::Stop);
    // AffectState itself sets the length of the wait and puts its timer back to 0; the change to
    // Idle and the trigger come with the next step.
    EXPECT_FLOAT_EQ(p->TimerWaitToStart(), 2);
    EXPECT_EQ(p->CurrentTimerWait(), 0.0f);
    Step();
    EXPECT_EQ(p->CurrentStateObject(), DynamicStateObjectEnum::Idle);
    EXPECT_TRUE(a->GetBool("stop"));
    EXPECT_FALSE(a->GetBool("isMove"));
    EXPECT_EQ(p->CurrentEffect(), TypeAffectEnum::None);
    // Cleared by hand, because the trigger stays set until something resets it. From here on a
    // true value can only mean that it fired a second time.
    a->ResetTrigger("stop");
    // Starts at 1 because the step that turned the person Idle already belongs to the wait. At
    // 0.02 s a step, 2 s are 100 steps; the upper bound of 102 leaves room for rounding in the
    // summed timer. The limit of 200 ends the loop if the person never walks on.
    int waited = 1;
    while (p->CurrentStateObject() == DynamicStateObjectEnum::Idle && waited < 200) {
        EXPECT_EQ(X(p), x);
        EXPECT_FALSE(a->GetBool("stop")) << "fired again at step " << waited;
        Step();
        ++waited;
    }
    EXPECT_GE(waited, 100);  // 2 seconds
    EXPECT_LE(waited, 102);
    EXPECT_TRUE(a->GetBool("isMove"));
    EXPECT_FLOAT_EQ(p->CurrentSpeed(), 1);  // the slowed speed it had
    // The step that ends the wait also moves the body: 0.02 s at speed 1 is 0.02 units.
    EXPECT_NEAR(X(p), x + 0.02f, 1e-4f);    // from where it stood
}

// Resume clears the effect but not a wait that has begun; sent before the next
// step it also keeps the "stop" trigger from firing.
TEST_F(ReactionsTest, ResumeClearsTheEffectButNotTheWait) {
    for (bool beforeTheWaitBegins : {false, true}) {
        SCOPED_TRACE(beforeTheWaitBegins ? "before the wait begins" : "during the wait");
        PeopleObjectGame* p = Walker();
        Play();
        Step(20);
        p->AffectState(TypeAffectEnum::Stop);
        // This extra step is the whole difference between the two passes: it turns the person Idle
        // and fires "stop" before Resume arrives.
        if (!beforeTheWaitBegins) Step();
        p->AffectState(TypeAffectEnum::Resume);
        EXPECT_EQ(p->CurrentEffect(), TypeAffectEnum::None);
        const float x = X(p);
        // 50 steps are 1 s, half of the 2 s wait, so a person still waiting has not moved by then.
        Step(50);
        EXPECT_EQ(X(p), x);  // still waiting
        EXPECT_EQ(p->CurrentStateObject(), DynamicStateObjectEnum::Idle);
        // Nothing resets the trigger in this test, so it is still set if the wait began before
        // Resume.
        EXPECT_EQ(AnimatorOf(p)->GetBool("stop"), !beforeTheWaitBegins);
        DestroyImmediate(&p->gameObject());
    }
}

// PauseObject freezes a living walker by setting the animator speed to 0, and ResumeObject sets it
// back to 1. On a dead walker the same PauseObject call has to leave the speed at 1.
TEST_F(ReactionsTest, APausedPedestrianStandsStillUnlessDead) {
    PeopleObjectGame* p = Walker();
    Animator* a = AnimatorOf(p);
    p->PauseObject();
    EXPECT_EQ(a->speed, 0.0f);
    p->ResumeObject();
    EXPECT_EQ(a->speed, 1.0f);
    Play();
    p->AffectState(TypeAffectEnum::Destroy);
    p->PauseObject();
    EXPECT_EQ(a->speed, 1.0f);  // the death animation plays on under the fail popup
}

// Body materials are matched by name; the renderer's own copies (named
// "<name> (Instance)") are recoloured, the shared material is not.
TEST_F(ReactionsTest, APedestrianIsRecolouredByMaterialName) {
    auto shirt = std::make_shared<Material>("Shirt", Color::white());
    auto skin = std::make_shared<Material>("Skin", Color::white());
    MoverSetup s;
    // Walker() would not do here, since it calls Init itself. Init does the recolouring, so the
    // renderer and the colour list must be in place before it.
    PeopleObjectGame* p = MakeMover<PeopleObjectGame>("Walker", s);
    SkinnedMeshRenderer* body = p->gameObject().AddComponent<SkinnedMeshRenderer>();
    body->SetSharedMaterials({shirt, skin});
    p->modelRenderer = Ref<SkinnedMeshRenderer>(body);
    ColorPeople entry;
    entry.material = shirt;
    entry.NeedColor = Color(1, 0, 0, 1);
    p->colorPeoples = {entry};
    p->Init();
    ASSERT_EQ(body->materials().size(), 2u);
    EXPECT_EQ(body->materials()[0]->name(), "Shirt (Instance)");
    EXPECT_EQ(body->materials()[0]->color(), Color(1, 0, 0, 1));
    EXPECT_EQ(body->materials()[1]->color(), Color::white());
    EXPECT_EQ(shirt->color(), Color::white());
}

TEST_F(ReactionsTest, ABallTakesEveryEffectAndADestroyedOneStaysPut) {
    using E = TypeAffectEnum;
    // A ball keeps each of these effects as its current one, where a pedestrian drops back to None
    // after most of them. Destroy is left out because it breaks the ball; it is tested below.
    for (E e : {E::None, E::SlowDown, E::Stop, E::Distract, E::Resume, E::Fall, E::Pause, E::SpeedUp,
                E::ChangeMove}) {
        MoverSetup s;
        BallObjectGame* b = MakeMover<BallObjectGame>("Ball", s);
        b->Init();
        b->AffectState(e);
        EXPECT_EQ(b->CurrentEffect(), e) << ToString(e);
        EXPECT_FALSE(AnimatorOf(b)->GetBool("isDestroy"));
        DestroyImmediate(&b->gameObject());
    }
    MoverSetup s;
    s.collider = true;
    BallObjectGame* b = MakeMover<BallObjectGame>("Ball", s);
    ParticleSystem* burst = b->gameObject().AddComponent<ParticleSystem>();
    b->effectParticle = Ref<ParticleSystem>(burst);
    b->Init();
    Play();
    Step(5);
    const float x = X(b);
    // The capture has to exist before AffectState is called, or the message would be missed.
    LogCapture log;
    b->AffectState(E::Destroy);
    EXPECT_TRUE(AnimatorOf(b)->GetBool("isDestroy"));
    EXPECT_TRUE(burst->isPlaying());
    EXPECT_EQ(log.Count("<color = red> Destroy ball </color>"), 1);
    Step(20);
    EXPECT_EQ(X(b), x);  // no longer rolls
    // ...and no longer stops anyone.
    PeopleObjectGame* p = Walker();
    // The callback is called directly, so the result does not depend on the two bodies overlapping
    // in a physics step.
    b->OnTriggerEnter(*p->gameObject().GetComponent<Collider>());
    EXPECT_EQ(p->CurrentEffect(), E::None);
    EXPECT_EQ(State(), StateGameEnum::Game);  // a ball never ends the level
}

TEST_F(ReactionsTest, ATrashCanHoldsReleasesDiesAndParksLikeACarWithoutEndingTheLevel) {
    using E = TypeAffectEnum;
    MoverSetup s;
    TrashCanObjectGame* t = MakeMover<TrashCanObjectGame>("Trash", s);
    t->Init();
    Play();
    // The rows run in order on one trash can, so `after` depends on the rows before it. Resume
    // releases a Pause, but once Stop is in force, Resume, Pause and ChangeMove all leave it
    // there.
    struct Step_ {
        E sent;
        E after;
    } steps[] = {{E::Pause, E::Pause}, {E::Resume, E::None}, {E::Fall, E::None},  {E::SpeedUp, E::None},
                 {E::Stop, E::Stop},   {E::Resume, E::Stop}, {E::Pause, E::Stop}, {E::ChangeMove, E::Stop}};
    for (const Step_& st : steps) {
        t->AffectState(st.sent);
        EXPECT_EQ(t->CurrentEffect(), st.after) << ToString(st.sent);
        // The trash can is held through its effect alone; its state stays Move even under Pause
        // and Stop.
        EXPECT_EQ(t->CurrentStateObject(), DynamicStateObjectEnum::Move);
    }
    // Sent while Stop is still in force: unlike the effects above, Destroy gets through it.
    t->AffectState(E::Destroy);
    EXPECT_EQ(t->CurrentStateObject(), DynamicStateObjectEnum::Death);
    EXPECT_EQ(State(), StateGameEnum::Game);  // the level goes on

    // A parked trash can (speed 0 at the end of its path) spares a pedestrian.
    MoverSetup shortPath;
    // At z = 5 the short path lies clear of the walker's path at z = 0, so the two meet through
    // the direct OnTriggerEnter call and not by chance.
    shortPath.path = {{0, 0, 5}, {1, 0, 5}};
    TrashCanObjectGame* parked = MakeMover<TrashCanObjectGame>("Parked", shortPath);
    parked->Init();
    // 0.4 s to cover a path of 1 unit. The assertion that follows makes sure the trash can has
    // really parked; a moving one would test something else.
    Step(20);
    ASSERT_EQ(parked->CurrentSpeed(), 0.0f);
    PeopleObjectGame* p = Walker();
    parked->OnTriggerEnter(*p->gameObject().GetComponent<Collider>());
    EXPECT_NE(p->CurrentStateObject(), DynamicStateObjectEnum::Death);
}

// A brick lands, switching its hit volume off; rewound to the start it has the
// volume on again and falls anew when play resumes.
TEST_F(ReactionsTest, ABrickFallsAnewAfterARewindToTheStart) {
    MoverSetup s;
    s.path = {{0, 5, 0}, {0, 0, 0}};
    s.basicSpeed = 10;
    s.defaultState = "Idle";
    s.recorded = true;
    BrickObjectGame* b = MakeMover<BrickObjectGame>("Brick", s);
    ParticleSystem* dust = b->gameObject().AddComponent<ParticleSystem>();
    b->effectParticle = Ref<ParticleSystem>(dust);
    b->Init();
    time->AddListenerObject(b);
    Play();
    // The fall of 5 units at speed 10 takes 0.5 s, or 25 steps, so 40 steps leave time to land.
    Step(40);
    EXPECT_EQ(b->CurrentEffect(), TypeAffectEnum::Stop);
    EXPECT_FALSE(b->colliderDeath->enabled());
    EXPECT_TRUE(dust->isPlaying());
    EXPECT_NEAR(b->transform().position().y, 0, 0.1f);
    Pause();
    bool finished = false;
    time->RewindTimeToStart([&] { finished = true; });
    // The callback ends the loop. The limit of 100 steps turns a rewind that never finishes into a
    // failed assertion instead of a hang.
    for (int i = 0; i < 100 && !finished; ++i)
        Step();
    ASSERT_TRUE(finished);
    EXPECT_EQ(b->transform().position(), Vector3(0, 5, 0));
    EXPECT_TRUE(b->colliderDeath->enabled());
    EXPECT_EQ(b->CurrentEffect(), TypeAffectEnum::None);
    // The burst of the first landing may still be playing. Stopping it makes the last check prove
    // that the second landing started a new one.
    dust->Stop();
    Play();
    // 0.1 s at speed 10 is 1 unit, so the brick is near y = 4: on its way, with its hit volume
    // still on.
    Step(5);
    EXPECT_LT(b->transform().position().y, 5);  // falling again
    EXPECT_TRUE(b->colliderDeath->enabled());
    Step(35);
    EXPECT_FALSE(b->colliderDeath->enabled());  // and landed again
    EXPECT_TRUE(dust->isPlaying());
}

// ---- Who fails the level, naming whom: the test level with a car, a pedestrian and a hatch. ----

namespace {

// Fixture for tests on a level loaded from the test data. SetUp points the content path there and
// loads the level configuration; Fresh() then builds the level and looks up its objects, and has
// to run before walker, car or hatch is used.
class LevelEndTest : public GameplayTest {
protected:
    void SetUp() override {
        // The content path is shared by the whole program, so the old one is kept for TearDown to
        // restore.
        saved = Application::contentPath();
        Application::SetContentPath(std::string(QUEN_TEST_DATA_DIR) + "/gameplay");
        // Assets cached under the previous path must not answer for files of the test data;
        // TearDown clears the cache again for the same reason.
        Content::ClearCache();
        std::vector<ContentProblem> problems;
        config = Content::LoadAsset<LevelConfig>("configs/levels.json", &problems);
        ASSERT_TRUE(config && problems.empty());
        levels->Init(config);
    }
    void TearDown() override {
        Content::ClearCache();
        Application::SetContentPath(saved);
    }
    // A fresh copy of the level, playing.
    Level* Fresh() {
        // The old level goes before the new one is built, so nothing of it takes part in the next
        // row. Pointers taken from it, walker, car and hatch included, are invalid from here until
        // they are looked up again below.
        if (Level* old = levels->CurrentLevel()) DestroyImmediate(&old->gameObject());
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(levels->SetLevel(1));
        Level* level = levels->CurrentLevel();
        walker = level->gameObject().GetComponentInChildren<PeopleObjectGame>();
        car = level->gameObject().GetComponentInChildren<CarObjectGame>();
        hatch = level->gameObject().GetComponentInChildren<HatchObjectGame>();
        Play();
        return level;
    }

public:  // the rows of a table act through these
    // These members have to be public: a test body belongs to a derived class, and C++ does not
    // let it reach protected members through a LevelEndTest reference.
    Collider& ColliderOf(Component* c) { return *c->gameObject().GetComponent<Collider>(); }
    std::shared_ptr<LevelConfig> config;
    std::string saved;
    PeopleObjectGame* walker = nullptr;
    CarObjectGame* car = nullptr;
    HatchObjectGame* hatch = nullptr;
};

}  // namespace

TEST_F(LevelEndTest, OnlyPedestriansAndCarsFailTheLevelAndTheFirstFailureCounts) {
    InitTime(5, 1, 100);
    struct Row {
        const char* name;
        std::function<void(LevelEndTest&)> act;
        bool ends;
        // Compared only in rows where the level ends, as is objectName.
        TypeFailEnum typeFail;
        const char* objectName;
    } rows[] = {
        {"a pedestrian hit", [](LevelEndTest& t) { t.walker->AffectState(TypeAffectEnum::Destroy); }, true,
         TypeFailEnum::PeopleDamage, "Walker"},
        {"a pedestrian fallen", [](LevelEndTest& t) { t.walker->AffectState(TypeAffectEnum::Fall); }, true,
         TypeFailEnum::PeopleDamage, "Walker"},
        {"a car wrecked", [](LevelEndTest& t) { t.car->AffectState(TypeAffectEnum::Destroy); }, true,
         TypeFailEnum::CarDamage, "Car"},
        {"a car held at a red light still kills",
         [](LevelEndTest& t) {
             t.car->AffectState(TypeAffectEnum::Pause);
             // The failure names the one that was hit and not the one that hit it, so the row
             // expects "Walker" although the car is the one acting.
             t.car->OnTriggerEnter(t.ColliderOf(t.walker));
             EXPECT_EQ(t.car->CurrentSpeed(), 0.0f);
         },
         true, TypeFailEnum::PeopleDamage, "Walker"},
        {"a trash can into a car",
         [](LevelEndTest& t) {
             TrashCanObjectGame* trash = MakeMover<TrashCanObjectGame>("Trash");
             trash->Init();
             trash->OnTriggerEnter(t.ColliderOf(t.car));
             EXPECT_EQ(trash->CurrentSpeed(), 0.0f);
         },
         true, TypeFailEnum::CarDamage, "Car"},
        {"a pedestrian, then a car, in one frame",
         [](LevelEndTest& t) {
             t.walker->AffectState(TypeAffectEnum::Destroy);
             t.car->AffectState(TypeAffectEnum::Destroy);
             // The second victim still dies; what must not change is the recorded end, which keeps
             // naming the walker.
             EXPECT_EQ(t.car->CurrentStateObject(), DynamicStateObjectEnum::Death);
         },
         true, TypeFailEnum::PeopleDamage, "Walker"},
        {"a trash can wrecked",
         [](LevelEndTest&) {
             TrashCanObjectGame* trash = MakeMover<TrashCanObjectGame>("Trash");
             trash->Init();
             trash->AffectState(TypeAffectEnum::Destroy);
         },
         false, TypeFailEnum::None, ""},
        {"a ball crushed",
         [](LevelEndTest& t) {
             // ColliderOf dereferences what GetComponent returns, so the ball must be given a
             // collider.
             BallObjectGame* ball = MakeMover<BallObjectGame>("Ball", MoverSetup{.collider = true});
             ball->Init();
             t.car->OnTriggerEnter(t.ColliderOf(ball));
             // Shows that the hit took effect; without this check the row would also pass if the
             // car had ignored the ball.
             EXPECT_EQ(ball->CurrentEffect(), TypeAffectEnum::Destroy);
         },
         false, TypeFailEnum::None, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Level* level = Fresh();
        r.act(*this);
        const Level::EndInfo& end = level->LastEnd();
        EXPECT_EQ(end.ended, r.ends);
        EXPECT_EQ(State(), r.ends ? StateGameEnum::Pause : StateGameEnum::Game);
        if (r.ends) {
            EXPECT_FALSE(end.isSuccessful);
            EXPECT_EQ(end.typeFail, r.typeFail);
            EXPECT_EQ(end.objectName, r.objectName);
            EXPECT_EQ(mode->CurrentGameMode(), GameModeEnum::FailMode);
        }
    }
}

// Obstacles are not recorded: the state the player chose survives a rewind.
TEST_F(LevelEndTest, AnObstacleKeepsThePlayersStateThroughARewind) {
    InitTime(5, 1, 100);
    Fresh();
    Pause();
    hatch->ChangeState(static_cast<int>(StaticStateObjectEnum::Open));
    Play();
    Step(30);
    Pause();
    bool finished = false;
    time->RewindTimeToStart([&] { finished = true; });
    // 30 steps were played, so 60 are allowed for the way back.
    for (int i = 0; i < 60 && !finished; ++i)
        Step();
    ASSERT_TRUE(finished);
    EXPECT_EQ(hatch->CurrentStateObject(), StaticStateObjectEnum::Open);
    EXPECT_EQ(car->transform().position(), Vector3(-20, 0.5f, 0));  // while the car went back
}

// ---- Obstacles and cars. ----

TEST_F(ReactionsTest, EachObstacleDrivesItsAnimatorFromItsState) {
    std::vector<ContentProblem> problems;
    // The smallest controller that serves all five obstacles: one state and the two parameters
    // they set. Each obstacle gets its own Animator, so the values do not mix.
    auto controller = ParseAnimatorController(Json::parse(R"({
      "parameters": [{"name": "isOpen", "type": "Bool"}, {"name": "isIdle", "type": "Bool"}],
      "states": [{"name": "rest"}]})"),
                                              "obstacle.json", &problems);
    ASSERT_TRUE(controller && problems.empty());
    auto animator = [&](const char* name) {
        Animator* a = GameObject::Create(name)->AddComponent<Animator>();
        a->SetController(controller);
        return Ref<Animator>(a);
    };
    struct Row {
        const char* name;
        StaticObjectGame* obstacle;
        Animator* animator;
        const char* parameter;
        // False for the dog, whose parameter is true while it is closed. The checks below compare
        // "is open" with this flag: a closed dog gives false == false, so isIdle must be true.
        bool valueWhenOpen;
    };
    auto* hatch = GameObject::Create("Hatch")->AddComponent<HatchObjectGame>();
    hatch->hatchAnimator = animator("HatchLid");
    auto* dog = GameObject::Create("Dog")->AddComponent<DogObjectGame>();
    dog->animator = animator("DogBody");
    auto* fence = GameObject::Create("Fence")->AddComponent<FenceObjectGame>();
    fence->animator = animator("FenceGate");
    auto* shield = GameObject::Create("Shield")->AddComponent<ElectricShieldObjectGame>();
    shield->animator = animator("ShieldField");
    auto* urn = GameObject::Create("Urn")->AddComponent<UrnObjectGame>();
    urn->animator = animator("UrnLid");
    Row rows[] = {
        {"hatch", hatch, hatch->hatchAnimator.get(), "isOpen", true},
        {"dog", dog, dog->animator.get(), "isIdle", false},  // the other way round
        {"fence", fence, fence->animator.get(), "isOpen", true},
        {"electric shield", shield, shield->animator.get(), "isOpen", true},
        {"urn", urn, urn->animator.get(), "isOpen", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Ends on Open, so that the Init below, which returns to Close, has a visible change to
        // make.
        for (auto state :
             {StaticStateObjectEnum::Open, StaticStateObjectEnum::Close, StaticStateObjectEnum::Open}) {
            r.obstacle->ChangeState(static_cast<int>(state));
            EXPECT_EQ(r.obstacle->CurrentStateObject(), state);
            EXPECT_EQ(r.obstacle->IsChangeState(), state == StaticStateObjectEnum::Open);
            EXPECT_EQ(r.animator->GetBool(r.parameter),
                      (state == StaticStateObjectEnum::Open) == r.valueWhenOpen);
        }
        r.obstacle->defaultStateObject = StaticStateObjectEnum::Close;
        r.obstacle->Init();  // back to the default through ChangeState
        EXPECT_EQ(r.animator->GetBool(r.parameter), !r.valueWhenOpen);
    }
}

// Two cars on one lane, the one behind faster. Its front zone meets the back
// zone of the one ahead before the bodies touch: it waits, drives on when the
// zones part, and queues for good once the one ahead has parked. Nobody dies.
TEST_F(ReactionsTest, CarsQueueBehindEachOtherThroughTheirBumpZones) {
    auto car = [](const char* name, float from, float speed) {
        MoverSetup s;
        s.path = {{from, 0, 0}, {20, 0, 0}};
        s.basicSpeed = speed;
        s.collider = true;
        CarObjectGame* c = MakeMover<CarObjectGame>(name, s);
        c->gameObject().GetComponent<BoxCollider>()->size = {2, 1, 1};
        // Each zone is 0.5 long and centred 1.25 from the middle of the car, so it spans 1.0 to
        // 1.5 and starts where the 2 long body ends. Two zones therefore meet when the cars are 3
        // apart, while the bodies would touch at 2.
        for (auto [type, x] : {std::pair{TypeBumpCar::Front, 1.25f}, std::pair{TypeBumpCar::Back, -1.25f}}) {
            GameObject* zone =
                GameObject::Create(type == TypeBumpCar::Front ? "Front" : "Back", &c->transform());
            zone->transform().SetLocalPosition({x, 0, 0});
            BoxCollider* box = zone->AddComponent<BoxCollider>();
            box->isTrigger = true;
            box->size = {0.5f, 1, 1};
            BumpCar* bump = zone->AddComponent<BumpCar>();
            bump->typeBump = type;
            c->bumps.push_back(Ref<BumpCar>(bump));
        }
        c->rotateSpeed = 0;  // straight along the lane
        c->Init();
        return c;
    };
    CarObjectGame* ahead = car("Ahead", 6, 2);
    // Starts 6 behind and closes in at 2 units a second, so the zones first meet after about 1.5
    // s. Both paths end at x = 20, so without the queue this car would drive into the parked one.
    CarObjectGame* behind = car("Behind", 0, 4);
    Play();
    int held = 0, released = 0;
    TypeAffectEnum last = TypeAffectEnum::None;
    float closest = 100;
    for (int i = 0; i < 700; ++i) {  // 14 s: the one ahead parks after 7
        Step();
        TypeAffectEnum now = behind->CurrentEffect();
        // Counts changes of effect, not steps: a change to Pause is a hold, any other change a
        // release.
        if (now != last) (now == TypeAffectEnum::Pause ? held : released) += 1;
        last = now;
        closest = std::min(closest, ahead->transform().position().x - behind->transform().position().x);
    }
    EXPECT_EQ(State(), StateGameEnum::Game);  // no car died
    EXPECT_NE(ahead->CurrentStateObject(), DynamicStateObjectEnum::Death);
    EXPECT_NE(behind->CurrentStateObject(), DynamicStateObjectEnum::Death);
    EXPECT_GE(held, 2);  // held, released, held again
    EXPECT_GE(released, 1);
    EXPECT_GT(closest, 2);  // the bodies (2 long) never touched
    // The zones meet at a distance of 3, so a smallest distance below 3.1 shows that the cars
    // really came close enough to queue.
    EXPECT_LT(closest, 3.1f);
    EXPECT_EQ(ahead->CurrentEffect(), TypeAffectEnum::Stop);    // parked at its end
    EXPECT_EQ(behind->CurrentEffect(), TypeAffectEnum::Pause);  // queued behind it
    // The car ahead parks at about x = 20, and a distance of 3 behind it is 17.
    EXPECT_LT(behind->transform().position().x, 17);
}
