// Every shipped level played headless: it goes wrong by itself, early and in
// view; its reference solution wins at every frame rate, cheaply, with room
// to spare in time and in distance; and the tempting wrong fixes fail.
#include <fmt/format.h>

#include <algorithm>

#include "game/play/headless_play.h"
#include "game/play/level_check.h"
#include "levels/shipped_content.h"

using namespace engine;
using namespace game;
using levels::ProbeLevel;
using levels::ReferenceSolution;

namespace {

class ShippedLevels : public levels::ShippedContentTest {};

const double kRates[] = {30, 60, 144};

HeadlessPlayResult Play(int id, std::shared_ptr<const LevelSolution> solution, double fps = 60) {
    HeadlessPlayRequest r;
    r.idLevel = id;
    r.solution = std::move(solution);
    r.fps = fps;
    return PlayLevelHeadless(r);
}

std::string Describe(const levels::ProbeResult& r) {
    std::string s;
    for (const auto& m : r.pedestrians)
        s += fmt::format("\n  {}: {:.2f} m at {:.2f}s", m.what, m.gap, m.time);
    for (const auto& m : r.vehicles)
        s += fmt::format("\n  {}: {:.2f} m at {:.2f}s", m.what, m.gap, m.time);
    return s;
}

}  // namespace

TEST_F(ShippedLevels, TheLevelCheckerPassesEveryLevelOfTheCatalogue) {
    ASSERT_GE(Catalogue().size(), 30u);
    // The solver's measures are the solver test's (and the release build's check in CI).
    CheckLevelsOptions plain;
    plain.solver = false;
    EXPECT_EQ(CheckLevelsCommand(plain), 0);
}

TEST_F(ShippedLevels, WithoutHelpEveryLevelFailsInItsFirstHalfWhereTheCameraSeesIt) {
    for (const LevelInfo& info : OrdinaryLevels()) {
        SCOPED_TRACE("level " + std::to_string(info.idLevel));
        for (double fps : kRates) {
            HeadlessPlayRequest r;
            r.idLevel = info.idLevel;
            r.fps = fps;
            r.rewindAfterFail = true;
            HeadlessPlayResult alone = PlayLevelHeadless(r);
            ASSERT_TRUE(alone.loaded) << alone.error;
            EXPECT_TRUE(alone.ended && !alone.win) << fps << " fps: " << alone.Line();
            EXPECT_LE(alone.seconds, info.timeLevel / 2) << fps << " fps: " << alone.Line();
            EXPECT_TRUE(alone.rewound);
            EXPECT_LT(alone.rewindError, 1e-3f);
        }
        levels::ProbeResult seen = ProbeLevel(info.idLevel, nullptr);
        EXPECT_GT(seen.failViewportX, 0.05f);
        EXPECT_LT(seen.failViewportX, 0.95f);
        EXPECT_GT(seen.failViewportY, 0.05f);
        EXPECT_LT(seen.failViewportY, 0.95f);
        EXPECT_GT(seen.failDepth, 0.0f);
    }
}

TEST_F(ShippedLevels, EveryReferenceSolutionWinsAtEveryFrameRateWellWithinANewPlayersEnergy) {
    for (const LevelInfo& info : OrdinaryLevels()) {
        SCOPED_TRACE("level " + std::to_string(info.idLevel));
        auto solution = ReferenceSolution(info.idLevel);
        ASSERT_TRUE(solution);
        for (double fps : kRates) {
            HeadlessPlayResult res = Play(info.idLevel, solution, fps);
            EXPECT_TRUE(res.win) << fps << " fps: " << res.Line();
            EXPECT_EQ(res.solutionError, "");
            // It does something; a switch back to an object's own state (a light turned
            // red again) is a switch and costs nothing.
            EXPECT_GT(SwitchCount(*solution), 0);
            EXPECT_LE(res.energySpent, 30);
        }
    }
}

