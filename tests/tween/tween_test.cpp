/*
 * Checks the tween system by stepping an engine at a fixed 60 frames per second, so that a
 * duration becomes a frame count: 0.5 s is 30 frames. A test builds a tween or a sequence, lets
 * frames pass, then compares the value reached, the callbacks that ran and the tweens still
 * active. Two small components play the part of game code: one has its opacity tweened through a
 * getter and a setter, the other starts a tween from its own Update. Values move as frames run or
 * when a tween is completed by hand, so the checks sit between the calls that advance time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/tween.h"

using namespace engine;

namespace {

// The length of one frame in seconds, for tests that call Frame themselves to follow a normal
// frame with a very long one.
constexpr double kFrame = 1.0 / 60.0;

class TweenTest : public ::testing::Test {
protected:
    void Frames(int n) { engine.RunFrames(n, 60.0); }
    // Members are built in this order, so the engine exists before the object is created in it.
    // The reference tr points into go: a test that destroys go must not read through either
    // afterwards.
    Engine engine;
    GameObject* go = GameObject::Create("Thing");
    Transform& tr = go->transform();
    std::vector<std::string> log;
};

// Holds an opacity the way a canvas group would, to tween it through the generic float tween.
class Opacity : public Component {
    ENGINE_COMPONENT(Opacity, Component)
public:
    float alpha = 0;
    // The lambdas hold a bare this. Setting the component as target ties the tween to it: Kill and
    // IsTweening find the tween by this pointer, and destroying the component stops the tween
    // before a lambda runs on it.
    Tweener Fade(float to, float duration) {
        return Tween::To([this] { return alpha; }, [this](float a) { alpha = a; }, to, duration)
            .SetTarget(this);
    }
};
ENGINE_REGISTER(Opacity) {}

// Starts a tween from its Update, as game code does.
class Dropper : public Component {
    ENGINE_COMPONENT(Dropper, Component)
public:
    // Zero means not yet. A nonzero startFrame keeps later Updates from starting a second tween,
    // and landFrame is written only by the completion callback.
    std::uint64_t startFrame = 0, landFrame = 0;
    void Update() override {
        if (startFrame) return;
        startFrame = Time::frameCount();
        Tween::Move(transform(), Vector3(0, 0, 0), 0.5f).OnComplete([this] {
            landFrame = Time::frameCount();
        });
    }
};
ENGINE_REGISTER(Dropper) {}

}  // namespace

// ---- Easing. ----

TEST(EaseTest, EndPointsAreExactAndMidValuesFollowTheCurve) {
    // The back curves dip below 0 or pass 1 by an amount set by c1. With these values InBack at
    // 0.5 is 0.3377 - 0.4254 = -0.0877, and OutBack mirrors it at 1.0877.
    const float c1 = 1.70158f, c3 = c1 + 1.0f;
    struct Row {
        Ease ease;
        float mid;
    } rows[] = {
        {Ease::Linear, 0.5f},
        {Ease::InQuad, 0.25f},
        {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},
        {Ease::InCubic, 0.125f},
        {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f},
        {Ease::InSine, 1.0f - std::sqrt(0.5f)},
        {Ease::OutSine, std::sqrt(0.5f)},
        {Ease::InOutSine, 0.5f},
        {Ease::InExpo, 1.0f / 32.0f},
        {Ease::OutExpo, 1.0f - 1.0f / 32.0f},
        {Ease::InOutExpo, 0.5f},
        {Ease::InBack, c3 * 0.125f - c1 * 0.25f},
        {Ease::OutBack, 1.0f - c3 * 0.125f + c1 * 0.25f},
        {Ease::InOutBack, 0.5f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(ToString(r.ease));
        // The ends are compared exactly because a curve's formula alone may miss them: the
        // exponential one, 2^(10t - 10), gives 1/1024 at 0. Input outside 0 to 1 is held to the
        // nearer end.
        EXPECT_EQ(Evaluate(r.ease, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(r.ease, 1.0f), 1.0f);
        EXPECT_NEAR(Evaluate(r.ease, 0.5f), r.mid, 1e-5f);
        EXPECT_EQ(Evaluate(r.ease, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(r.ease, 2.0f), 1.0f);
    }
    EXPECT_GT(Evaluate(Ease::OutBack, 0.5f), 1.0f);  // overshoots
}

// ---- Timing. ----

TEST_F(TweenTest, MoveReachesExactlyItsTargetAtTheEndOfItsDurationAndCompletesOnce) {
    tr.SetPosition({0.1f, 0, 0});
    int completed = 0;
    Tween::Move(tr, {0.3f, 2, -7}, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    // 15 of 30 frames on a linear curve is half way: x goes from 0.1 to 0.2 and y from 0 to 1.
    Frames(15);
    EXPECT_NEAR(tr.position().x, 0.2f, 1e-4f);
    EXPECT_NEAR(tr.position().y, 1.0f, 1e-4f);
    // Frame 29 is one short of the end, so the tween must still be active; the next frame lands
    // it.
    Frames(14);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(Tween::IsTweening(&tr));
    Frames(1);
    EXPECT_EQ(completed, 1);
    // Exact equality asks for the target itself at the end: adding the difference back to 0.1 in
    // floats could miss 0.3 by a rounding step.
    EXPECT_EQ(tr.position(), Vector3(0.3f, 2, -7));
    EXPECT_FALSE(Tween::IsTweening(&tr));
    Frames(10);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, DefaultEaseIsQuadraticOut) {
    Tween::Move(tr, {10, 0, 0}, 1.0f);
    Frames(30);
    // Half way, the quadratic out curve gives 1 - 0.5 * 0.5 = 0.75, so x is 7.5; a linear default
    // would give 5.
    EXPECT_NEAR(tr.position().x, 7.5f, 1e-3f);
}

TEST_F(TweenTest, DurationCountsFromTheFrameTheTweenWasMadeIn) {
    // A fall made in Update at frame N lands 0.5 s later: 30 frames at 60 fps.
    GameObject* panel = GameObject::Create("Panel");
    panel->transform().SetPosition({0, 100, 0});
    auto* d = panel->AddComponent<Dropper>();
    Frames(40);
    ASSERT_NE(d->startFrame, 0u);
    // The difference is 30 only if the time of the frame that made the tween is left out; counting
    // it would land the panel after 29.
    EXPECT_EQ(d->landFrame - d->startFrame, 30u);
}

TEST_F(TweenTest, RealTimeTweensRunWhileTheTimeScaleIsZeroAndGameTimeTweensWait) {
    GameObject* other = GameObject::Create("Other");
    // SetUpdate(true) puts this tween on real time; the other one keeps the default, game time,
    // which the zero scale below stops.
    Tween::MoveLocal(tr, {1, 0, 0}, 0.5f).SetUpdate(true).SetEase(Ease::Linear);
    Tween::MoveLocal(other->transform(), {1, 0, 0}, 0.5f).SetEase(Ease::Linear);
    Time::SetTimeScale(0);
    Frames(15);
    EXPECT_NEAR(tr.localPosition().x, 0.5f, 1e-4f);
    EXPECT_EQ(other->transform().localPosition().x, 0.0f);
    EXPECT_TRUE(Tween::IsTweening(&other->transform()));
    Frames(15);
    EXPECT_EQ(tr.localPosition().x, 1.0f);
    EXPECT_EQ(other->transform().localPosition().x, 0.0f);
    // The waiting tween has used none of its duration, so it needs its full 30 frames from here:
    // 0.5 after 15 and 1 after 30.
    Time::SetTimeScale(1);
    Frames(15);
    EXPECT_NEAR(other->transform().localPosition().x, 0.5f, 1e-4f);
    Frames(15);
    EXPECT_EQ(other->transform().localPosition().x, 1.0f);
}

TEST_F(TweenTest, DelayedTweenReadsItsStartWhenTheDelayEnds) {
    tr.SetLocalScale({1, 1, 1});
    Tween::Scale(tr, 3.0f, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
    Frames(20);
    EXPECT_EQ(tr.localScale(), Vector3(1, 1, 1));
    tr.SetLocalScale({2, 2, 2});  // moved while waiting
    // Frame 45 is 0.75 s, half way through the tween after its 0.5 s delay: from 2 to 3 that is
    // 2.5. A start read when the tween was made would give 2.
    Frames(25);                   // 0.25 s into the tween
    EXPECT_NEAR(tr.localScale().x, 2.5f, 1e-3f);
    Frames(15);
    EXPECT_EQ(tr.localScale(), Vector3(3, 3, 3));
}

TEST_F(TweenTest, LocalMoveFollowsTheParent) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetPosition({10, 0, 0});
    tr.SetParent(&parent->transform(), false);
    Tween::MoveLocal(tr, {0, 5, 0}, 0.2f);
    Tween::Move(parent->transform(), {20, 0, 0}, 0.2f);
    Frames(12);
    // The child's tween writes only the local position, so the parent's own move adds to it: (20,
    // 0, 0) plus (0, 5, 0) in the world.
    EXPECT_EQ(tr.localPosition(), Vector3(0, 5, 0));
    EXPECT_EQ(tr.position(), Vector3(20, 5, 0));
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
    float a = 0, b = 0;
    Tween::To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 0.2f).SetEase(Ease::Linear).SetLoops(3);
    Tween::To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 0.2f)
        .SetEase(Ease::Linear)
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete([&] { log.push_back("yoyo"); });
    Frames(18);  // 0.3 s: half-way through the second round
    // In the second round a rises again while b falls, and both pass 0.5 here. Only the check at
    // 0.4 s tells the two kinds of loop apart.
    EXPECT_NEAR(a, 0.5f, 1e-3f);
    EXPECT_NEAR(b, 0.5f, 1e-3f);
    Frames(6);  // 0.4 s: the yoyo is back at its start
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(log, std::vector<std::string>{"yoyo"});
    // Frame 36 ends the third round of 12 frames. The restarting loop stays at its end value, 1,
    // where the yoyo finished at 0.
    Frames(12);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, EndlessLoopNeverCompletesUntilKilled) {
    float v = 0;
    // A count of -1 loops without end. This form takes only a setter, so the target must be set by
    // hand for Kill(go) to find the tween.
    Tweener t = Tween::Float(0, 1, 0.1f, [&](float x) { v = x; }).SetLoops(-1).SetTarget(go);
    Frames(120);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(Tween::Kill(go), 1);
    EXPECT_FALSE(t.IsActive());
}

// ---- Kill and IsTweening. ----

TEST_F(TweenTest, KillStopsWhereItIsAndKillWithCompleteJumpsToTheEnd) {
    GameObject* other = GameObject::Create("Other");
    Transform& o = other->transform();
    int doneA = 0, doneB = 0;
    Tween::Move(tr, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++doneA; });
    Tween::Move(o, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++doneB; });
    Frames(30);
    EXPECT_TRUE(Tween::IsTweening(&tr));
    // Kill returns how many tweens it stopped. Without the second argument the value stays where
    // it is, 5 after 30 of 60 frames, and the callback is skipped; with true the tween jumps to
    // its end and its callback runs.
    EXPECT_EQ(Tween::Kill(&tr), 1);
    EXPECT_EQ(Tween::Kill(&o, true), 1);
    EXPECT_FALSE(Tween::IsTweening(&tr));
    EXPECT_FALSE(Tween::IsTweening(&o));
    EXPECT_NEAR(tr.position().x, 5.0f, 1e-3f);
    EXPECT_EQ(o.position(), Vector3(10, 0, 0));
    EXPECT_EQ(doneA, 0);
    EXPECT_EQ(doneB, 1);
    // Enough frames for the killed tween to have finished, showing that it neither moves on nor
    // completes late.
    Frames(60);
    EXPECT_NEAR(tr.position().x, 5.0f, 1e-3f);
    EXPECT_EQ(doneA, 0);
    EXPECT_EQ(doneB, 1);
    EXPECT_EQ(Tween::Kill(nullptr), 0);
    EXPECT_EQ(Tween::Kill(&tr), 0);
}

TEST_F(TweenTest, KillWithCompleteBeforeTheFirstFrameStillEndsAtTheTarget) {
    tr.SetPosition({1, 1, 1});
    int done = 0;
    // No frame has run yet, so Complete must reach the target and run the callback without any
    // earlier step.
    Tweener t = Tween::Move(tr, {4, 4, 4}, 1.0f).OnComplete([&] { ++done; });
    t.Complete();
    EXPECT_EQ(tr.position(), Vector3(4, 4, 4));
    EXPECT_EQ(done, 1);
    t.Complete();  // a finished handle does nothing
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, KillAllStopsEveryTween) {
    float v = 0;
    Tween::Move(tr, {1, 0, 0}, 1.0f);
    Tween::Float(0, 1, 1.0f, [&](float x) { v = x; });
    Sequence::Create().AppendInterval(1.0f);
    // A sequence counts as one active tween, even when it holds nothing but an interval.
    EXPECT_EQ(Tween::ActiveCount(), 3);
    EXPECT_EQ(Tween::KillAll(), 3);
    EXPECT_EQ(Tween::ActiveCount(), 0);
    Frames(10);
    EXPECT_EQ(v, 0.0f);
}

// ---- Destroyed targets. ----

TEST_F(TweenTest, TweenOfADestroyedTransformStopsSilently) {
    int done = 0;
    Tween::Move(tr, {10, 0, 0}, 0.5f).OnComplete([&] { ++done; });
    // Keeps the address only to ask about it later; it is not dereferenced once the object is
    // destroyed.
    Transform* gone = &tr;
    Frames(10);
    Destroy(go);
    Frames(60);  // the sanitizer build catches any touch of freed memory here
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(Tween::IsTweening(gone));
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, FadeTargetIsItsComponentAndStopsWithIt) {
    auto* group = go->AddComponent<Opacity>();
    int done = 0;
    group->Fade(1.0f, 0.5f).OnComplete([&] { ++done; });
    Frames(5);
    // The target is the component, not its object's transform, so asking about tr finds nothing
    // though both belong to go.
    EXPECT_TRUE(Tween::IsTweening(group));
    EXPECT_FALSE(Tween::IsTweening(&tr));
    Destroy(group);
    Frames(60);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, DestroyedTargetInsideASequenceIsSkippedAndTheRestPlays) {
    GameObject* doomed = GameObject::Create("Doomed");
    float v = 0;
    Sequence::Create()
        .Append(Tween::Move(doomed->transform(), {1, 0, 0}, 0.2f).OnComplete([&] { log.push_back("move"); }))
        .Append(Tween::Float(0, 1, 0.2f, [&](float x) { v = x; }))
        .OnComplete([&] { log.push_back("seq"); });
    // The move is cut off at frame 3 of 12. Its own callback must not run, while the float after
    // it and the sequence's callback still do.
    Frames(3);
    Destroy(doomed);
    Frames(30);
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(log, std::vector<std::string>{"seq"});
}

// ---- Sequences. ----

TEST_F(TweenTest, SequenceFadesInHoldsAndFadesOutWithCallbacksInTimelineOrder) {
    auto* group = go->AddComponent<Opacity>();
    // The timeline is 0.2 s in, 0.8 s held and 0.2 s out: the steps end at frames 12, 60 and 72.
    // Both fades are built while alpha is 0, so a fade out that read its start here would run from
    // 0 to 0 and fail the 0.5 check at frame 66.
    Sequence::Create()
        .SetTarget(group)
        .Append(group->Fade(1.0f, 0.2f).SetEase(Ease::Linear).OnComplete([&] { log.push_back("in"); }))
        .AppendInterval(0.8f)
        .AppendCallback([&] { log.push_back("held"); })
        .Append(group->Fade(0.0f, 0.2f).SetEase(Ease::Linear).OnComplete([&] { log.push_back("out"); }))
        .OnComplete([&] { log.push_back("done"); });
    Frames(6);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-3f);
    Frames(6);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(log, std::vector<std::string>{"in"});
    Frames(48);  // 1.0 s: the hold is over, the fade out reads its start (1) now
    EXPECT_NEAR(group->alpha, 1.0f, 1e-4f);
    EXPECT_EQ(log, (std::vector<std::string>{"in", "held"}));
    Frames(6);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-3f);
    Frames(6);
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"in", "held", "out", "done"}));
    EXPECT_FALSE(Tween::IsTweening(group));
}

TEST_F(TweenTest, OneLongFrameRunsEveryStepOfASequenceInOrder) {
    float v = 0;
    Sequence::Create()
        .Append(Tween::Float(0, 1, 0.1f, [&](float x) { v = x; }).OnComplete([&] { log.push_back("a"); }))
        .AppendCallback([&] { log.push_back("cb"); })
        .Append(Tween::Float(1, 2, 0.1f, [&](float x) { v = x; }).OnComplete([&] { log.push_back("b"); }))
        .OnComplete([&] { log.push_back("seq"); });
    engine.Frame(kFrame);
    // One second covers the whole 0.2 s timeline, so both floats and the callback between them
    // must run within this frame, each step finishing before the next begins; v ends at 2, not 1.
    engine.Frame(1.0);
    EXPECT_EQ(v, 2.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "cb", "b", "seq"}));
}

TEST_F(TweenTest, JoinedTweensRunTogether) {
    GameObject* other = GameObject::Create("Other");
    // Join starts an item together with the one before it, and Append waits for the longest of
    // them. The moves run from 0 to 0.2 s and 0.4 s, the scale from 0.4 s to 0.6 s.
    Sequence s = Sequence::Create()
                     .Append(Tween::Move(tr, {1, 0, 0}, 0.2f))
                     .Join(Tween::Move(other->transform(), {0, 1, 0}, 0.4f))
                     .Append(Tween::Scale(tr, 2.0f, 0.2f));
    EXPECT_FLOAT_EQ(s.Duration(), 0.6f);  // the scale follows the longer of the two joined moves
    // Frame 30 is 0.5 s, half way through the scale, so its value lies strictly between 1 and 2.
    Frames(30);
    EXPECT_EQ(tr.position(), Vector3(1, 0, 0));
    EXPECT_EQ(other->transform().position(), Vector3(0, 1, 0));
    EXPECT_GT(tr.localScale().x, 1.0f);
    EXPECT_LT(tr.localScale().x, 2.0f);
    Frames(6);
    EXPECT_EQ(tr.localScale(), Vector3(2, 2, 2));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, KillingASequencesTargetCutsItShortAndANewOneStartsOver) {
    // A toast shown twice: the second show kills the first sequence by its target and plays in full.
    auto* group = go->AddComponent<Opacity>();
    // The old sequence is killed before alpha is reset, so it cannot write over the new start. The
    // name is captured by copy because the callback runs long after show has returned.
    auto show = [&](const std::string& name) {
        Tween::Kill(group);
        group->alpha = 0;
        Sequence::Create()
            .SetTarget(group)
            .Append(group->Fade(1.0f, 0.2f))
            .AppendInterval(0.8f)
            .Append(group->Fade(0.0f, 0.2f))
            .OnComplete([&, name] { log.push_back(name); });
    };
    show("first");
    Frames(30);
    EXPECT_EQ(group->alpha, 1.0f);
    show("second");
    EXPECT_EQ(group->alpha, 0.0f);
    Frames(12);
    EXPECT_EQ(group->alpha, 1.0f);
    // The second sequence ends here, at its frame 72. The first had 42 frames left when it was
    // killed, so its name would be in the log by now had it gone on.
    Frames(60);
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_EQ(log, std::vector<std::string>{"second"});
}

TEST_F(TweenTest, ChildTargetsInsideASequenceAreTweeningAndCanBeKilledAlone) {
    GameObject* other = GameObject::Create("Other");
    Sequence s = Sequence::Create()
                     .Append(Tween::Move(tr, {1, 0, 0}, 0.5f).OnComplete([&] { log.push_back("tr"); }))
                     .Join(Tween::Move(other->transform(), {0, 1, 0}, 0.5f))
                     .OnComplete([&] { log.push_back("seq"); });
    Frames(5);
    EXPECT_TRUE(Tween::IsTweening(&tr));
    EXPECT_TRUE(Tween::IsTweening(&other->transform()));
    // Killing by a child's target stops that child alone, which is why the count is 1. The
    // sequence keeps its timeline, the joined move arrives, and only the killed move's callback is
    // missing from the log.
    EXPECT_EQ(Tween::Kill(&tr), 1);
    EXPECT_FALSE(Tween::IsTweening(&tr));
    Frames(30);
    EXPECT_EQ(other->transform().position(), Vector3(0, 1, 0));
    EXPECT_LT(tr.position().x, 1.0f);
    EXPECT_EQ(log, std::vector<std::string>{"seq"});
}

TEST_F(TweenTest, AStartedSequenceRefusesNewItems) {
    LogCapture capture;
    float v = 0;
    Sequence s = Sequence::Create().AppendInterval(0.5f);
    // One frame is enough to start the sequence. From then on its timeline is fixed: an Append
    // logs an error and the duration stays as it was.
    Frames(1);
    s.Append(Tween::Float(0, 1, 0.1f, [&](float x) { v = x; }));
    EXPECT_EQ(capture.Count(LogLevel::Error, "cannot take more items"), 1);
    EXPECT_FLOAT_EQ(s.Duration(), 0.5f);
}

TEST_F(TweenTest, ATweenCanBeInOneSequenceOnly) {
    LogCapture capture;
    Tweener t = Tween::Move(tr, {1, 0, 0}, 0.2f);
    Sequence a = Sequence::Create().Append(t);
    // The same tween is offered a second time. The first sequence keeps it, and the refused Append
    // leaves this one empty, with a duration of 0.
    Sequence b = Sequence::Create().Append(t);
    EXPECT_EQ(capture.Count(LogLevel::Error, "no other sequence"), 1);
    EXPECT_FLOAT_EQ(a.Duration(), 0.2f);
    EXPECT_FLOAT_EQ(b.Duration(), 0.0f);
}

TEST_F(TweenTest, SequenceOnRealTimePlaysWhileTheGameIsFrozen) {
    float v = 0;
    // Only the sequence is set to real time; the float inside it follows the sequence's clock and
    // needs no setting of its own.
    Sequence::Create().SetUpdate(true).AppendInterval(0.1f).Append(
        Tween::Float(0, 1, 0.1f, [&](float x) { v = x; }));
    Time::SetTimeScale(0);
    Frames(12);
    EXPECT_EQ(v, 1.0f);
}

// ---- Callbacks that change tweens while the system iterates. ----

TEST_F(TweenTest, CallbackMayKillOtherTweensStartNewOnesOrKillEverything) {
    GameObject* other = GameObject::Create("Other");
    Transform& o = other->transform();
    int otherDone = 0, restarted = 0;
    // This callback runs while the system is going through its tweens, so it changes the list
    // under the loop. The tween on o would finish in the same frame but is killed first, so its
    // callback must not run.
    Tween::Move(tr, {1, 0, 0}, 0.2f).OnComplete([&] {
        Tween::Kill(&o);   // a tween later in the list, finishing this same frame
        Tween::Kill(&tr);  // itself: already done, nothing happens
        Tween::Move(tr, {2, 0, 0}, 0.2f).OnComplete([&] { ++restarted; });
    });
    Tween::Move(o, {1, 0, 0}, 0.2f).OnComplete([&] { ++otherDone; });
    Frames(12);
    EXPECT_EQ(otherDone, 0);
    EXPECT_EQ(tr.position(), Vector3(1, 0, 0));  // the new tween starts with the next frame
    EXPECT_TRUE(Tween::IsTweening(&tr));
    Frames(12);
    EXPECT_EQ(restarted, 1);
    EXPECT_EQ(tr.position(), Vector3(2, 0, 0));

    float v = 0;
    // The setter itself kills everything on its first step, including the tween being stepped. The
    // one made after it must not get a step in that frame, so v stays 0.
    Tween::Float(0, 1, 0.1f, [&](float) { Tween::KillAll(); }).SetUpdate(true);
    Tween::Float(0, 1, 0.1f, [&](float x) { v = x; });
    Frames(1);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, SequenceCallbackThatKillsItsSequenceStopsTheRest) {
    float v = 0;
    Sequence s;
    s = Sequence::Create()
            .SetTarget(go)
            .AppendInterval(0.1f)
            .AppendCallback([&] {
                log.push_back("cb");
                Tween::Kill(go);
            })
            .Append(Tween::Float(0, 1, 0.1f, [&](float x) { v = x; }))
            .OnComplete([&] { log.push_back("seq"); });
    engine.Frame(kFrame);
    // This frame reaches past the callback at 0.1 s and the end at 0.2 s. Without the kill taking
    // effect at once, the float and the sequence's callback would still run in it.
    engine.Frame(1.0);
    Frames(10);
    EXPECT_EQ(log, std::vector<std::string>{"cb"});
    EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, CallbackThatDestroysTheTargetImmediatelyIsSafe) {
    GameObject* other = GameObject::Create("Other");
    // DestroyImmediate removes the object inside the tween pass, at frame 6 of the other tween's
    // 60, so the system must drop that tween without touching its transform again.
    Tween::Move(tr, {1, 0, 0}, 0.1f).OnComplete([&] { DestroyImmediate(other); });
    Tween::Move(other->transform(), {1, 0, 0}, 1.0f);
    Frames(70);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}
