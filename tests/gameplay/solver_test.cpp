// The solver on two small levels made for it: it reports the one plan that wins
// and the object that matters, it agrees with replaying every plan from the
// start, and it gives the same answers in one process or shared out to workers.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "game/play/headless_play.h"
#include "game/play/level_check.h"
#include "game/play/level_solver.h"
#include "platform/advertising.h"
#include "platform/analytics.h"
#include "platform/content.h"
#include "platform/device.h"

using namespace engine;
using namespace game;

namespace {

class SolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = Application::contentPath();
        Application::SetContentPath(std::string(QUEN_TEST_DATA_DIR) + "/gameplay");
        Content::ClearCache();
    }
    void TearDown() override {
        Content::ClearCache();
        Application::SetContentPath(saved);
    }
    std::string saved;
};

// The puzzle (level 2): a car runs down the walker unless the hatch in its lane is
// opened before the car reaches it; the urn stands past the crossing and the dog
// cannot make the walker faster.
SolveRequest Puzzle(int jobs = 1) {
    SolveRequest r;
    r.idLevel = 2;
    r.jobs = jobs;
    return r;
}

std::vector<std::string> Described(const LevelSolution& s) {
    std::vector<std::string> out;
    for (const SolutionStep& step : s.steps)
        out.push_back(DescribeStep(step));
    return out;
}

}  // namespace

TEST_F(SolverTest, ItReportsTheOnePlanThatWinsAndTheObjectThatMatters) {
    for (int jobs : {1, 3}) {
        SCOPED_TRACE(std::to_string(jobs) + " worker(s)");
        SolveResult r = SolveLevel(Puzzle(jobs));
        ASSERT_EQ(r.error, "");
        ASSERT_TRUE(r.solved);
        EXPECT_TRUE(r.verified);
        EXPECT_EQ(Described(r.best), (std::vector<std::string>{"at 0.00 s: pause; Hatch Open"}));
        EXPECT_EQ(r.bestEnergy, 3);
        EXPECT_EQ(r.fewestSwitches, 1);
        EXPECT_TRUE(r.fewestAtStart);
        EXPECT_EQ(r.needed, (std::vector<std::string>{"Hatch"}));
        EXPECT_GT(r.wins, 0u);
        EXPECT_LT(r.wins, r.plans);
        EXPECT_NEAR(r.failTime, 3.74f, 0.05f);
    }
}

// Every plan with up to two switches on a one-second grid, each replayed from the start
// by the headless player: the solver, which branches from snapshots and lets plans that
// meet share their ending, finds the same cheapest plan, the same fewest switches and
// the same objects in every winning plan.
TEST_F(SolverTest, ItAgreesWithReplayingEveryPlanFromTheStart) {
    struct Level {
        int id;
        std::vector<std::string> objects;
        float duration;
    };
    const Level levels[] = {{1, {"Hatch"}, 10}, {2, {"Dog", "Hatch", "Urn"}, 8}};
    for (const Level& level : levels) {
        SCOPED_TRACE("level " + std::to_string(level.id));
        const int grid = static_cast<int>(level.duration);  // pauses at 0, 1, 2, ... seconds
        const int n = static_cast<int>(level.objects.size());
        struct Found {
            int cost = 0;
            std::vector<std::pair<int, int>> plan;  // (pause, object)
        };
        std::vector<Found> winners;
        std::vector<std::vector<std::pair<int, int>>> plans = {{}};
        for (int g = 0; g < grid; ++g)
            for (int j = 0; j < n; ++j) {
                plans.push_back({{g, j}});
                for (int g2 = g; g2 < grid; ++g2)
                    for (int j2 = 0; j2 < n; ++j2)
                        if (g2 > g || j2 > j) plans.push_back({{g, j}, {g2, j2}});
            }
        for (const auto& plan : plans) {
            // Each object goes to its other state: Open, as all of them start Close.
            auto s = std::make_shared<LevelSolution>();
            s->idLevel = level.id;
            for (auto [g, j] : plan) {
                if (s->steps.empty() || s->steps.back().time != static_cast<float>(g))
                    s->steps.push_back({static_cast<float>(g), {}, false, false});
                s->steps.back().switches.push_back({level.objects[j], "Open"});
            }
            HeadlessPlayRequest req;
            req.idLevel = level.id;
            req.solution = s;
            req.fps = 50;
            HeadlessPlayResult res = PlayLevelHeadless(req);
            ASSERT_TRUE(res.loaded) << res.error;
            // A pause after the run has ended is no plan a player can make.
            if (!res.unreached.empty() || !res.win) continue;
            winners.push_back({res.energySpent, plan});
        }
        ASSERT_FALSE(winners.empty());
        auto better = [](const Found& a, const Found& b) {
            if (a.cost != b.cost) return a.cost < b.cost;
            if (a.plan.size() != b.plan.size()) return a.plan.size() < b.plan.size();
            return a.plan < b.plan;
        };
        const Found best = *std::min_element(winners.begin(), winners.end(), better);
        size_t fewest = 99;
        std::set<int> everyWin;
        for (int j = 0; j < n; ++j)
            everyWin.insert(j);
        for (const Found& w : winners) {
            fewest = std::min(fewest, w.plan.size());
            std::set<int> used;
            for (auto [g, j] : w.plan)
                used.insert(j);
            std::set<int> both;
            std::set_intersection(everyWin.begin(), everyWin.end(), used.begin(), used.end(),
                                  std::inserter(both, both.begin()));
            everyWin = both;
        }

        SolveRequest r;
        r.idLevel = level.id;
        r.maxSwitches = 2;
        r.step = 1.0f;
        r.jobs = 1;
        SolveResult solved = SolveLevel(r);
        ASSERT_EQ(solved.error, "");
        ASSERT_TRUE(solved.solved);
        EXPECT_EQ(solved.bestEnergy, best.cost);
        EXPECT_EQ(solved.fewestSwitches, static_cast<int>(fewest));
        std::vector<std::string> expectedBest;
        for (auto [g, j] : best.plan)
            expectedBest.push_back(
                fmt::format("at {:.2f} s: pause; {} Open", static_cast<float>(g), level.objects[j]));
        EXPECT_EQ(Described(solved.best), expectedBest);
        std::vector<std::string> expectedNeeded;
        for (int j : everyWin)
            expectedNeeded.push_back(level.objects[j]);
        EXPECT_EQ(solved.needed, expectedNeeded);
        // The plans it counts are distinct ones: never more than there are.
        EXPECT_LE(solved.plans, plans.size());
        EXPECT_LE(solved.wins, winners.size());
    }
}

