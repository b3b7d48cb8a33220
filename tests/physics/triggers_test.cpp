// Trigger enter and exit events: bodies moving through volumes, several
// volumes, disabling and enabling inside, bodies with several colliders, who
// reports and who does not, and the order of events.
#include "physics_support.h"

namespace phys_test {
namespace {

class TriggerTest : public PhysicsFixture {};

// ---- One body through one volume. ----

enum class Kind { Box, Sphere, Capsule };
struct PassCase {
    const char* name;
    Kind body;
    bool bodyIsTrigger;
    Vector3 bodyEuler;
    Kind volume;
    bool volumeIsTrigger;
    Vector3 volumeEuler;
};

const PassCase kPasses[] = {
    {"sphere through a box trigger", Kind::Sphere, false, {}, Kind::Box, true, {}},
    {"capsule through a turned box trigger", Kind::Capsule, false, {}, Kind::Box, true, {0, 45, 0}},
    {"lying capsule through a sphere trigger", Kind::Capsule, false, {0, 0, 90}, Kind::Sphere, true, {}},
    {"turned box through a capsule trigger", Kind::Box, false, {30, 20, 10}, Kind::Capsule, true, {}},
    {"trigger sphere through a solid box", Kind::Sphere, true, {}, Kind::Box, false, {}},
    {"trigger box through a trigger box", Kind::Box, true, {0, 30, 0}, Kind::Box, true, {0, 60, 0}},
};

TEST_F(TriggerTest, BodyPassingThroughAVolumeEntersAndExitsExactlyOnce) {
    for (const PassCase& c : kPasses) {
        SCOPED_TRACE(c.name);
        auto shape = [&](GameObject* go, Kind k, bool trigger) -> Collider* {
            switch (k) {
                case Kind::Box:
                    return Box(go, {1, 1, 1}, trigger);
                case Kind::Sphere:
                    return Sphere(go, 0.5f, trigger);
                case Kind::Capsule:
                    return Capsule(go, 0.4f, 1.6f, 1, trigger);
            }
            return nullptr;
        };
        GameObject* volume = Object("Volume");
        volume->transform().SetLocalEulerAngles(c.volumeEuler);
        Collider* vc = shape(volume, c.volume, c.volumeIsTrigger);
        EventLog* vl = Listen(volume);
        GameObject* body = Object("Body", {-5, 0, 0});
        body->transform().SetLocalEulerAngles(c.bodyEuler);
        Collider* bc = shape(body, c.body, c.bodyIsTrigger);
        Move(body, {0.25f, 0, 0});
        EventLog* bl = Listen(body);

        int enteredAt = -1, exitedAt = -1;
        for (int step = 1; step <= 40; ++step) {
            Steps(1);
            bool now = world().IsOverlapping(*vc, *bc);
            // The reported overlap is the exact shape overlap after the step's move.
            EXPECT_EQ(now, Physics::Overlap(*vc, *bc)) << "step " << step;
            if (vl->enters == 1 && enteredAt < 0) enteredAt = step;
            if (vl->exits == 1 && exitedAt < 0) exitedAt = step;
        }
        EXPECT_EQ(vl->enters, 1);
        EXPECT_EQ(vl->exits, 1);
        EXPECT_EQ(bl->enters, 1);
        EXPECT_EQ(bl->exits, 1);
        EXPECT_GT(enteredAt, 10);  // not before the body comes near (x = -2.5 at step 10)
        EXPECT_LT(exitedAt, 31);   // gone by x = +2.5
        EXPECT_EQ(TakeLog(), (Lines{"Volume: enter Body", "Body: enter Volume", "Volume: exit Body",
                                    "Body: exit Volume"}));
        DestroyImmediate(volume);
        DestroyImmediate(body);
        EXPECT_EQ(world().colliderCount(), 0u);
    }
}

TEST_F(TriggerTest, EnterComesInTheStepTheMoveLands) {
    GameObject* volume = Object("Volume");
    Box(volume, {2, 2, 2}, true);
    Listen(volume);
    GameObject* body = Object("Body", {-3, 0, 0});
    Sphere(body, 0.5f, false);
    Move(body, {1, 0, 0});
    // After step 1 the sphere spans -2.5..-1.5 (out); after step 2, -1.5..-0.5 (in).
    Steps(1);
    EXPECT_TRUE(TakeLog().empty());
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"Volume: enter Body"}));
    // Inside from x=-1 to x=1; out once it spans 1.5..2.5, at step 5.
    Steps(2);
    EXPECT_TRUE(TakeLog().empty());
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"Volume: exit Body"}));
}

