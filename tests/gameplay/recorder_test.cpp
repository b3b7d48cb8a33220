#include <memory>
#include <vector>

#include "game/objects/basic_object_game.h"
#include "game/time/record_info.h"
#include "tests/gameplay/gameplay_fixture.h"

using namespace engine;
using namespace game;
using gameplay_test::GameplayTest;

namespace {

// A recorded object that slides along x, one unit per physics step of forward play,
// and rewinds by the placement rule: the blend of its two newest keyframes, or its
// oldest keyframe once it has fewer than two.
class Slider : public BasicObjectGame {
    ENGINE_COMPONENT(Slider, BasicObjectGame)
public:
    Slider() { isNeedSaveData = true; }
    void Init() override {
        BasicObjectGame::Init();
        if (!record) {
            record = std::make_unique<RecordInfoDynamicObjectGame>(this);
            record->Record();
        }
    }
    void FixedUpdate() override {
        if (GameManager::Instance()->CurrentStateGame() == StateGameEnum::Game)
            transform().SetPosition({transform().position().x + 1, 0, 0});
    }
    void Record() override { record->Record(); }
    void Restore() override {
        ++restores;
        record->RestorePositions();
    }
    void Revers(float interpolation) override {
        lastInterpolation = interpolation;
        Vector3 p = record->InfoKeyframes.size() < 2
                        ? record->previousPosition
                        : Vector3::Lerp(record->previousPosition, record->currentPosition, interpolation);
        transform().SetPosition(p);
    }
    std::unique_ptr<RecordInfoDynamicObjectGame> record;
    int restores = 0;
    float lastInterpolation = -1;
};
ENGINE_REGISTER(Slider) {}

class RecorderTest : public GameplayTest {
protected:
    Slider* AddSlider() {
        Slider* s = GameObject::Create("Slider")->AddComponent<Slider>();
        s->Init();
        time->AddListenerObject(s);
        return s;
    }
    SaveDataTimeLineObject& recorder() { return *time->Recorder(); }
};

}  // namespace

TEST_F(RecorderTest, KeyframesOnEverySixthPhysicsStepOfForwardPlayOnly) {
    InitTime(5, 1);
    Slider* s = AddSlider();
    Play();
    std::vector<size_t> sizes;
    for (int step = 1; step <= 13; ++step) {
        Step();
        sizes.push_back(recorder().TimeLine().size());
    }
    // Steps 6 and 12 take keyframes.
    EXPECT_EQ(sizes, (std::vector<size_t>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3}));
    ASSERT_EQ(s->record->InfoKeyframes.size(), 3u);               // the one taken at Init, then two
    EXPECT_FLOAT_EQ(s->record->InfoKeyframes[1].Positions.x, 5);  // before step 6's move
    EXPECT_FLOAT_EQ(s->record->InfoKeyframes[2].Positions.x, 11);
    // Stamped with the timer of the last rendered frame.
    EXPECT_NEAR(recorder().TimeLine()[1], 0.10f, 1e-5);
    EXPECT_NEAR(recorder().TimeLine()[2], 0.22f, 1e-5);
    Pause();
    Step(20);
    EXPECT_EQ(recorder().TimeLine().size(), 3u);  // halted: nothing recorded
    EXPECT_EQ(recorder().FrameCounter(), 1);      // and the counter waits where it stopped
}

TEST_F(RecorderTest, RegisteringTwiceRecordsOnce) {
    InitTime();
    Slider* s = AddSlider();
    time->AddListenerObject(s);
    EXPECT_EQ(recorder().Objects().size(), 1u);
}

// The worked example: K = 5, S = 1, the first rewind of a level after three
// keyframes, followed pass by pass.
TEST_F(RecorderTest, WorkedExampleFrameByFrame) {
    InitTime(5, 1);
    Slider* s = AddSlider();
    Play();
    Step(18);
    Pause();
    ASSERT_EQ(recorder().TimeLine().size(), 4u);  // [0, t1, t2, t3]
    const float t1 = recorder().TimeLine()[1];
    const Vector3 k0 = s->record->InfoKeyframes[0].Positions;  // taken when the object was set up
    const float k1 = s->record->InfoKeyframes[1].Positions.x;
    const float k2 = s->record->InfoKeyframes[2].Positions.x;
    const float shownBefore = time->CurrentTime();

    struct Row {
        int frame;
        int pops;
        int counter;
        float interpolation;
        float x;  // where the object stands after the pass
    };
    const Row rows[] = {
        {1, 2, 5, 1.0f, k2},
        {2, 0, 4, 0.8f, k1 + (k2 - k1) * 0.8f},
        {3, 0, 3, 0.6f, k1 + (k2 - k1) * 0.6f},
        {4, 0, 2, 0.4f, k1 + (k2 - k1) * 0.4f},
        {5, 0, 1, 0.2f, k1 + (k2 - k1) * 0.2f},
        {6, 0, 0, 0.0f, k1},
        {7, 1, 5, 1.0f, k0.x},
    };
    bool finished = false;
    time->RewindTimeToStart([&] { finished = true; });  // the first pass runs at once
    float shown = time->CurrentTime();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.frame);
        if (r.frame > 1) {
            int before = s->restores;
            float shownBeforeFrame = shown;
            Step();
            shown = time->CurrentTime();
            EXPECT_EQ(s->restores - before, r.pops);
            if (r.frame < 6) {
                EXPECT_LT(shown, shownBeforeFrame);  // easing down
                EXPECT_GT(shown, t1);
            }
        } else {
            EXPECT_EQ(s->restores, r.pops);
            EXPECT_FLOAT_EQ(shown, shownBefore);  // at interpolation 1 the shown time stays
            EXPECT_FLOAT_EQ(time->Timer()->LastCurrentTime(), t1);
        }
        EXPECT_EQ(recorder().ReverseCounter(), r.counter);
        EXPECT_FLOAT_EQ(s->lastInterpolation, r.interpolation);
        EXPECT_NEAR(s->transform().position().x, r.x, 1e-4);
        if (r.frame == 6) {
            EXPECT_FLOAT_EQ(shown, t1);
        }
        if (r.frame == 7) {
            EXPECT_EQ(shown, 0.0f);
            EXPECT_EQ(recorder().TimeLine().size(), 1u);
            EXPECT_EQ(s->record->InfoKeyframes.size(), 1u);
        }
        EXPECT_FALSE(finished);
    }
    Step();  // frame 8: the routine finishes
    EXPECT_TRUE(finished);
    EXPECT_TRUE(recorder().FirstRun());
    EXPECT_EQ(s->restores, 3);
    EXPECT_EQ(s->transform().position(), k0);
    // The recorder is as it was made: the next run keyframes on the steps the first one did.
    EXPECT_EQ(recorder().ReverseCounter(), 0);
    EXPECT_EQ(recorder().FrameCounter(), 0);
}

