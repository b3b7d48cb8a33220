// Clips on parts of a model: sampling, speeds, playing backwards, game time,
// cross-fades and material colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation.h"

using namespace engine;

namespace {

// The unnamed namespace gives this file its own copy, so it does not clash with the helper of the
// same name in the controller tests.
std::string Join(const std::vector<ContentProblem>& problems) {
    std::string out;
    for (auto& p : problems)
        out += p.ToString() + "\n";
    return out;
}

// A body that rises 10 units over its 2-second clip; "isRevers" multiplies the speed.
const char* kRise = R"({
  "parameters": [{"name": "isRevers", "type": "Float", "defaultFloat": 1}],
  "states": [{"name": "rise", "clip": "rise", "speedParameter": "isRevers"}],
  "clips": [{"name": "rise", "curves": [{"path": "Body", "property": "localPosition.y", "keys": [[0, 0], [2, 10]]}]}]
})";

// Each test gets a new fixture. The engine is a member, so it is constructed before SetUp creates
// the objects; the raw pointers only refer to them.
class PoseTest : public ::testing::Test {
protected:
    // Builds Person, with Body below it and LegL below Body. Curve paths are relative to the
    // object with the animator, so the clips say "Body" and "Body/LegL". The body's x and z are
    // not zero, so a clip that wrongly wrote those axes would be noticed.
    void SetUp() override {
        root = GameObject::Create("Person");
        body = GameObject::Create("Body", &root->transform());
        leg = GameObject::Create("LegL", &body->transform());
        body->transform().SetLocalPosition({0.5f, 0, 0.25f});
    }
    // Uses EXPECT because ASSERT returns without a value and so cannot be used in a function that
    // returns a pointer. A bad controller is therefore reported, but the test goes on.
    Animator* Attach(const char* json) {
        std::vector<ContentProblem> problems;
        auto c = ParseAnimatorController(Json::parse(json), "test.json", &problems);
        EXPECT_TRUE(c) << Join(problems);
        auto* a = root->AddComponent<Animator>();
        a->SetController(c);
        return a;
    }
    // Time moves in whole frames of 0.1 s unless told otherwise, so five frames are half a second.
    // The expected values in the tests are worked out from this.
    void Run(int frames, double dt = 0.1) {
        for (int i = 0; i < frames; ++i)
            engine.Frame(dt);
    }
    float BodyY() const { return body->transform().localPosition().y; }

    Engine engine;
    GameObject* root = nullptr;
    GameObject* body = nullptr;
    GameObject* leg = nullptr;
};

}  // namespace

TEST_F(PoseTest, AClipMovesAChildAndLeavesOtherAxesAlone) {
    Attach(kRise);
    Run(5);
    // The clip rises 5 units per second, so 0.5 s gives 2.5.
    EXPECT_NEAR(BodyY(), 2.5f, 1e-4f);
    Vector3 p = body->transform().localPosition();
    EXPECT_FLOAT_EQ(p.x, 0.5f);
    EXPECT_FLOAT_EQ(p.z, 0.25f);
    Run(20);  // a clip that does not loop holds its last pose
    EXPECT_NEAR(BodyY(), 10.0f, 1e-4f);
}

TEST_F(PoseTest, TheSpeedParameterScalesAndReversesPlayback) {
    Animator* a = Attach(kRise);
    Run(5);  // 0.5 s of clip time
    a->SetFloat("isRevers", 2);
    Run(5);  // 1.0 s more
    // 0.5 s at speed 1 and 0.5 s at speed 2 make 1.5 s of clip time, and 1.5 * 5 = 7.5. The new
    // speed applies from the change onwards and does not rescale the time already played.
    EXPECT_NEAR(BodyY(), 7.5f, 1e-3f);
    a->SetFloat("isRevers", -1);
    Run(5);  // back 0.5 s
    // At -1 the clip time goes from 1.5 s back to 1.0 s, which is height 5 and half of the
    // 2-second clip.
    EXPECT_NEAR(BodyY(), 5.0f, 1e-3f);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).speedMultiplier, -1);
}

TEST_F(PoseTest, ANegativeAnimatorSpeedPlaysBackwards) {
    Animator* a = Attach(kRise);
    Run(10);
    a->speed = -0.5f;
    Run(10);  // back half a second
    // One second forward, then one second at -0.5, leaves 0.5 s of clip time, so 2.5. A speed of 0
    // then holds that pose.
    EXPECT_NEAR(BodyY(), 2.5f, 1e-3f);
    a->speed = 0;
    Run(10);
    EXPECT_NEAR(BodyY(), 2.5f, 1e-3f);
}