TEST_F(TriggerTest, ColliderCreatedInsideAVolumeEntersAtTheFirstStep) {
    GameObject* volume = Object("Volume");
    Box(volume, {4, 4, 4}, true);
    Listen(volume);
    GameObject* body = Object("Body");
    Body(body);
    Sphere(body, 0.5f, false);
    EXPECT_TRUE(TakeLog().empty());
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"Volume: enter Body"}));
    Steps(5);
    EXPECT_TRUE(TakeLog().empty());  // staying inside reports nothing
}

// ---- Several volumes. ----

TEST_F(TriggerTest, TwoVolumesInARow) {
    GameObject* a = Object("A", {-2, 0, 0});
    Box(a, {1, 1, 1}, true);
    Listen(a);
    GameObject* b = Object("B", {2, 0, 0});
    Box(b, {1, 1, 1}, true);
    Listen(b);
    GameObject* body = Object("Body", {-5, 0, 0});
    Sphere(body, 0.25f, false);
    Move(body, {0.25f, 0, 0});
    Listen(body);
    Steps(40);
    EXPECT_EQ(TakeLog(), (Lines{"A: enter Body", "Body: enter A", "A: exit Body", "Body: exit A",
                                "B: enter Body", "Body: enter B", "B: exit Body", "Body: exit B"}));
}

TEST_F(TriggerTest, TwoOverlappingVolumes) {
    GameObject* a = Object("A", {-0.5f, 0, 0});
    Box(a, {2, 2, 2}, true);
    Listen(a);
    GameObject* b = Object("B", {0.5f, 0, 0});
    Box(b, {2, 2, 2}, true);
    Listen(b);
    GameObject* body = Object("Body", {-5, 0, 0});
    Sphere(body, 0.25f, false);
    Move(body, {0.25f, 0, 0});
    Steps(40);
    EXPECT_EQ(TakeLog(), (Lines{"A: enter Body", "B: enter Body", "A: exit Body", "B: exit Body"}));
}

TEST_F(TriggerTest, LeavingOneVolumeAndEnteringTheNextInOneStepExitsFirst) {
    // A spans x -0.9..-0.1 and B 0.1..0.9; the small body jumps from A's middle to B's.
    GameObject* b = Object("B", {0.5f, 0, 0});  // created first: the lower id
    Box(b, {0.8f, 1, 1}, true);
    Listen(b);
    GameObject* a = Object("A", {-0.5f, 0, 0});
    Box(a, {0.8f, 1, 1}, true);
    Listen(a);
    GameObject* body = Object("Body", {-1.5f, 0, 0});
    Sphere(body, 0.1f, false);
    Move(body, {1, 0, 0});
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"A: enter Body"}));
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"A: exit Body", "B: enter Body"}));
}

// ---- Disabling and enabling inside. ----

struct ToggleCase {
    const char* name;
    // Switches the body's or the volume's collider off (false) or on (true).
    void (*toggle)(GameObject* body, GameObject* volume, bool on);
};

const ToggleCase kToggles[] = {
    {"body collider component",
     [](GameObject* b, GameObject*, bool on) { b->GetComponent<Collider>()->set_enabled(on); }},
    {"body object", [](GameObject* b, GameObject*, bool on) { b->SetActive(on); }},
    {"volume collider component",
     [](GameObject*, GameObject* v, bool on) { v->GetComponent<Collider>()->set_enabled(on); }},
    {"volume object", [](GameObject*, GameObject* v, bool on) { v->SetActive(on); }},
    {"parent of the volume",
     [](GameObject*, GameObject* v, bool on) { v->transform().parent()->gameObject().SetActive(on); }},
};

