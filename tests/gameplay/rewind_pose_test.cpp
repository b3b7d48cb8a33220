// The rewind pose of every recording kind: at the first keyframe (the oldest
// pose, a leg seeded from the waypoint held before the recorded one is copied
// back, no effect, each kind's extras) and between two keyframes (a blend with
// the Euler angles lerped component by component).
#include <functional>
#include <string>
#include <vector>

#include "game/objects/traffic_light_object_game.h"
#include "tests/gameplay/gameplay_fixture.h"
#include "tests/gameplay/movers.h"

using namespace engine;
using namespace game;
using gameplay_test::AnimatorOf;
using gameplay_test::GameplayTest;
using gameplay_test::MakeMover;
using gameplay_test::MoverSetup;
using gameplay_test::SetField;

namespace {

TypeAffectEnum EffectOf(DynamicObjectGame* o) {
    if (auto* i = dynamic_cast<IAffectStateObject*>(o)) return i->CurrentEffect();
    if (auto* b = dynamic_cast<BrickObjectGame*>(o)) return b->CurrentEffect();
    return TypeAffectEnum::None;
}

const RecordInfoDynamicObjectGame& RecordOf(DynamicObjectGame* o) {
    return *static_cast<const RecordInfoDynamicObjectGame*>(o->RecordInfoBase());
}

std::string StateName(DynamicObjectGame* o) {
    return AnimatorOf(o)->GetCurrentAnimatorStateInfo(0).name;
}

void ExpectSameRotation(Vector3 actualEuler, Vector3 expectedEuler) {
    float dot = Quaternion::Dot(Quaternion::Euler(actualEuler), Quaternion::Euler(expectedEuler));
    EXPECT_NEAR(std::fabs(dot), 1, 1e-5f) << actualEuler.x << " " << actualEuler.y << " " << actualEuler.z;
}

class RewindPoseTest : public GameplayTest {
protected:
    template <class T>
    T* Recorded(const char* name, MoverSetup s, float yaw = 30) {
        s.recorded = true;
        T* o = MakeMover<T>(name, s);
        o->transform().SetLocalEulerAngles({0, yaw, 0});
        o->Init();
        time->AddListenerObject(o);
        return o;
    }
    // Rewinds to the start and lets the routine finish.
    void RewindToStart() {
        bool finished = false;
        time->RewindTimeToStart([&] { finished = true; });
        for (int i = 0; i < 40 && !finished; ++i)
            Step();
        ASSERT_TRUE(finished);
    }
};

// A leg that the body leaves at step 8, so the keyframe of step 6 holds
// waypoint 0 and the keyframes of steps 12 and 18 hold waypoint 1.
const std::vector<Vector3> kTurnPath = {{0, 0, 0}, {0.75f, 0, 0}, {5, 0, 0}, {10, 0, 0}};

}  // namespace