TEST_F(SolverTest, ASearchInOneProcessCountsAlikeEveryTime) {
    SolveResult a = SolveLevel(Puzzle());
    SolveResult b = SolveLevel(Puzzle());
    EXPECT_EQ(a.plans, b.plans);
    EXPECT_EQ(a.wins, b.wins);
    EXPECT_EQ(Described(a.best), Described(b.best));
}

// Threads of this process, the forking one among them.
int ThreadsOfThisProcess() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// A child of fork has only the thread that forked: a lock another thread held at that
// moment (the allocator's, the analytics queue's) stays held in the child for ever. The
// sessions the solver forks from run their services without threads.
TEST_F(SolverTest, ItsSessionsRunNoThreadButTheMainOne) {
    ASSERT_EQ(ThreadsOfThisProcess(), 1) << "the test starts alone";
    {
        LevelSession session(2);
        ASSERT_EQ(session.error(), "");
        // The level's game made both services: they log its start and answer its ads.
        ASSERT_NE(Engine::Current().FindSystem<AnalyticsService>(), nullptr);
        ASSERT_NE(Engine::Current().FindSystem<LocalAdNetwork>(), nullptr);
        session.Resume();
        for (int i = 0; i < 50; ++i)
            session.Frame();
        EXPECT_EQ(ThreadsOfThisProcess(), 1);
    }
    // Counted in the forking process while its workers search, and after.
    std::vector<int> during;
    SolveRequest r = Puzzle(3);
    r.progress = [&](std::uint64_t, double) { during.push_back(ThreadsOfThisProcess()); };
    SolveResult res = SolveLevel(r);
    EXPECT_EQ(res.error, "");
    EXPECT_EQ(res.jobs, Device::UsableCores() > 1 ? 3 : 1) << "on one core it searches alone";
    if (res.jobs > 1) {
        ASSERT_FALSE(during.empty()) << "the forking process reports while it waits";
    }
    for (int threads : during)
        EXPECT_EQ(threads, 1);
    EXPECT_EQ(ThreadsOfThisProcess(), 1);
}

TEST_F(SolverTest, ByDefaultItStartsAWorkerForEachCoreThisProcessMayRunOn) {
    // CI pins the tests to two cores of a larger machine: one worker per machine core
    // would crowd them.
    cpu_set_t saved;
    CPU_ZERO(&saved);
    ASSERT_EQ(::sched_getaffinity(0, sizeof saved, &saved), 0);
    struct Restore {
        cpu_set_t& mask;
        ~Restore() { ::sched_setaffinity(0, sizeof mask, &mask); }
    } restore{saved};
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &saved)) cpus.push_back(c);
    for (int n : {1, 2}) {
        if (static_cast<int>(cpus.size()) < n) continue;
        SCOPED_TRACE(std::to_string(n) + " core(s)");
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        for (int i = 0; i < n; ++i)
            CPU_SET(cpus[i], &pinned);
        ASSERT_EQ(::sched_setaffinity(0, sizeof pinned, &pinned), 0);
        EXPECT_EQ(Device::UsableCores(), n);
        SolveResult r = SolveLevel(Puzzle(0));
        EXPECT_EQ(r.error, "");
        EXPECT_TRUE(r.solved);
        EXPECT_EQ(r.jobs, n);
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(Device::UsableCores(), CPU_COUNT(&saved));
}

TEST_F(SolverTest, APlayerWhoCannotPayForTheFixHasNoPlan) {
    SolveRequest r = Puzzle();
    r.energy = 2;  // the hatch costs 3; the decoys are cheap and useless
    SolveResult res = SolveLevel(r);
    EXPECT_EQ(res.error, "");
    EXPECT_FALSE(res.solved);
    EXPECT_EQ(res.wins, 0u);
    EXPECT_GT(res.plans, 1u);
}