TEST_F(TriggerTest, DisablingInsideEndsTheOverlapWithoutExitAndReEnablingEntersAfresh) {
    for (const ToggleCase& c : kToggles) {
        SCOPED_TRACE(c.name);
        GameObject* holder = Object("Holder");
        GameObject* volume = Object("Volume", {}, holder);
        Box(volume, {4, 4, 4}, true);
        EventLog* vl = Listen(volume);
        GameObject* body = Object("Body");
        Sphere(body, 0.5f, false);
        Body(body);
        EventLog* bl = Listen(body);
        Steps(1);
        EXPECT_EQ(TakeLog(), (Lines{"Volume: enter Body", "Body: enter Volume"}));

        c.toggle(body, volume, false);
        EXPECT_EQ(world().overlapCount(), 0u);  // ends at once
        Steps(3);
        EXPECT_TRUE(TakeLog().empty());
        EXPECT_EQ(vl->exits + bl->exits, 0);

        c.toggle(body, volume, true);
        EXPECT_TRUE(TakeLog().empty());  // not before the next step
        Steps(1);
        EXPECT_EQ(TakeLog(), (Lines{"Volume: enter Body", "Body: enter Volume"}));
        Steps(2);
        EXPECT_TRUE(TakeLog().empty());

        // Off and on again between two steps is still a fresh overlap.
        c.toggle(body, volume, false);
        c.toggle(body, volume, true);
        Steps(1);
        EXPECT_EQ(TakeLog(), (Lines{"Volume: enter Body", "Body: enter Volume"}));
        EXPECT_EQ(vl->exits + bl->exits, 0);
        DestroyImmediate(holder);
        DestroyImmediate(body);
    }
}

TEST_F(TriggerTest, DestroyingInsideSendsNoExit) {
    GameObject* volume = Object("Volume");
    Box(volume, {4, 4, 4}, true);
    EventLog* vl = Listen(volume);
    GameObject* body = Object("Body");
    Sphere(body, 0.5f, false);
    Body(body);
    Steps(1);
    EXPECT_EQ(vl->enters, 1);
    Destroy(body);
    Steps(3);
    EXPECT_EQ(vl->exits, 0);
    EXPECT_EQ(world().overlapCount(), 0u);
    EXPECT_EQ(world().colliderCount(), 1u);
    EXPECT_EQ(world().bodyCount(), 0u);
}

TEST_F(TriggerTest, ColliderEnabledInsideAfterTheBodyArrivedEntersOnce) {
    GameObject* volume = Object("Volume");
    Box(volume, {4, 4, 4}, true);
    Listen(volume);
    GameObject* body = Object("Body");
    Body(body);
    Collider* c = Sphere(body, 0.5f, false);
    c->set_enabled(false);
    Steps(2);
    EXPECT_TRUE(TakeLog().empty());
    c->set_enabled(true);
    Steps(2);
    EXPECT_EQ(TakeLog(), (Lines{"Volume: enter Body"}));
}

// ---- Bodies made of several colliders. ----

// A car: a body with a solid box on its own object and two trigger zones on children.
struct Car {
    GameObject* root;
    GameObject* front;
    GameObject* back;
};