TEST_F(PoseTest, BackwardsPlaybackOfALoopWrapsAround) {
    Animator* a = Attach(R"({"parameters": [{"name": "isRevers", "type": "Float", "defaultFloat": -1}],
        "states": [{"name": "walk", "clip": "walk", "loop": true, "speedParameter": "isRevers"}],
        "clips": [{"name": "walk", "curves": [{"path": "Body", "property": "localPosition.y", "keys": [[0, 0], [1, 10]]}]}]})");
    Run(3);
    // The reported time is not wrapped and goes below zero; only the sampling wraps. -0.3 is read
    // from the clip at 0.7, which gives height 7.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, -0.3f, 1e-4f);
    EXPECT_NEAR(BodyY(), 7.0f, 1e-3f);
}

TEST_F(PoseTest, ATimeScaleOfZeroFreezesAnimators) {
    Animator* a = Attach(R"({"parameters": [{"name": "go", "type": "Trigger"}],
        "states": [{"name": "rise", "clip": "rise"}, {"name": "other"}],
        "transitions": [{"from": "rise", "to": "other", "conditions": [{"parameter": "go", "mode": "If"}]}],
        "clips": [{"name": "rise", "curves": [{"path": "Body", "property": "localPosition.y", "keys": [[0, 0], [2, 10]]}]}]})");
    Run(4);
    const float y = BodyY();
    Time::SetTimeScale(0);
    // The trigger is set while time stands still. It must neither fire now nor be lost: the state
    // stays "rise" for all ten frames, and the first frame after time resumes takes the
    // transition.
    a->SetTrigger("go");
    Run(10);
    EXPECT_FLOAT_EQ(BodyY(), y);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "rise");
    // Four frames before the freeze are 0.4 s of the 2-second clip, so 0.2.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-4f);
    Time::SetTimeScale(1);
    Run(1);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "other");
}

TEST_F(PoseTest, GameTimeScaleSlowsAnimators) {
    Attach(kRise);
    Time::SetTimeScale(0.5f);
    Run(10);
    // Ten frames are 1 s, halved by the time scale to 0.5 s of clip time, so 2.5.
    EXPECT_NEAR(BodyY(), 2.5f, 1e-3f);
}

TEST_F(PoseTest, ADisabledAnimatorNeitherAdvancesNorPoses) {
    Animator* a = Attach(kRise);
    Run(5);
    a->set_enabled(false);
    // The clip never goes above 10, so 42 can only remain if the disabled animator writes no pose
    // at all.
    body->transform().SetLocalPosition({0, 42, 0});
    Run(10);
    EXPECT_FLOAT_EQ(BodyY(), 42);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-4f);
    a->set_enabled(true);
    Run(1);
    // Clip time goes from 0.5 s to 0.6 s, so the height is 3. The second spent disabled is not
    // caught up, and the 42 is overwritten.
    EXPECT_NEAR(BodyY(), 3.0f, 1e-3f);  // picks up where it stopped
}

TEST_F(PoseTest, AnInactiveObjectsAnimatorDoesNotRun) {
    Animator* a = Attach(kRise);
    root->SetActive(false);
    Run(5);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
}

TEST_F(PoseTest, RotationScaleAndStepCurves) {
    // The clip turns the leg about x only. This y turn is there to show that the untouched angles
    // are kept.
    leg->transform().SetLocalEulerAngles({0, 90, 0});
    Attach(R"({"states": [{"name": "s", "clip": "c", "loop": true}],
        "clips": [{"name": "c", "length": 2, "curves": [
          {"path": "Body/LegL", "property": "localEulerAngles.x", "keys": [[0, 0], [1, 120], [2, 0]]},
          {"path": "Body", "property": "localScale", "interpolation": "Step", "keys": [[0, [1, 1, 1]], [1, [2, 3, 4]]]}]}]})");
    Run(5);
    // Halfway to the key at 1 s the x angle is 60. Rotations are compared by the angle between
    // them, because different Euler angles can describe the same rotation.
    Quaternion expected = Quaternion::Euler(60, 90, 0);
    EXPECT_LT(Quaternion::Angle(leg->transform().localRotation(), expected), 0.05f);
    EXPECT_EQ(body->transform().localScale(), Vector3(1, 1, 1));  // a step holds until the next key
    Run(6);                                                       // 1.1 s
    // Past 90 degrees a decomposition would flip the other axes; the y turn must survive.
    EXPECT_LT(Quaternion::Angle(leg->transform().localRotation(), Quaternion::Euler(108, 90, 0)), 0.05f);
    EXPECT_EQ(body->transform().localScale(), Vector3(2, 3, 4));
    Run(4);  // 1.5 s
    EXPECT_LT(Quaternion::Angle(leg->transform().localRotation(), Quaternion::Euler(60, 90, 0)), 0.05f);
}