TEST_F(ShippedLevels, ReferenceSolutionsStillWinWithEveryPauseTwoTenthsEarlyOrLate) {
    for (const LevelInfo& info : OrdinaryLevels()) {
        auto solution = ReferenceSolution(info.idLevel);
        ASSERT_TRUE(solution);
        for (size_t i = 0; i < solution->steps.size(); ++i)
            for (float shift : {-0.2f, 0.2f}) {
                auto moved = std::make_shared<LevelSolution>(*solution);
                float earliest = i > 0 ? moved->steps[i - 1].time : 0.0f;
                moved->steps[i].time = std::max(earliest, moved->steps[i].time + shift);
                for (double fps : kRates) {
                    HeadlessPlayResult res = Play(info.idLevel, moved, fps);
                    EXPECT_TRUE(res.win) << "level " << info.idLevel << ", pause " << i << " at "
                                         << moved->steps[i].time << "s, " << fps << " fps: " << res.Line();
                }
            }
    }
}

// No contact that matters is decided by centimetres: with the reference solution every
// pair that could end the level stays at least half a metre apart.
TEST_F(ShippedLevels, ReferenceSolutionsKeepHalfAMetreFromEveryHarm) {
    for (const LevelInfo& info : OrdinaryLevels()) {
        auto solution = ReferenceSolution(info.idLevel);
        ASSERT_TRUE(solution);
        for (double fps : kRates) {
            levels::ProbeResult r = ProbeLevel(info.idLevel, solution.get(), fps);
            SCOPED_TRACE(fmt::format("level {} at {} fps:{}", info.idLevel, fps, Describe(r)));
            ASSERT_TRUE(r.win) << r.line;
            EXPECT_FALSE(r.pedestrians.empty());
            for (const auto& m : r.pedestrians)
                EXPECT_GE(m.gap, 0.5f) << m.what;
            for (const auto& m : r.vehicles)
                EXPECT_GE(m.gap, 0.5f) << m.what;
        }
    }
}

// The player's way: watch the accident, rewind to the start, switch, play again. The
// rewound scene is the scene of a fresh start, so the solution wins there as well.
TEST_F(ShippedLevels, ReferenceSolutionsWinAfterTheFailedRunIsRewound) {
    for (const LevelInfo& info : OrdinaryLevels()) {
        auto solution = ReferenceSolution(info.idLevel);
        ASSERT_TRUE(solution);
        for (double fps : kRates) {
            levels::ProbeResult r = ProbeLevel(info.idLevel, solution.get(), fps, /*retries=*/1);
            EXPECT_EQ(r.error, "") << "level " << info.idLevel;
            EXPECT_TRUE(r.win) << "level " << info.idLevel << " at " << fps << " fps: " << r.line;
        }
    }
}

// Every full rewind puts the level back exactly as it started (every recorded field,
// every animator, the recorder's counters), so thirty failed runs in a row end as the
// first one did and the reference solution still wins after them. (The timer counts
// rendered frames and the scene physics steps, so where a run starts between two steps
// may move the accident by one frame; a drift would move it further at every retry.)
TEST_F(ShippedLevels, ThirtyRetriesEndAsTheFirstRunDidAndTheSolutionStillWins) {
    const double fps = 60;
    for (const LevelInfo& info : OrdinaryLevels()) {
        SCOPED_TRACE("level " + std::to_string(info.idLevel));
        auto solution = ReferenceSolution(info.idLevel);
        ASSERT_TRUE(solution);
        levels::ProbeResult r = ProbeLevel(info.idLevel, solution.get(), fps, /*retries=*/30);
        ASSERT_EQ(r.error, "");
        ASSERT_EQ(r.retries.size(), 30u);
        for (size_t i = 0; i < r.retries.size(); ++i) {
            SCOPED_TRACE("retry " + std::to_string(i));
            EXPECT_EQ(r.retries[i].objectName, r.retries[0].objectName);
            EXPECT_NEAR(r.retries[i].time, r.retries[0].time, 1 / fps + 1e-4);
            EXPECT_EQ(r.retries[i].rewindDifference, "");
        }
        EXPECT_TRUE(r.win) << r.line;
    }
}