TEST_F(TriggerTest, BodyWithChildCollidersReportsPerColliderAndEachIsHeardOnlyByItsOwnObject) {
    GameObject* zone = Object("Zone", {0, 0, 0});
    Box(zone, {1, 1, 1}, true);
    Listen(zone);
    Car car{Object("Car", {-6, 0, 0}), nullptr, nullptr};
    Box(car.root, {2, 1, 1}, false);
    car.front = Object("Front", {1.25f, 0, 0}, car.root);
    Box(car.front, {0.5f, 1, 1}, true);
    car.back = Object("Back", {-1.25f, 0, 0}, car.root);
    Box(car.back, {0.5f, 1, 1}, true);
    Move(car.root, {0.5f, 0, 0});
    Listen(car.root);
    Listen(car.front);
    Listen(car.back);

    // Its own parts touch each other all along and never report.
    Steps(1);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(world().overlapCount(), 0u);

    Steps(24);  // the car drives from x=-6 through the zone to x=+6.5
    Lines got = TakeLog();
    // Per collider: one enter and one exit, heard by the zone and by the collider's
    // own object only; the body's object hears its own box, not its children's.
    auto count = [&](const std::string& line) { return std::count(got.begin(), got.end(), line); };
    EXPECT_EQ(count("Zone: enter Front"), 1);
    EXPECT_EQ(count("Zone: enter Car"), 1);
    EXPECT_EQ(count("Zone: enter Back"), 1);
    EXPECT_EQ(count("Zone: exit Front"), 1);
    EXPECT_EQ(count("Zone: exit Car"), 1);
    EXPECT_EQ(count("Zone: exit Back"), 1);
    EXPECT_EQ(count("Front: enter Zone"), 1);
    EXPECT_EQ(count("Back: enter Zone"), 1);
    EXPECT_EQ(count("Car: enter Zone"), 1);
    EXPECT_EQ(count("Car: exit Zone"), 1);
    EXPECT_EQ(count("Front: exit Zone"), 1);
    EXPECT_EQ(count("Back: exit Zone"), 1);
    EXPECT_EQ(got.size(), 12u);
    // The front zone arrives first and the back zone leaves last.
    EXPECT_EQ(got.front(), "Zone: enter Front");
    EXPECT_EQ(got.back(), "Back: exit Zone");
}

TEST_F(TriggerTest, ChildColliderEventGoesToItsObjectAndNotToTheBodysObject) {
    GameObject* zone = Object("Zone");
    Box(zone, {4, 4, 4}, true);
    GameObject* car = Object("Car");
    Body(car);
    GameObject* sensor = Object("Sensor", {}, car);
    Sphere(sensor, 0.5f, true);
    EventLog* body = Listen(car);
    Listen(sensor);
    EventLog* own = Listen(zone);
    Steps(1);
    // The other collider's object is the object it sits on, not the body's.
    EXPECT_EQ(TakeLog(), (Lines{"Zone: enter Sensor", "Sensor: enter Zone"}));
    EXPECT_EQ(own->enters, 1);
    EXPECT_EQ(body->enters, 0);
}

TEST_F(TriggerTest, OtherColliderLeadsToItsObjectsComponents) {
    struct Target {
        virtual ~Target() = default;
        virtual int Id() const = 0;
    };
    class Pedestrian : public Component, public Target {
    public:
        int Id() const override { return 42; }
        const TypeInfo& GetTypeInfo() const override { return Component::StaticType(); }
    };
    GameObject* hatch = Object("Hatch");
    Box(hatch, {2, 2, 2}, true);
    EventLog* log = Listen(hatch);
    int seen = 0;
    log->onEnter = [&](Collider& other) {
        if (Target* t = other.gameObject().GetComponent<Target>()) seen = t->Id();
    };
    GameObject* person = Object("Person", {0.5f, 0, 0});
    Body(person);
    Capsule(person, 0.3f, 1.8f, 1, false);
    person->AddComponent<Pedestrian>();
    Steps(1);
    EXPECT_EQ(seen, 42);
}

// ---- Who reports. ----

struct PairCase {
    const char* name;
    bool bodyA, triggerA, bodyB, triggerB;
    bool reports;
};

const PairCase kPairs[] = {
    {"static trigger and static solid", false, true, false, false, false},
    {"two static triggers", false, true, false, true, false},
    {"two static solids", false, false, false, false, false},
    {"two solid bodies", true, false, true, false, false},
    {"solid body and static solid", true, false, false, false, false},
    {"solid body and static trigger", true, false, false, true, true},
    {"trigger body and static solid", true, true, false, false, true},
    {"trigger body and solid body", true, true, true, false, true},
    {"two trigger bodies", true, true, true, true, true},
};