TEST_F(PoseTest, AClipColoursTheRenderersOwnMaterialCopy) {
    // One material used by two renderers, so that a clip writing into the shared asset would show
    // up on the twin.
    auto shared = std::make_shared<Material>("Body", Color::white());
    auto* r = body->AddComponent<MeshRenderer>();
    r->sharedMaterials = {shared};
    GameObject* twin = GameObject::Create("Twin");
    auto* other = twin->AddComponent<MeshRenderer>();
    other->sharedMaterials = {shared};
    Attach(R"({"states": [{"name": "s", "clip": "c"}],
        "clips": [{"name": "c", "curves": [
          {"path": "Body", "property": "material._Color", "keys": [[0, "#ffffff"], [1, "#ff0000"]]},
          {"path": "Body", "property": "material._EmissionColor.g", "keys": [[0, 0], [1, 1]]}]}]})");
    Run(5);
    ASSERT_TRUE(r->sharedMaterial());
    // The animated renderer now holds a copy of the material, recognisable by its name, and the
    // clip's colours are written to that copy.
    EXPECT_EQ(r->sharedMaterial()->name(), "Body (Instance)");
    // Halfway from white to red, red stays at 1 while green and blue drop to 0.5.
    Color c = r->sharedMaterial()->color();
    EXPECT_NEAR(c.r, 1.0f, 1e-4f);
    EXPECT_NEAR(c.g, 0.5f, 1e-3f);
    EXPECT_NEAR(c.b, 0.5f, 1e-3f);
    EXPECT_NEAR(r->sharedMaterial()->GetColor("_EmissionColor").g, 0.5f, 1e-3f);
    // The asset and the other renderer keep their colour.
    EXPECT_EQ(shared->color(), Color::white());
    EXPECT_EQ(other->sharedMaterial(), shared.get());
}

TEST_F(PoseTest, ACrossFadeBlendsTheTwoClips) {
    Animator* a = Attach(R"({"parameters": [{"name": "up", "type": "Bool"}],
        "states": [{"name": "low", "clip": "low", "loop": true}, {"name": "high", "clip": "high", "loop": true}],
        "transitions": [{"from": "low", "to": "high", "duration": 1, "conditions": [{"parameter": "up", "mode": "If"}]}],
        "clips": [{"name": "low", "curves": [{"path": "Body", "property": "localPosition.y", "keys": [[0, 0]]}]},
                  {"name": "high", "curves": [{"path": "Body", "property": "localPosition.y", "keys": [[0, 10]]},
                                              {"path": "Body/LegL", "property": "localScale.x", "keys": [[0, 3]]}]}]})");
    Run(2);
    EXPECT_FLOAT_EQ(BodyY(), 0);
    a->SetBool("up", true);
    // The frame that starts the fade adds nothing to its progress. The next five frames bring it
    // to 0.5 of its 1 second, so the height is midway between 0 and 10; if the first frame
    // counted, it would be 6.
    Run(1);  // the fade starts
    Run(5);
    EXPECT_NEAR(BodyY(), 5.0f, 1e-3f);
    // A part only the target clip animates fades in from where it stood.
    EXPECT_NEAR(leg->transform().localScale().x, 2.0f, 1e-3f);
    Run(6);
    EXPECT_FLOAT_EQ(BodyY(), 10);
    EXPECT_FLOAT_EQ(leg->transform().localScale().x, 3);
}

TEST_F(PoseTest, AMissingPartIsReportedOnceAndTheRestStillPlays) {
    // Created before the controller is attached, so the warning is counted whether it comes on
    // attaching or in a later frame. Five frames must still give only one.
    LogCapture log;
    Attach(R"({"states": [{"name": "s", "clip": "c"}],
        "clips": [{"name": "c", "curves": [{"path": "Body/Tail", "property": "localScale", "keys": [[0, [1, 1, 1]]]},
                                           {"path": "Body", "property": "localPosition.y", "keys": [[0, 0], [2, 10]]}]}]})");
    Run(5);
    EXPECT_NEAR(BodyY(), 2.5f, 1e-3f);
    EXPECT_EQ(log.Count(LogLevel::Warning, "animates \"Body/Tail\", which is not a child of this object"), 1);
}

TEST_F(PoseTest, TheAnimatorRunsAfterUpdateSoUpdateSeesLastFramesPose) {
    // Update runs before the animator system in the same frame.
    struct Probe : Component {
        // Both pointers are filled in after AddComponent but before the first frame, because
        // Update uses them without a check.
        std::vector<float>* seen = nullptr;
        Transform* target = nullptr;
        void Update() override { seen->push_back(target->localPosition().y); }
    };
    std::vector<float> seen;
    auto* probe = root->AddComponent<Probe>();
    probe->seen = &seen;
    probe->target = &body->transform();
    Attach(kRise);
    Run(3);
    ASSERT_EQ(seen.size(), 3u);
    // Each entry is the pose left by the frame before: 0, then 0.5 after 0.1 s, then 1.0 after 0.2
    // s. The third frame's own pose, 1.5, shows only after the run.
    EXPECT_FLOAT_EQ(seen[0], 0);
    EXPECT_NEAR(seen[1], 0.5f, 1e-4f);
    EXPECT_NEAR(seen[2], 1.0f, 1e-4f);
    EXPECT_NEAR(BodyY(), 1.5f, 1e-4f);
}