// The puzzles: the obvious or badly timed fix fails, and only what the level teaches wins.
TEST_F(ShippedLevels, TheTemptingWrongFixesFail) {
    struct Case {
        const char* name;
        int level;
        std::vector<SolutionStep> steps;
        const char* result;  // the start of the result line
    };
    const Case cases[] = {
        {"closing the box sends the tourist under the car",
         7,
         {{0.5f, {{"ElectricShield", "Close"}}}},
         "result: fail PeopleDamage Tourist"},
        {"a ball rolled at once reaches the boy too early",
         11,
         {{0.0f, {{"Ball", "Move"}}}},
         "result: fail PeopleDamage Boy"},
        {"a ball rolled late misses the boy",
         11,
         {{2.8f, {{"Ball", "Move"}}}},
         "result: fail PeopleDamage Boy"},
        {"the bin alone leaves the florist to the taxi",
         13,
         {{0.5f, {{"Urn", "Open"}}}},
         "result: fail PeopleDamage Florist"},
        {"red at the right time alone leaves the florist to the brick",
         13,
         {{13.0f, {{"TrafficLight", "Close"}}}},
         "result: fail PeopleDamage Florist"},
        {"green at once drives into the businessman",
         15,
         {{0.0f, {{"TrafficLight", "Open"}}}},
         "result: fail PeopleDamage Businessman"},
        {"green too late leaves the car to the bin",
         15,
         {{6.2f, {{"TrafficLight", "Open"}}}},
         "result: fail CarDamage Car"},
        {"green at once drives into the pedestrian",
         18,
         {{0.0f, {{"TrafficLight", "Open"}}}},
         "result: fail PeopleDamage Pedestrian"},
        {"green too late meets the taxi", 18, {{8.5f, {{"TrafficLight", "Open"}}}}, "result: fail CarDamage"},
        {"the hatch opened at once swallows the pedestrian",
         18,
         {{0.5f, {{"Hatch", "Open"}}}},
         "result: fail PeopleDamage Pedestrian"},
        {"turning the schoolgirl back leaves the bin to the queue",
         25,
         {{0.5f, {{"Fence", "Close"}}}},
         "result: fail CarDamage"},
        {"the ball alone leaves the schoolgirl on the zebra",
         25,
         {{0.5f, {{"Ball", "Move"}}}},
         "result: fail PeopleDamage Schoolgirl"},
        {"a ball rolled late misses the bin",
         25,
         {{2.5f, {{"Fence", "Close"}, {"Ball", "Move"}}}},
         "result: fail CarDamage"},
        {"the barking dog sends granny under the taxi",
         28,
         {{0.2f, {{"Dog", "Open"}}}},
         "result: fail PeopleDamage Granny"},
        {"red at once holds the taxi until granny is in its lane",
         28,
         {{0.0f, {{"TrafficLight", "Close"}, {"ElectricShield", "Close"}}}},
         "result: fail PeopleDamage Granny"},
        {"with the taxi held the dog still sends granny under the brick",
         28,
         {{0.0f, {{"Dog", "Open"}, {"TrafficLight", "Close"}, {"ElectricShield", "Close"}}}},
         "result: fail PeopleDamage Granny"},
        {"red alone leaves the electric box on",
         28,
         {{4.05f, {{"TrafficLight", "Close"}}}},
         "result: fail PeopleDamage Granny"},
    };
    for (const Case& c : cases) {
        auto s = std::make_shared<LevelSolution>();
        s->idLevel = c.level;
        s->steps = c.steps;
        for (double fps : kRates) {
            HeadlessPlayResult res = Play(c.level, s, fps);
            EXPECT_EQ(res.solutionError, "") << c.name;
            EXPECT_EQ(res.Line().rfind(c.result, 0), 0u) << c.name << " at " << fps << " fps: " << res.Line();
        }
    }
}

TEST_F(ShippedLevels, CrossroadsAlsoYieldsToTheHatchOpenedBehindThePedestrian) {
    auto s = std::make_shared<LevelSolution>();
    s->idLevel = 18;
    s->steps = {{7.5f, {{"Hatch", "Open"}}}};
    for (double fps : kRates)
        EXPECT_TRUE(Play(18, s, fps).win) << fps;
}
