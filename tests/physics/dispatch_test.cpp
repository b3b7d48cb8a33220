// Trigger handlers that change the world while events go out: destroying,
// disabling, enabling and moving objects, and asking for a nested step.
#include "physics_support.h"

namespace phys_test {
namespace {

// Handlers run inside the physics step, so each test installs them before Steps and reads the log
// afterwards. The expected logs also fix the order of delivery: the volume hears a pair's event
// before the body does, and one pair is finished before the next begins.
class DispatchTest : public PhysicsFixture {
protected:
    // A volume at x with a listener, and a body with a listener inside it.
    struct Scene {
        GameObject* volume;
        EventLog* volumeLog;
        GameObject* body;
        EventLog* bodyLog;
    };
    // The sphere of radius 0.5 sits at the centre of a box reaching 1 each way, so the pair enters
    // on the first step. Scenes 10 apart do not touch each other. Only the volume is a trigger and
    // only the other object has a body, which is enough for the pair to report.
    Scene Inside(const std::string& suffix, float x) {
        Scene s;
        s.volume = Object("V" + suffix, {x, 0, 0});
        Box(s.volume, {2, 2, 2}, true);
        s.volumeLog = Listen(s.volume);
        s.body = Object("B" + suffix, {x, 0, 0});
        Body(s.body);
        Sphere(s.body, 0.5f, false);
        s.bodyLog = Listen(s.body);
        return s;
    }
};

TEST_F(DispatchTest, HandlerDestroyingTheOtherObjectAtOnceIsSafe) {
    Scene a = Inside("1", 0);
    Inside("2", 10);
    // The raw pointer in the scene dangles once the object is destroyed; the Ref turns false
    // instead and can still be tested.
    Ref<GameObject> victim(a.body);
    a.volumeLog->onEnter = [](Collider& other) { DestroyImmediate(&other.gameObject()); };
    Steps(1);
    EXPECT_FALSE(victim);
    // The destroyed side hears nothing; the other pair is delivered in full.
    EXPECT_EQ(TakeLog(), (Lines{"V1: enter B1", "V2: enter B2", "B2: enter V2"}));
    EXPECT_EQ(world().overlapCount(), 1u);
    // The surviving volume gets no exit for an object that was destroyed, in this step or later.
    Steps(2);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(DispatchTest, HandlerDestroyingItsOwnObjectStopsItsOtherComponents) {
    Scene a = Inside("1", 0);
    Inside("2", 10);
    // A second listener on the volume, after the one that destroys the object.
    EventLog* second = Listen(a.volume);
    a.volumeLog->onEnter = [&](Collider&) { DestroyImmediate(a.volume); };
    Steps(1);
    // V1 appears once because EventLog writes its line before calling the handler. The second
    // listener would have written the same line again, and B1, whose turn comes after the
    // volume's, hears nothing of a volume that is gone.
    EXPECT_EQ(TakeLog(), (Lines{"V1: enter B1", "V2: enter B2", "B2: enter V2"}));
    (void)second;
    // B1, V2 and B2 are left.
    EXPECT_EQ(world().colliderCount(), 3u);
}

TEST_F(DispatchTest, HandlerDestroyingTheOtherObjectLaterKeepsThisStepWhole) {
    Scene a = Inside("1", 0);
    Ref<GameObject> victim(a.body);
    // Destroy waits until the end of the frame, unlike DestroyImmediate, so the body still hears
    // its side of the event.
    a.volumeLog->onEnter = [](Collider& other) { Destroy(&other.gameObject()); };
    Steps(1);
    EXPECT_FALSE(victim);  // gone at the end of that frame
    EXPECT_EQ(TakeLog(), (Lines{"V1: enter B1", "B1: enter V1"}));
    Steps(2);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(a.volumeLog->exits, 0);
}

TEST_F(DispatchTest, HandlerDestroyingAVolumeWithEventsPendingDropsThem) {
    // One body in two volumes: the first volume's handler destroys the second volume.
    GameObject* v1 = Object("V1");
    Box(v1, {2, 2, 2}, true);
    EventLog* l1 = Listen(v1);
    GameObject* v2 = Object("V2");
    Box(v2, {2, 2, 2}, true);
    Listen(v2);
    GameObject* body = Object("B");
    Body(body);
    Sphere(body, 0.5f, false);
    Listen(body);
    // V1 is served before V2, so the V2 pair is already found but not yet delivered when its
    // volume goes. The two volumes never report each other, as neither has a body.
    l1->onEnter = [&](Collider&) { DestroyImmediate(v2); };
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"V1: enter B", "B: enter V1"}));
}

TEST_F(DispatchTest, HandlerDisablingAColliderDropsItsLaterEventsAndSendsNoExit) {
    GameObject* v1 = Object("V1");
    Box(v1, {2, 2, 2}, true);
    EventLog* l1 = Listen(v1);
    GameObject* v2 = Object("V2");
    Box(v2, {2, 2, 2}, true);
    Listen(v2);
    GameObject* body = Object("B");
    Body(body);
    Collider* bc = Sphere(body, 0.5f, false);
    Listen(body);
    l1->onEnter = [&](Collider& other) { other.set_enabled(false); };
    Steps(1);
    // The event that had begun reaches both sides; the body's enter into V2 is dropped.
    EXPECT_EQ(TakeLog(), (Lines{"V1: enter B", "B: enter V1"}));
    Steps(2);
    EXPECT_TRUE(TakeLog().empty());
    // Disabling forgot both overlaps, so enabling the collider makes both volumes enter again,
    // although nothing moved.
    bc->set_enabled(true);
    // Without this the handler would disable the collider again on the first new event and the V2
    // lines would be lost.
    l1->onEnter = nullptr;
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"V1: enter B", "B: enter V1", "V2: enter B", "B: enter V2"}));
}