TEST_F(SolverTest, FewestFirstStopsAtTheFirstNumberOfSwitchesThatWinsAndAnyWinStopsAtOnce) {
    SolveRequest r = Puzzle();
    r.fewestFirst = true;
    SolveResult fewest = SolveLevel(r);
    ASSERT_TRUE(fewest.solved);
    EXPECT_EQ(fewest.searchedSwitches, 1);
    SolveResult all = SolveLevel(Puzzle());
    EXPECT_EQ(all.searchedSwitches, 3);
    EXPECT_LT(fewest.plans, all.plans);
    EXPECT_EQ(Described(fewest.best), Described(all.best));
    r.anyWin = true;
    SolveResult any = SolveLevel(r);
    ASSERT_TRUE(any.solved);
    EXPECT_TRUE(any.verified);
    EXPECT_LE(any.plans, fewest.plans);
}

TEST_F(SolverTest, TheWrittenPlanIsASolutionTheHeadlessPlayerWinsWith) {
    const std::string file = testing::TempDir() + "/solver_plan.json";
    std::remove(file.c_str());
    testing::internal::CaptureStdout();
    EXPECT_EQ(SolveCommand(Puzzle(), file), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("cheapest plan: 3 energy, 1 switch"), std::string::npos) << out;
    EXPECT_NE(out.find("at 0.00 s: pause; Hatch Open"), std::string::npos) << out;
    EXPECT_NE(out.find("in every winning plan: Hatch"), std::string::npos) << out;
    EXPECT_NE(out.find("plans searched"), std::string::npos) << out;
    std::string error;
    auto plan = ReadSolutionFile(file, error);
    ASSERT_TRUE(plan) << error;
    EXPECT_EQ(plan->idLevel, 2);
    for (double fps : {30.0, 60.0, 144.0}) {
        HeadlessPlayRequest req;
        req.idLevel = 2;
        req.solution = plan;
        req.fps = fps;
        EXPECT_TRUE(PlayLevelHeadless(req).win) << fps;
    }
}

TEST(LevelCheck, ADifficultyLabelMustAgreeWithWhatTheSolverMeasures) {
    struct Case {
        TypeComplexityLevel label;
        int fewest;
        bool atStart;
        const char* disagreement;  // empty: they agree
    };
    const Case cases[] = {
        {TypeComplexityLevel::Easy, 1, true, ""},
        {TypeComplexityLevel::Easy, 1, false, "Easy, but it takes one switch with a pause during play"},
        {TypeComplexityLevel::Easy, 3, true, "Easy, but it takes 3 switches at the start"},
        {TypeComplexityLevel::Middle, 1, true, "Middle, but one switch at the start wins"},
        {TypeComplexityLevel::Middle, 1, false, ""},
        {TypeComplexityLevel::Middle, 2, true, ""},
        {TypeComplexityLevel::Middle, 2, false, ""},
        {TypeComplexityLevel::Middle, 3, false, "Middle, but 3 switches with a pause during play win"},
        {TypeComplexityLevel::Hard, 1, false, "Hard, but one switch with a pause during play wins"},
        {TypeComplexityLevel::Hard, 2, true, "Hard, but 2 switches at the start win"},
        {TypeComplexityLevel::Hard, 2, false, ""},
        {TypeComplexityLevel::Hard, 3, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DifficultyDisagreement(c.label, c.fewest, c.atStart), c.disagreement)
            << ToString(c.label) << " " << c.fewest << (c.atStart ? " at the start" : " during play");
}

TEST_F(SolverTest, TheCheckerMeasuresEveryLevelWithTheSolverAndFailsAWrongLabel) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(CheckLevelsCommand(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    // The puzzle: one switch at the start wins, the hatch for 3 energy.
    EXPECT_NE(out.find("fewest"), std::string::npos) << out;
    EXPECT_NE(out.find("check-levels: 2 level(s), 0 failed"), std::string::npos) << out;
    // The same catalogue with the puzzle labelled Hard fails that row and says why.
    const std::string dir = testing::TempDir() + "/quen_check_labels";
    std::filesystem::remove_all(dir);
    std::filesystem::copy(std::string(QUEN_TEST_DATA_DIR) + "/gameplay", dir,
                          std::filesystem::copy_options::recursive);
    {
        std::ofstream(dir + "/configs/levels.json") << R"({"type": "LevelConfig", "LevelsInformation": [
  {"LevelPrefab": "levels/puzzle.json", "idLevel": 2, "timeLevel": 8, "keyNameLevel": "level_puzzle",
   "complexityLevel": "Hard"}]})";
    }
    Application::SetContentPath(dir);
    Content::ClearCache();
    testing::internal::CaptureStdout();
    EXPECT_EQ(CheckLevelsCommand(), 1);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("the label says Hard, but one switch at the start wins"), std::string::npos) << out;
    std::filesystem::remove_all(dir);
}