// A person's model: "fall" tips the body over and drops it, "stand" only swings the leg.
const char* kFallAndStand = R"({
  "parameters": [{"name": "down", "type": "Bool"}, {"name": "hit", "type": "Trigger"},
                 {"name": "pace", "type": "Float", "defaultFloat": 2}],
  "defaultState": "stand",
  "states": [{"name": "stand", "clip": "stand", "loop": true}, {"name": "fall", "clip": "fall"}],
  "transitions": [{"from": "stand", "to": "fall", "duration": 0.5, "conditions": [{"parameter": "down", "mode": "If"}]}],
  "clips": [{"name": "stand", "curves": [{"path": "Body/LegL", "property": "localEulerAngles.x", "keys": [[0, 0], [1, 20], [2, 0]]}]},
            {"name": "fall", "curves": [{"path": "Body", "property": "localEulerAngles.x", "keys": [[0, 0], [0.5, 90]]},
                                        {"path": "Body", "property": "localPosition.y", "keys": [[0, 0], [0.5, -1]]},
                                        {"path": "Body/LegL", "property": "localEulerAngles.x", "keys": [[0, 40]]}]}]
})";

TEST_F(PoseTest, PlayingAnotherStatePutsWhatOnlyTheLeftStateMovedBackToRest) {
    Animator* a = Attach(kFallAndStand);
    // Taken before any frame has posed the body, so this is the rest position that must come back.
    const Vector3 rest = body->transform().localPosition();
    Run(2);
    a->Play("fall");
    Run(10);
    // The "fall" clip lasts 0.5 s and does not loop, so after 1 s it holds its last keys. ASSERT
    // is used because the checks for a return to rest would prove nothing if the body had never
    // moved.
    ASSERT_NEAR(body->transform().localEulerAngles().x, 90, 1e-2f);
    ASSERT_NEAR(BodyY(), -1, 1e-4f);
    a->Play("stand");
    // At once, before the next frame: the body stands where it stood before any clip.
    EXPECT_EQ(body->transform().localPosition(), rest);
    // A dot product of 1 between unit quaternions means the same rotation, here the untilted one.
    EXPECT_NEAR(Quaternion::Dot(body->transform().localRotation(), Quaternion::identity()), 1, 1e-6f);
    Run(5);  // the leg, which "stand" animates, follows its clip
    EXPECT_EQ(body->transform().localPosition(), rest);
    // Half a second into "stand", the leg is halfway to 20 degrees, so 10.
    EXPECT_NEAR(leg->transform().localEulerAngles().x, 10, 1e-2f);
    a->Play("stand");  // the same state: nothing is put back
    EXPECT_NEAR(leg->transform().localEulerAngles().x, 10, 1e-2f);
}

TEST_F(PoseTest, ResetToStartGivesTheAnimatorAsItStarted) {
    Animator* a = Attach(kFallAndStand);
    const Vector3 rest = body->transform().localPosition();
    Run(3);
    a->SetFloat("pace", 5);
    // No transition uses "hit", so nothing consumes it and it is still pending when the reset
    // comes.
    a->SetTrigger("hit");
    a->SetBool("down", true);
    // The first of these frames starts the 0.5-second fade and the second is 0.1 s into it, so the
    // reset happens with both states active.
    Run(2);  // in the middle of the cross-fade to "fall"
    ASSERT_TRUE(a->IsInTransition(0));
    ASSERT_NE(body->transform().localPosition(), rest);
    a->speed = 0.5f;

    // No frame runs after the reset, so everything below must hold at once: state, time,
    // parameters and pose.
    a->ResetToStart();
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("stand"));
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    EXPECT_FALSE(a->GetBool("down"));
    EXPECT_FALSE(a->GetBool("hit"));  // no trigger left pending
    // Back to the default given in the controller, 2, and not to zero.
    EXPECT_EQ(a->GetFloat("pace"), 2);
    EXPECT_EQ(a->speed, 0.5f);  // how fast it runs is its owner's business
    EXPECT_EQ(body->transform().localPosition(), rest);
    EXPECT_NEAR(Quaternion::Dot(body->transform().localRotation(), Quaternion::identity()), 1, 1e-6f);
    EXPECT_NEAR(leg->transform().localEulerAngles().x, 0, 1e-4f);
}