// With K = 5 and S = 1 the last frame of a rewind pops the second keyframe and
// finds one left: the object goes to its first pose, seeds its leg from the
// waypoint it held (that of the third keyframe, copied on the frames before),
// and then takes over the counters of the second keyframe.
TEST_F(RewindPoseTest, AtTheFirstKeyframeEveryMovingKindTakesItsFirstPoseAndItsExtras) {
    using E = TypeAffectEnum;
    using S = DynamicStateObjectEnum;
    InitTime(5, 1, 1e5f);
    struct Row {
        const char* name;
        std::function<DynamicObjectGame*(MoverSetup)> make;
        MoverSetup setup;
        std::function<void(DynamicObjectGame*)> midway;  // after frame 9
        std::function<void(DynamicObjectGame*)> atEnd;   // before the rewind
        std::function<void(DynamicObjectGame*)> extras;  // checked after it
    };
    auto setup = [](const char* state, std::vector<Vector3> path = kTurnPath, float wait = 0) {
        MoverSetup s;
        s.path = std::move(path);
        s.defaultState = state;
        s.timerWaitToStart = wait;
        return s;
    };
    auto affect = [](E e) {
        return [e](DynamicObjectGame* o) { dynamic_cast<IAffectStateObject*>(o)->AffectState(e); };
    };
    auto ball = [this](MoverSetup s) -> DynamicObjectGame* {
        auto* b = Recorded<BallObjectGame>("Ball", s);
        // Its own controller has no transitions: the state shown is the one Revers plays.
        std::vector<ContentProblem> problems;
        AnimatorOf(b)->SetController(ParseAnimatorController(Json::parse(R"({
          "parameters": [{"name": "isRevers", "type": "Float"}, {"name": "isMove", "type": "Bool"},
                         {"name": "needMove", "type": "Bool"}, {"name": "isDestroy", "type": "Bool"}],
          "states": [{"name": "idle"}, {"name": "ball loop"}]})"),
                                                             "ball.json", &problems));
        EXPECT_TRUE(problems.empty());
        return b;
    };
    auto people = [this](MoverSetup s) -> DynamicObjectGame* {
        auto* p = Recorded<PeopleObjectGame>("Walker", s);
        p->secondSpeed = 2;
        return p;
    };
    auto peopleAtEnd = [](DynamicObjectGame* o) {
        auto* p = static_cast<PeopleObjectGame*>(o);
        p->AffectState(E::Stop);
        p->ChangeMove();
        EXPECT_TRUE(p->IsReversMove());
        Animator* a = AnimatorOf(p);
        a->SetBool("isMove", false);
        a->SetBool("isDeath", true);
        a->SetTrigger("death");
        a->speed = 1;
    };
    Row rows[] = {
        {"walking pedestrian", people, setup("Idle"), affect(E::SlowDown), peopleAtEnd,
         [](DynamicObjectGame* o) {
             auto* p = static_cast<PeopleObjectGame*>(o);
             Animator* a = AnimatorOf(p);
             EXPECT_FALSE(p->EndPath());
             EXPECT_FALSE(p->IsReversMove());
             // The animator as Init left it, though the person was walking, dead and slowed.
             EXPECT_FALSE(a->GetBool("isMove"));
             EXPECT_FALSE(a->GetBool("isDeath"));
             EXPECT_FALSE(a->GetBool("death"));                       // no trigger left pending
             EXPECT_NEAR(a->GetFloat("isRevers"), 5 / 3.35f, 1e-5f);  // the first keyframe's speed
             EXPECT_FLOAT_EQ(p->CurrentSpeed(), 5);
             EXPECT_EQ(a->speed, 0.0f);  // frozen until play resumes
             EXPECT_EQ(StateName(p), "idle");
             EXPECT_FALSE(a->IsInTransition(0));
             EXPECT_FLOAT_EQ(p->TimerWaitToStart(), 0);
         }},
        // Still waiting at the keyframes of steps 6 and 12, walking only at the end.
        {"waiting pedestrian", people, setup("Idle", kTurnPath, 0.3f), nullptr, peopleAtEnd,
         [](DynamicObjectGame* o) {
             auto* p = static_cast<PeopleObjectGame*>(o);
             Animator* a = AnimatorOf(p);
             EXPECT_FALSE(a->GetBool("isMove"));
             EXPECT_FALSE(a->GetBool("isDeath"));
             EXPECT_NEAR(a->GetFloat("isRevers"), 5 / 3.35f, 1e-5f);
             EXPECT_EQ(StateName(p), "idle");  // the recorded animation state
             EXPECT_FLOAT_EQ(p->TimerWaitToStart(), 0.3f);
             EXPECT_EQ(a->speed, 0.0f);
         }},
        // Done with its path at step 16, after the keyframe of step 12.
        {"pedestrian at its path end", people, setup("Idle", {{0, 0, 0}, {0.75f, 0, 0}, {1.5f, 0, 0}}),
         nullptr, [](DynamicObjectGame* o) { EXPECT_TRUE(o->EndPath()); },
         [](DynamicObjectGame* o) {
             EXPECT_FALSE(o->EndPath());
             EXPECT_EQ(AnimatorOf(o)->speed, 0.0f);
         }},
        {"car stopped by a hatch", [this](MoverSetup s) { return Recorded<CarObjectGame>("Car", s); },
         setup("Move"), nullptr, affect(E::Stop), nullptr},
        {"paused trash can", [this](MoverSetup s) { return Recorded<TrashCanObjectGame>("Trash", s); },
         setup("Move"), nullptr, affect(E::Pause), nullptr},
        {"destroyed ball", ball, setup("Move"), nullptr,
         [](DynamicObjectGame* o) {
             static_cast<BallObjectGame*>(o)->AffectState(E::Destroy);
             EXPECT_TRUE(AnimatorOf(o)->GetBool("isDestroy"));
             AnimatorOf(o)->Play("ball loop");  // a state no keyframe holds
         },
         [](DynamicObjectGame* o) {
             EXPECT_FALSE(AnimatorOf(o)->GetBool("isDestroy"));
             EXPECT_EQ(StateName(o), "idle");  // the recorded animation state
         }},
        // Lands at step 16, after the keyframe of step 12 (waypoint 1, falling).
        {"landed brick", [this](MoverSetup s) { return Recorded<BrickObjectGame>("Brick", s); },
         setup("Idle", {{0, 0, 0}, {0.75f, 0, 0}, {1.5f, 0, 0}}), nullptr,
         [](DynamicObjectGame* o) {
             auto* b = static_cast<BrickObjectGame*>(o);
             EXPECT_FALSE(b->colliderDeath->enabled());
             EXPECT_EQ(b->CurrentEffect(), E::Stop);
             AnimatorOf(b)->SetBool("isDeath", true);  // it hit someone
         },
         [](DynamicObjectGame* o) {
             auto* b = static_cast<BrickObjectGame*>(o);
             EXPECT_TRUE(b->colliderDeath->enabled());
             EXPECT_FALSE(AnimatorOf(b)->GetBool("isDeath"));
         }},
    };
    // Every row plays and rewinds on one timeline; nothing here touches anything else.
    struct Live {
        const Row* row;
        DynamicObjectGame* o;
        BasicInfoKeyframes first{{}, {}};
        BasicDynamicInfoKeyframes firstCounters{0, 0, 0, 0, 0, S::Idle};
        BasicDynamicInfoKeyframes second{0, 0, 0, 0, 0, S::Idle};
        int heldBefore = -1;
    };
    std::vector<Live> live;
    for (const Row& r : rows)
        live.push_back({&r, r.make(r.setup)});
    Play();
    Step(9);
    for (Live& l : live)
        if (l.row->midway) l.row->midway(l.o);
    Step(9);
    Pause();
    for (Live& l : live) {
        SCOPED_TRACE(l.row->name);
        const RecordInfoDynamicObjectGame& rec = RecordOf(l.o);
        ASSERT_EQ(rec.InfoKeyDynamicFrames.size(), 4u);
        l.first = rec.InfoKeyframes[0];
        l.firstCounters = rec.InfoKeyDynamicFrames[0];
        l.second = rec.InfoKeyDynamicFrames[1];
        l.heldBefore = rec.InfoKeyDynamicFrames[2].CurrentWaypoint;
        if (l.row->atEnd) l.row->atEnd(l.o);
    }

    RewindToStart();

    for (const Live& l : live) {
        SCOPED_TRACE(l.row->name);
        DynamicObjectGame* o = l.o;
        const RecordInfoDynamicObjectGame& rec = RecordOf(o);
        EXPECT_EQ(o->transform().position(), l.first.Positions);
        ExpectSameRotation(o->transform().localEulerAngles(), l.first.Rotations);
        EXPECT_NEAR(l.first.Rotations.y, 30, 1e-3f);
        EXPECT_EQ(rec.currentPosition, rec.previousPosition);  // copied over
        EXPECT_EQ(rec.currentRotation, rec.previousRotation);
        if (l.row->setup.timerWaitToStart == 0) {
            // Those that moved at once changed legs after the first keyframe, so the
            // seed shows which waypoint it came from.
            EXPECT_NE(l.heldBefore, l.firstCounters.CurrentWaypoint);
        }
        // The leg is that of the first keyframe's waypoint, not the one held before.
        EXPECT_EQ(o->StartPosition(), o->pathMove[l.firstCounters.CurrentWaypoint]);
        EXPECT_EQ(o->EndPosition(), o->pathMove[l.firstCounters.CurrentWaypoint + 1]);
        EXPECT_EQ(EffectOf(o), E::None);
        // The counters are the first keyframe's own, not those of the last keyframe
        // popped: every full rewind ends exactly where the level started.
        EXPECT_EQ(o->CurrentWaypoint(), l.firstCounters.CurrentWaypoint);
        EXPECT_EQ(o->CurrentTimePath(), l.firstCounters.CurrentTimePath);
        EXPECT_EQ(o->CurrentTimerWait(), l.firstCounters.CurrentTimerWait);
        EXPECT_EQ(o->CurrentSpeed(), l.firstCounters.CurrentSpeed);
        EXPECT_EQ(o->CurrentStateObject(), l.firstCounters.StateObject);
        EXPECT_NE(l.second.CurrentTimePath + l.second.CurrentTimerWait,
                  l.firstCounters.CurrentTimePath + l.firstCounters.CurrentTimerWait);
        if (l.row->extras) l.row->extras(o);
    }
}

