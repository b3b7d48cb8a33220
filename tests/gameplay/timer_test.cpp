/*
 * Checks the level's timer alone and then as the game drives it. The first tests give a
 * TimerBehaviour two callbacks, one for the time and one for the end flag, and tick it by hand
 * after Init has set the duration. The ControllerTimeTest ones start it with InitTime and let the
 * fixture's steps move it, so there the game's state decides whether time passes.
 */
#include <vector>

#include "game/time/timer_behaviour.h"
#include "tests/gameplay/gameplay_fixture.h"

using namespace engine;
using namespace game;
using gameplay_test::GameplayTest;

TEST(TimerBehaviourTest, EndsOnTheFirstTickPastTheDurationWithTheTimeClamped) {
    std::vector<std::string> events;
    float shown = -1;
    TimerBehaviour timer(
        [&](float t) {
            shown = t;
            events.push_back("time");
        },
        [&](bool end) { events.push_back(end ? "end" : "stopped"); });
    timer.Init(10);
    EXPECT_EQ(shown, 10.0f);  // Init reports the duration
    int ticks = 0;
    float before = 0;
    while (!timer.IsTimerEnd() && ticks < 1000) {
        before = timer.CurrentTime();
        // Keeps only the last tick's events, so the check after the loop sees their order: the end
        // first, then the clamped time.
        events.clear();
        timer.UpdateTimer(1.0f / 60.0f);
        ++ticks;
    }
    EXPECT_GT(before, 10.0f);  // the tick that ends it found the time past the duration
    float sum = 0;
    int passing = 0;
    // Counts by repeated float addition, so the expected number carries the rounding of a summed
    // time, which 10 divided by 1/60 would miss.
    while (sum <= 10.0f) {
        sum += 1.0f / 60.0f;
        ++passing;
    }
    EXPECT_EQ(ticks, passing + 1);  // the ticks that pass 10 s, then the one that ends it
    EXPECT_EQ(timer.CurrentTime(), 10.0f);
    EXPECT_EQ(shown, 10.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"end", "time"}));
    events.clear();
    timer.UpdateTimer(1.0f / 60.0f);  // an ended timer no longer ticks
    EXPECT_TRUE(events.empty());
}

TEST(TimerBehaviourTest, CountdownRunsToZero) {
    bool ended = false;
    TimerBehaviour timer([](float) {}, [&](bool end) { ended = end; });
    timer.Init(1, true);
    EXPECT_EQ(timer.CurrentTime(), 1.0f);
    // Ten ticks bring 1 s to about zero; the two spare ones leave room for rounding and a later
    // end.
    for (int i = 0; i < 12 && !ended; ++i)
        timer.UpdateTimer(0.1f);
    EXPECT_TRUE(ended);
    EXPECT_EQ(timer.CurrentTime(), 0.0f);
}

TEST(TimerBehaviourTest, ReversEasesTowardsTheTargetAndDropsToZeroAtTheStart) {
    float shown = -1;
    TimerBehaviour timer([&](float t) { shown = t; }, [](bool) {});
    timer.Init(30);
    for (int i = 0; i < 10; ++i)
        timer.UpdateTimer(0.5f);
    ASSERT_FLOAT_EQ(timer.CurrentTime(), 5.0f);
    timer.SetCurrentTime(3.0f);
    // The argument is the share of the way still left to the target: from 5 towards 3, 0.5 gives
    // 4, and 0 lands on 3.
    timer.Revers(0.5f);
    EXPECT_FLOAT_EQ(timer.CurrentTime(), 4.0f);
    EXPECT_FLOAT_EQ(shown, 4.0f);
    timer.Revers(0.0f);
    EXPECT_FLOAT_EQ(timer.CurrentTime(), 3.0f);
    timer.SetCurrentTime(0);
    timer.Revers(0.9f);  // whatever the interpolation
    EXPECT_EQ(timer.CurrentTime(), 0.0f);
}

TEST(TimerBehaviourTest, TimeEndReportsFalseAndStops) {
    std::vector<bool> ends;
    TimerBehaviour timer([](float) {}, [&](bool e) { ends.push_back(e); });
    timer.Init(5);
    timer.TimeEnd();
    // False marks a stop, true a run to the end; IsTimerEnd is true after both, so the flag tells
    // them apart.
    EXPECT_EQ(ends, std::vector<bool>{false});
    EXPECT_TRUE(timer.IsTimerEnd());
}

class ControllerTimeTest : public GameplayTest {};

TEST_F(ControllerTimeTest, TicksOnlyWhileThePlayGoesForwardAndWinsAtTheEnd) {
    EXPECT_EQ(time->CurrentTime(), 0.0f);  // no timer yet
    InitTime(5, 1, 1.0f);
    std::vector<float> seen;
    time->TimerAction.Add([&](float t, float duration) {
        seen.push_back(t);
        EXPECT_EQ(duration, 1.0f);
    });
    GameManager::Instance()->SetStateGame(StateGameEnum::Menu);
    Step(10);
    EXPECT_EQ(time->CurrentTime(), 0.0f);
    Play();
    Step(10);
    EXPECT_NEAR(time->CurrentTime(), 0.2f, 1e-5);
    Pause();
    Step(10);
    EXPECT_NEAR(time->CurrentTime(), 0.2f, 1e-5);
    EXPECT_EQ(time->Recorder()->TimeLine().size(), 2u);  // nothing recorded while halted
    Play();
    // 1.2 s on top of 0.2 passes the 1 s duration, so the time is clamped.
    Step(60);
    EXPECT_EQ(time->CurrentTime(), 1.0f);
    EXPECT_EQ(State(), StateGameEnum::Pause);  // FinishGame halted the level (no level here to show the win)
    EXPECT_FALSE(seen.empty());
}

TEST_F(ControllerTimeTest, StoppedTimerDoesNotEndTheLevel) {
    InitTime(5, 1, 10.0f);
    Play();
    // Ends the timer with the false flag, which must not finish the game.
    time->Timer()->TimeEnd();
    Step(5);
    EXPECT_EQ(mode->CurrentGameMode(), GameModeEnum::VideoMode);
    EXPECT_EQ(State(), StateGameEnum::Game);
}
