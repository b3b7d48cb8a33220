// The frame-rate monitor on scripted machines: each gives a frame rate per
// quality level, and the monitor, fed those frames, must move between Low,
// Normal and High by the frame-rate rules and settle without flipping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/profile/frame_rate_monitor.h"
#include "game/profile/quality_manager.h"
#include "profile/profile_fixture.h"

using namespace engine;
using namespace game;

namespace {

// Frames per second a machine draws at Low, Normal and High.
struct Machine {
    float fps[3];
};

class FrameRateMonitorTest : public profiletest::ProfileTest {
protected:
    FrameRateMonitorTest() {
        auto config = std::make_shared<QualityConfig>();
        for (QualityLevel l : {QualityLevel::Low, QualityLevel::Normal, QualityLevel::High}) {
            QualityLevelData d;
            d.qualityLevel = l;
            config->qualityLevels.push_back(d);
        }
        QualityManager::Instance()->Init(config);
        data_ = StartManager();
    }
    void Start(QualityLevel level) { data_->SetQuality(level); }
    QualityLevel Current() const { return QualityManager::Instance()->CurrentQualityData()->qualityLevel; }
    // Plays `seconds` of frames at the machine's rate for the level in force.
    void Play(FrameRateMonitor& monitor, const Machine& m, float seconds, bool counts = true) {
        for (float t = 0; t < seconds;) {
            const float dt = 1.0f / m.fps[static_cast<int>(Current())];
            monitor.AddFrame(dt, counts);
            t += dt;
        }
    }
    DataManager* data_ = nullptr;
};

using L = QualityLevel;

TEST_F(FrameRateMonitorTest, ScriptedMachinesMoveByTheRulesAndSettle) {
    struct Row {
        const char* name;
        L start;
        Machine machine;
        std::vector<L> switches;
    };
    const Row rows[] = {
        {"fast enough at High stays", L::High, {{60, 60, 17.5f}}, {}},
        {"High below 17 goes to Normal", L::High, {{60, 40, 16.5f}}, {L::Normal}},
        {"High below 11 goes to Low", L::High, {{15, 40, 10.5f}}, {L::Low}},
        {"Normal above 22 goes to High", L::Normal, {{60, 23, 40}}, {L::High}},
        {"Normal between the rules stays", L::Normal, {{60, 21.5f, 40}}, {}},
        {"Normal below 12.5 goes to Low", L::Normal, {{15, 12, 40}}, {L::Low}},
        {"Low above 22 goes to High", L::Low, {{23, 60, 60}}, {L::High}},
        {"Low above 18 goes to Normal", L::Low, {{19, 20, 60}}, {L::Normal}},
        {"Low below 18 stays", L::Low, {{17.5f, 60, 60}}, {}},
        // Too slow at High, fast at Normal: down once and never back up.
        {"no return to a level left for slowness", L::High, {{60, 30, 15}}, {L::Normal}},
        {"up, too slow there, down to the middle", L::Low, {{30, 20, 14}}, {L::High, L::Normal}},
        {"up past a level found too slow only as far as allowed",
         L::High,
         {{30, 12, 5}},
         {L::Low, L::Normal, L::Low}},
    };
    for (const Row& row : rows) {
        Start(row.start);
        FrameRateMonitor monitor;
        Play(monitor, row.machine, 120);
        EXPECT_EQ(monitor.switches(), row.switches) << row.name;
        EXPECT_EQ(Current(), row.switches.empty() ? row.start : row.switches.back()) << row.name;
        EXPECT_FALSE(monitor.stoodDown()) << row.name;
    }
}

TEST_F(FrameRateMonitorTest, NoMachineMakesItFlipBackAndForth) {
    // Rates on both sides of every rule's threshold.
    const float rates[] = {5, 10.9f, 12, 16, 20, 22.5f, 60};
    for (L start : {L::Low, L::Normal, L::High})
        for (float low : rates)
            for (float normal : rates)
                for (float high : rates) {
                    const Machine m{{low, normal, high}};
                    Start(start);
                    FrameRateMonitor monitor;
                    // Two moves down at most (each marks a level never to return to), so four
                    // moves in all, each after a hold and a window: all made within 20 s.
                    Play(monitor, m, 20);
                    const size_t early = monitor.switches().size();
                    Play(monitor, m, 30);
                    const std::string name = std::to_string(low) + "/" + std::to_string(normal) + "/" +
                                             std::to_string(high) + " from " + ToString(start);
                    EXPECT_EQ(monitor.switches().size(), early) << name << ": still switching after 20 s";
                    EXPECT_LE(early, 4u) << name;
                }
}

TEST_F(FrameRateMonitorTest, PausedFramesAndFramesRightAfterASwitchDoNotCount) {
    Start(L::High);
    FrameRateMonitor monitor;
    // Slow while paused (a popup over a frozen scene): nothing changes.
    Play(monitor, {{60, 60, 8}}, 10, false);
    EXPECT_TRUE(monitor.switches().empty());
    EXPECT_EQ(monitor.lastFps(), 0.0f);
    // In play at 16 fps: one measurement window, then Normal.
    Play(monitor, {{60, 60, 16}}, 1.9f);
    EXPECT_EQ(Current(), L::High);
    Play(monitor, {{60, 60, 16}}, 0.2f);
    EXPECT_EQ(Current(), L::Normal);
    // The hold: three seconds of very slow frames at Normal go unmeasured...
    Play(monitor, {{60, 5, 16}}, 2.9f);
    EXPECT_EQ(Current(), L::Normal);
    // ...and the two seconds after them decide.
    Play(monitor, {{60, 5, 16}}, 2.3f);
    EXPECT_EQ(Current(), L::Low);
}

TEST_F(FrameRateMonitorTest, ALevelChosenByAnyOtherHandStands) {
    Start(L::High);
    FrameRateMonitor monitor;
    Play(monitor, {{60, 60, 60}}, 3);
    data_->SetQuality(L::Low);  // the player's choice in the settings
    Play(monitor, {{60, 60, 60}}, 10);
    EXPECT_TRUE(monitor.stoodDown());
    EXPECT_EQ(Current(), L::Low);
    EXPECT_TRUE(monitor.switches().empty());
    // A stood-down monitor does nothing, even where it would.
    FrameRateMonitor fixed;
    fixed.StandDown();
    Play(fixed, {{60, 60, 5}}, 10);
    EXPECT_EQ(Current(), L::Low);
}

TEST_F(FrameRateMonitorTest, ItSwitchesThroughTheProfile) {
    Start(L::High);
    FrameRateMonitor monitor;
    Play(monitor, {{60, 60, 12}}, 3);
    EXPECT_EQ(data_->GetCurrentData().QualityLevel, L::Normal);
    engine.RunFrames(80);  // the deferred save
    EXPECT_EQ(ReadBack().QualityLevel, L::Normal);
}

}  // namespace