TEST_F(DispatchTest, HandlerReEnablingAColliderStartsAFreshOverlapNextStep) {
    Scene a = Inside("1", 0);
    Collider* bc = a.body->GetComponent<Collider>();
    bool done = false;
    a.volumeLog->onEnter = [&](Collider&) {
        // The restarted overlap calls this handler again. Without the guard it would toggle the
        // collider on every step and the third step would never be quiet.
        if (done) return;
        done = true;
        bc->set_enabled(false);
        bc->set_enabled(true);
    };
    Steps(1);
    // Switching off and on ends the old overlap without an exit. The new one is not delivered in
    // the step already running but in the next.
    EXPECT_EQ(TakeLog(), (Lines{"V1: enter B1", "B1: enter V1"}));
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"V1: enter B1", "B1: enter V1"}));
    Steps(1);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(DispatchTest, HandlerEnablingAColliderInsideAVolumeEntersAtTheNextStep) {
    Scene a = Inside("1", 0);
    GameObject* late = Object("Late", {0.5f, 0, 0});
    Body(late);
    Collider* lc = Sphere(late, 0.5f, false);
    lc->set_enabled(false);
    a.volumeLog->onEnter = [&](Collider&) { lc->set_enabled(true); };
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"V1: enter B1", "B1: enter V1"}));
    Steps(1);
    // Late has no listener, so only the volume's side shows. Late and B1 also overlap, but neither
    // is a trigger.
    EXPECT_EQ(TakeLog(), (Lines{"V1: enter Late"}));
}

TEST_F(DispatchTest, HandlerMovingTheOtherObjectOutExitsAtTheNextStep) {
    Scene a = Inside("1", 0);
    a.volumeLog->onEnter = [](Collider& other) { other.transform().SetPosition({50, 0, 0}); };
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"V1: enter B1", "B1: enter V1"}));
    // Overlaps are worked out once per step, so the move made during delivery shows as an exit
    // only now.
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"V1: exit B1", "B1: exit V1"}));
}

TEST_F(DispatchTest, NestedStepFromAHandlerIsRefused) {
    Scene a = Inside("1", 0);
    LogCapture capture;
    a.volumeLog->onEnter = [&](Collider&) { world().Step(); };
    Steps(1);
    EXPECT_EQ(capture.Count(LogLevel::Error, "called from a trigger handler"), 1);
    EXPECT_EQ(TakeLog(), (Lines{"V1: enter B1", "B1: enter V1"}));
    // The refused call is not counted, and the outer step still went on to deliver the body's
    // side.
    EXPECT_EQ(world().stats().steps, 1u);
}

TEST_F(DispatchTest, ComponentAddedByAHandlerHearsFromTheNextEvent) {
    Scene a = Inside("1", 0);
    a.volumeLog->onEnter = [&](Collider&) {
        EventLog* extra = Listen(a.volume);
        extra->out = nullptr;  // counts only
        // Adding many components while the volume's own are being called can move the list in
        // memory, so delivery must not rely on its old storage or length.
        for (int i = 0; i < 20; ++i)
            a.volume->AddComponent<EventLog>();  // force the list to grow
    };
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"V1: enter B1", "B1: enter V1"}));
    std::vector<EventLog*> logs = a.volume->GetComponents<EventLog>();
    int heard = 0;
    for (EventLog* l : logs)
        heard += l->enters;
    // The volume now has 22 listeners: the first, the extra one and 20 more. The sum is 1 because
    // only the first was there when the event began.
    EXPECT_EQ(heard, 1);
}

TEST_F(DispatchTest, DisabledComponentsDoNotHear) {
    Scene a = Inside("1", 0);
    // Only the listener is off. The volume's collider still works, so the body hears as usual.
    a.volumeLog->set_enabled(false);
    Steps(1);
    EXPECT_EQ(TakeLog(), (Lines{"B1: enter V1"}));
}

TEST_F(DispatchTest, ExitHandlerDestroyingTheBodysObjectIsSafe) {
    GameObject* zone = Object("Zone");
    Box(zone, {1, 1, 1}, true);
    EventLog* zl = Listen(zone);
    GameObject* car = Object("Car", {-3, 0, 0});
    Move(car, {0.5f, 0, 0});
    GameObject* front = Object("Front", {0.5f, 0, 0}, car);
    Box(front, {0.5f, 0.5f, 0.5f}, true);
    GameObject* back = Object("Back", {-0.5f, 0, 0}, car);
    Box(back, {0.5f, 0.5f, 0.5f}, true);
    Listen(car);
    Ref<GameObject> carRef(car);
    // The handler goes from the part that left to the body's object, so the car goes with both
    // parts while Back is still in the zone. With the car at x = 0.5, Front spans 0.75 to 1.25,
    // past the zone's edge at 0.5, and Back spans -0.25 to 0.25.
    zl->onExit = [&](Collider& other) { DestroyImmediate(&other.attachedRigidbody()->gameObject()); };
    Steps(20);
    EXPECT_FALSE(carRef);
    Lines got = TakeLog();
    ASSERT_FALSE(got.empty());
    // Nothing may follow this line: no exit for Back, and none heard by the car.
    EXPECT_EQ(got.back(), "Zone: exit Front");
    EXPECT_EQ(world().colliderCount(), 1u);
    EXPECT_EQ(world().overlapCount(), 0u);
}

}  // namespace
}  // namespace phys_test