TEST_F(TriggerTest, OnlyPairsWithATriggerAndABodyReport) {
    for (const PairCase& c : kPairs) {
        SCOPED_TRACE(c.name);
        GameObject* a = Object("A");
        Box(a, {2, 2, 2}, c.triggerA);
        if (c.bodyA) Body(a);
        EventLog* la = Listen(a);
        GameObject* b = Object("B", {0.5f, 0, 0});
        Sphere(b, 1, c.triggerB);
        if (c.bodyB) Body(b);
        EventLog* lb = Listen(b);
        Steps(2);
        // Moving one by its transform into and out of the other changes nothing either.
        b->transform().SetPosition({10, 0, 0});
        Steps(1);
        b->transform().SetPosition({0.2f, 0, 0});
        Steps(1);
        int expected = c.reports ? 2 : 0;
        EXPECT_EQ(la->enters, expected);
        EXPECT_EQ(lb->enters, expected);
        EXPECT_EQ(la->exits, expected / 2);
        EXPECT_EQ(lb->exits, expected / 2);
        DestroyImmediate(a);
        DestroyImmediate(b);
        TakeLog();
    }
}

TEST_F(TriggerTest, TwoTriggersOfOneBodyNeverReportEachOther) {
    GameObject* body = Object("Body");
    Body(body);
    Sphere(body, 1, true);
    GameObject* part = Object("Part", {0.5f, 0, 0}, body);
    Box(part, {1, 1, 1}, true);
    Listen(body);
    Listen(part);
    Steps(3);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(TriggerTest, AddingOrRemovingABodyStartsOrEndsReporting) {
    GameObject* zone = Object("Zone");
    Box(zone, {4, 4, 4}, true);
    Listen(zone);
    GameObject* crate = Object("Crate");
    Box(crate, {1, 1, 1}, false);
    Steps(2);
    EXPECT_TRUE(TakeLog().empty());  // two static colliders
    Rigidbody* rb = Body(crate);
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"Zone: enter Crate"}));
    // With the body gone the pair no longer reports, and the overlap ends as an exit.
    rb->set_enabled(false);
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"Zone: exit Crate"}));
    rb->set_enabled(true);
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"Zone: enter Crate"}));
}

TEST_F(TriggerTest, StaticColliderReparentedUnderABodyMovesWithIt) {
    GameObject* zone = Object("Zone", {5, 0, 0});
    Box(zone, {2, 2, 2}, true);
    Listen(zone);
    GameObject* cart = Object("Cart");
    Move(cart, {0.5f, 0, 0});
    GameObject* load = Object("Load");
    Sphere(load, 0.25f, false);
    Steps(1);
    load->transform().SetParent(&cart->transform(), false);
    Steps(10);  // the cart reaches x = 5.5, inside the zone, carrying the load
    EXPECT_EQ(TakeLog(), (Lines{"Zone: enter Load"}));
    EXPECT_NEAR(load->transform().position().x, 5.5f, 1e-4f);
    // Taken off the cart it is static again: the overlap ends.
    load->transform().SetParent(nullptr, true);
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"Zone: exit Load"}));
}

TEST_F(TriggerTest, SwitchingIsTriggerStartsAndEndsReporting) {
    GameObject* wall = Object("Wall");
    BoxCollider* wc = Box(wall, {4, 4, 4}, false);
    Listen(wall);
    GameObject* body = Object("Body");
    Body(body);
    Sphere(body, 0.5f, false);
    Steps(1);
    EXPECT_TRUE(TakeLog().empty());
    wc->isTrigger = true;
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"Wall: enter Body"}));
    wc->isTrigger = false;
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"Wall: exit Body"}));
}

TEST_F(TriggerTest, StaticVolumeMovedOrResizedByCodeIsSeen) {
    GameObject* zone = Object("Zone", {10, 0, 0});
    BoxCollider* zc = Box(zone, {1, 1, 1}, true);
    Listen(zone);
    GameObject* body = Object("Body");
    Body(body);
    Sphere(body, 0.5f, false);
    Steps(1);
    EXPECT_TRUE(TakeLog().empty());
    zone->transform().SetPosition({0.5f, 0, 0});
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"Zone: enter Body"}));
    zc->size = {0.1f, 0.1f, 0.1f};
    zc->center = {1, 0, 0};  // now spans x 1.45..1.55, beyond the sphere
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"Zone: exit Body"}));
}