// Three keyframes made by hand: the first at yaw 350, the next two at yaw 350 and
// 10 (with a pitch of 0 and 20). After one pop the object blends between the two
// newest; yaw 350 to 10 goes the long way, through 180.
TEST_F(RewindPoseTest, BetweenTwoKeyframesThePoseIsABlendWithEulerAnglesLerpedComponentWise) {
    InitTime(5, 3, 1e5f);  // pedestrians rewind their walk at -3
    using S = DynamicStateObjectEnum;
    struct Row {
        const char* name;
        std::function<DynamicObjectGame*(MoverSetup)> make;
        bool animated;  // switched to the recorded animation state
    } rows[] = {
        {"pedestrian", [this](MoverSetup s) { return Recorded<PeopleObjectGame>("Walker", s, 350); }, true},
        {"car", [this](MoverSetup s) { return Recorded<CarObjectGame>("Car", s, 350); }, false},
        {"trash can", [this](MoverSetup s) { return Recorded<TrashCanObjectGame>("Trash", s, 350); }, false},
        {"ball", [this](MoverSetup s) { return Recorded<BallObjectGame>("Ball", s, 350); }, true},
        {"brick", [this](MoverSetup s) { return Recorded<BrickObjectGame>("Brick", s, 350); }, false},
    };
    const Vector3 p1(1, 0, 0), p2(3, 0, 2);
    const Vector3 e1(0, 350, 0), e2(20, 10, 0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MoverSetup s;
        s.defaultState = "Move";
        DynamicObjectGame* o = r.make(s);
        o->transform().SetPosition(p1);
        o->transform().SetLocalEulerAngles(e1);
        o->Record();
        o->transform().SetPosition(p2);
        o->transform().SetLocalEulerAngles(e2);
        if (r.animated) AnimatorOf(o)->Play("ball loop");
        o->Record();
        // Live state that the blend must replace or keep.
        o->ChangeState(static_cast<int>(S::Idle));
        if (auto* i = dynamic_cast<IAffectStateObject*>(o)) i->SetCurrentEffect(TypeAffectEnum::Stop);
        if (r.animated) {
            AnimatorOf(o)->Play("idle");
            AnimatorOf(o)->speed = 0;
        }
        o->Restore();
        ASSERT_EQ(RecordOf(o).InfoKeyDynamicFrames.size(), 2u);

        struct Blend {
            float interpolation;
            Vector3 position;
            Vector3 euler;
        } blends[] = {
            {1, p2, e2},
            {0.5f, {2, 0, 1}, {10, 180, 0}},
            {0.25f, {1.5f, 0, 0.5f}, {5, 265, 0}},
            {0, p1, e1},
        };
        for (const Blend& b : blends) {
            SCOPED_TRACE(b.interpolation);
            o->Revers(b.interpolation);
            EXPECT_NEAR(Vector3::Distance(o->transform().position(), b.position), 0, 1e-4f);
            ExpectSameRotation(o->transform().localEulerAngles(), b.euler);
            EXPECT_EQ(o->CurrentStateObject(), S::Move);  // copied from the keyframe
            if (auto* i = dynamic_cast<IAffectStateObject*>(o)) {
                EXPECT_EQ(i->CurrentEffect(), TypeAffectEnum::Stop);  // only the first keyframe clears it
            }
            if (r.animated) {
                EXPECT_EQ(StateName(o), "ball loop");
            }
        }
        if (auto* p = dynamic_cast<PeopleObjectGame*>(o)) {
            EXPECT_EQ(AnimatorOf(p)->speed, 1.0f);                        // the walk plays...
            EXPECT_FLOAT_EQ(AnimatorOf(p)->GetFloat("isRevers"), -3.0f);  // ...backwards
        }
        DestroyImmediate(&o->gameObject());
    }
}