TEST_F(RecorderTest, RewindWithoutKeyframesFinishesOnTheStartingCall) {
    InitTime();
    AddSlider();
    bool finished = false;
    time->RewindTimeToStart([&] { finished = true; });
    EXPECT_TRUE(finished);
    EXPECT_FALSE(time->IsRewinding());
}

TEST_F(RecorderTest, TwoKeyframesRewindInOneStepThatPopsTwice) {
    InitTime(5, 1);
    Slider* s = AddSlider();
    Play();
    Step(6);
    Pause();
    ASSERT_EQ(recorder().TimeLine().size(), 2u);
    bool finished = false;
    time->RewindTimeToStart([&] { finished = true; });
    EXPECT_EQ(s->restores, 2);
    EXPECT_EQ(time->CurrentTime(), 0.0f);
    EXPECT_EQ(s->transform().position().x, 0.0f);
    EXPECT_FALSE(finished);
    Step();
    EXPECT_TRUE(finished);
}

TEST_F(RecorderTest, SecondRewindStartsMidIntervalAndVideoModeStopsIt) {
    InitTime(5, 1);
    Slider* s = AddSlider();
    Play();
    Step(18);
    Pause();
    time->RewindTimeToStart();
    Step(2);  // three passes: counter 5, 4, 3
    EXPECT_EQ(recorder().ReverseCounter(), 3);
    Play();  // the next pass sees VideoMode and stops the routine
    Step();
    EXPECT_FALSE(time->IsRewinding());
    EXPECT_EQ(recorder().ReverseCounter(), 3);  // left mid-interval
    EXPECT_TRUE(recorder().FirstRun());
    // Forward play appends after the keyframes that remain.
    size_t kept = s->record->InfoKeyframes.size();
    size_t timeline = recorder().TimeLine().size();
    EXPECT_EQ(kept, timeline);
    int counter = recorder().FrameCounter();
    Step(5 - counter + 1);
    EXPECT_EQ(recorder().TimeLine().size(), timeline + 1);
    EXPECT_EQ(s->record->InfoKeyframes.size(), kept + 1);
}

TEST_F(RecorderTest, AfterAFullRewindTheNextRunAndItsRewindGoAsTheFirstDid) {
    InitTime(5, 1);
    Slider* s = AddSlider();
    Play();
    Step(3);  // the step counter stands at 3 when the run is paused
    Pause();
    Play();
    Step(11);
    Pause();
    const std::vector<float> firstTimes = recorder().TimeLine();
    ASSERT_EQ(firstTimes.size(), 3u);
    time->RewindTimeToStart();
    Step(20);
    ASSERT_FALSE(time->IsRewinding());
    ASSERT_EQ(recorder().TimeLine().size(), 1u);
    EXPECT_EQ(recorder().ReverseCounter(), 0);
    EXPECT_EQ(recorder().FrameCounter(), 0);
    Play();
    Step(14);
    Pause();
    // Keyframes on the same steps, at the same times, as in the first run.
    EXPECT_EQ(recorder().TimeLine(), firstTimes);
    int before = s->restores;
    time->RewindTimeToStart();
    // Like the first rewind of the level: two pops, straight to the second-newest keyframe.
    EXPECT_EQ(s->restores - before, 2);
    EXPECT_FLOAT_EQ(s->lastInterpolation, 1.0f);
}

TEST_F(RecorderTest, TwoStepsAFrameWithTheStopTestedOnceAFrame) {
    InitTime(5, 2);
    Slider* s = AddSlider();
    Play();
    Step(18);
    Pause();
    time->RewindTimeToStart();
    EXPECT_EQ(recorder().ReverseCounter(), 4);  // two steps in the first pass
    Step();
    EXPECT_EQ(recorder().ReverseCounter(), 2);
    EXPECT_EQ(s->restores, 2);
}