// ---- Order. ----

TEST_F(TriggerTest, EventsOfOneStepComeInPairOrderLowerIdFirst) {
    // Volumes are created first, so each pair's volume side has the lower id.
    std::vector<GameObject*> volumes;
    for (int k = 0; k < 3; ++k) {
        volumes.push_back(Object("V" + std::to_string(k), {k * 10.0f, 0, 0}));
        Box(volumes.back(), {2, 2, 2}, true);
        Listen(volumes.back());
    }
    // Bodies are created in reverse, each inside one volume.
    for (int k = 2; k >= 0; --k) {
        GameObject* b = Object("B" + std::to_string(k), {k * 10.0f, 0, 0});
        Body(b);
        Sphere(b, 0.5f, false);
        Listen(b);
    }
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"V0: enter B0", "B0: enter V0", "V1: enter B1", "B1: enter V1",
                                "V2: enter B2", "B2: enter V2"}));
}

Lines RunScene() {
    Engine e;
    std::vector<std::string> out;
    auto make = [&](const std::string& name, Vector3 p) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(p);
        auto* l = go->AddComponent<EventLog>();
        l->out = &out;
        return go;
    };
    for (int k = 0; k < 6; ++k) {
        GameObject* v = make("V" + std::to_string(k), {k * 2.0f - 5, 0, (k % 2) * 0.5f});
        v->AddComponent<BoxCollider>()->isTrigger = true;
    }
    for (int k = 0; k < 8; ++k) {
        GameObject* b = make("B" + std::to_string(k), {-8.0f + k, 0, 0});
        b->AddComponent<SphereCollider>()->radius = 0.3f + 0.05f * k;
        b->AddComponent<Rigidbody>();
        b->AddComponent<Mover>()->step = {(k % 2 ? -0.3f : 0.35f), 0, 0.01f * k};
    }
    for (int i = 0; i < 80; ++i)
        e.Frame(0.02);
    return out;
}

TEST(TriggerOrder, TheSameSceneGivesTheSameEvents) {
    Lines first = RunScene();
    Lines second = RunScene();
    EXPECT_GT(first.size(), 20u);
    EXPECT_EQ(first, second);
}

// A scene put back to its start forgets what overlapped: every overlap ends with its
// exits at once, and the pairs still overlapping enter again at the next step.
TEST_F(TriggerTest, EndingAllOverlapsSendsTheExitsNowAndTheEntersAgainAtTheNextStep) {
    GameObject* zone = Object("Zone");
    Box(zone, {4, 4, 4}, true);
    Listen(zone);
    GameObject* inside = Object("Inside", {0.5f, 0, 0});
    Body(inside);
    Box(inside, {1, 1, 1}, false);
    Listen(inside);
    GameObject* away = Object("Away", {20, 0, 0});
    Body(away);
    Box(away, {1, 1, 1}, false);
    Steps(1);
    ASSERT_EQ(TakeLog(), (Lines{"Zone: enter Inside", "Inside: enter Zone"}));
    ASSERT_EQ(world().overlapCount(), 1u);

    world().EndAllOverlaps();
    EXPECT_EQ(TakeLog(), (Lines{"Zone: exit Inside", "Inside: exit Zone"}));
    EXPECT_EQ(world().overlapCount(), 0u);
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"Zone: enter Inside", "Inside: enter Zone"}));
    world().EndAllOverlaps();
    world().EndAllOverlaps();  // nothing left to end
    EXPECT_EQ(TakeLog(), (Lines{"Zone: exit Inside", "Inside: exit Zone"}));

    // From inside a handler it is refused, as a step would be.
    LogCapture capture;
    EventLog* handler = Listen(away);
    handler->onEnter = [this](Collider&) { world().EndAllOverlaps(); };
    away->transform().SetPosition({0, 0, 0});
    Steps(1);
    EXPECT_EQ(capture.Count(LogLevel::Error, "EndAllOverlaps called from a trigger handler"), 1);
    EXPECT_EQ(world().overlapCount(), 2u);
}

}  // namespace
}  // namespace phys_test