// Two lights with a period of 0.05 s (a switch every fourth frame): the second
// keyframe finds them Open, the third Close, and after 20 frames they are Open.
// The player switches light A to Close before the rewind; B is left alone.
TEST_F(RewindPoseTest, ATrafficLightKeepsItsColourDuringARewindAndTakesItsFirstKeyframesAtTheStart) {
    InitTime(5, 1, 1e5f);
    struct Light {
        TrafficLightObjectGame* light;
        Animator* head;
        ZoneLightCross* zone;
        CarObjectGame* car;
    };
    auto make = [this](const char* name) {
        Light l;
        GameObject* go = GameObject::Create(name);
        l.light = go->AddComponent<TrafficLightObjectGame>();
        l.light->defaultStateObject = StaticStateObjectEnum::Close;
        l.light->timerChangeState = 0.05f;
        SetField(l.light, "isNeedSaveData", true);
        GameObject* headGo = GameObject::Create("Head", &go->transform());
        l.head = headGo->AddComponent<Animator>();
        l.head->SetController(gameplay_test::LightHeadController());
        l.light->trafficLights.resize(1);
        l.light->trafficLights[0].animator = Ref<Animator>(l.head);
        l.zone = GameObject::Create("Zone", &go->transform())->AddComponent<ZoneLightCross>();
        l.light->zoneLightCrosses = {Ref<ZoneLightCross>(l.zone)};
        l.light->Init();
        time->AddListenerObject(l.light);
        MoverSetup s;
        s.collider = true;
        s.path = {{0, 0, 50}, {0, 0, 60}};
        l.car = MakeMover<CarObjectGame>("Car", s);
        l.car->Init();
        l.zone->OnTriggerEnter(*l.car->gameObject().GetComponent<Collider>());
        return l;
    };
    Light a = make("LightA");
    Light b = make("LightB");
    Play();
    Step(20);
    Pause();
    for (const Light* l : {&a, &b}) {
        ASSERT_EQ(l->light->RecordInfo()->InfoKeyStaticFrames.size(), 4u);
        ASSERT_EQ(l->light->RecordInfo()->InfoKeyStaticFrames[1].StateObject, StaticStateObjectEnum::Open);
        ASSERT_EQ(l->light->RecordInfo()->InfoKeyStaticFrames[2].StateObject, StaticStateObjectEnum::Close);
        ASSERT_EQ(l->light->CurrentStateObject(), StaticStateObjectEnum::Open);
    }
    a.light->ChangeState(static_cast<int>(StaticStateObjectEnum::Close));  // the player's switch
    EXPECT_EQ(a.car->CurrentEffect(), TypeAffectEnum::Pause);
    const float secondTimer = b.light->RecordInfo()->InfoKeyStaticFrames[2].Timer;

    bool finished = false;
    time->RewindTimeToStart([&] { finished = true; });
    for (int frame = 1; frame <= 6; ++frame) {
        SCOPED_TRACE(frame);
        // The heads keep the colour they had; the timer follows the record.
        EXPECT_EQ(b.light->CurrentStateObject(), StaticStateObjectEnum::Open);
        EXPECT_TRUE(b.head->GetBool("isOpen"));
        EXPECT_EQ(b.car->CurrentEffect(), TypeAffectEnum::None);
        EXPECT_FLOAT_EQ(b.light->CurrentTimer(), secondTimer);
        EXPECT_EQ(a.light->CurrentStateObject(), StaticStateObjectEnum::Close);
        EXPECT_FALSE(a.head->GetBool("isOpen"));
        Step();
    }
    // Frame 7 reached the first keyframe: the light is as Init left it, with the first
    // keyframe's colour and timer and no car counted inside (the zones count them
    // again when their overlaps begin afresh), so no car is told anything.
    for (const Light* l : {&a, &b}) {
        SCOPED_TRACE(l->light->gameObject().name());
        const BasicStaticInfoKeyframes& first = l->light->RecordInfo()->InfoKeyStaticFrames.front();
        ASSERT_EQ(l->light->RecordInfo()->InfoKeyStaticFrames.size(), 1u);
        EXPECT_EQ(first.StateObject, StaticStateObjectEnum::Close);
        EXPECT_EQ(l->light->CurrentStateObject(), StaticStateObjectEnum::Close);
        EXPECT_FALSE(l->head->GetBool("isOpen"));
        EXPECT_EQ(l->light->CurrentTimer(), first.Timer);
        EXPECT_TRUE(l->light->EnterObjects().empty());
    }
    EXPECT_EQ(a.car->CurrentEffect(), TypeAffectEnum::Pause);  // held by the player's switch, not rewound
    EXPECT_EQ(b.car->CurrentEffect(), TypeAffectEnum::None);
    Step();
    EXPECT_TRUE(finished);
}
