/*
 * Plays a small test level through PlayLevelHeadless and checks the outcome, the energy spent, the
 * number of runs and the timeline. A test fills in a HeadlessPlayRequest, often with a plan of
 * timed switches, and reads everything back from the HeadlessPlayResult. Plans come from the
 * content folder, from Plan in code, or from JSON files that are read, written and read again. The
 * content path and cache are shared by the whole process, so the fixture redirects them before
 * each test and puts the path back afterwards.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "game/play/headless_play.h"
#include "game/play/level_check.h"
#include "platform/content.h"

using namespace engine;
using namespace game;

namespace {

class HeadlessPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = Application::contentPath();
        Application::SetContentPath(std::string(QUEN_TEST_DATA_DIR) + "/gameplay");
        // Cleared after the path changes, so that nothing loaded from the former folder is served
        // under the same name.
        Content::ClearCache();
    }
    void TearDown() override {
        // Drops the test assets, so later tests in this process do not get them from the cache.
        Content::ClearCache();
        Application::SetContentPath(saved);
    }
    std::shared_ptr<const LevelSolution> Solution() {
        std::vector<ContentProblem> problems;
        auto s = Content::LoadAsset<LevelSolution>(SolutionNameFor(1), &problems);
        // A fatal ASSERT cannot be used in a function that returns a value, so the problem is only
        // noted here and the caller checks the pointer.
        EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0].ToString());
        return s;
    }
    std::string saved;
};

}  // namespace

TEST_F(HeadlessPlayTest, WithoutHelpTheCarKillsThePedestrianAndTheRewindPutsEveryoneBack) {
    HeadlessPlayRequest r;
    r.idLevel = 1;
    r.rewindAfterFail = true;
    HeadlessPlayResult res = PlayLevelHeadless(r);
    ASSERT_TRUE(res.loaded) << res.error;
    EXPECT_FALSE(res.win);
    EXPECT_EQ(res.typeFail, TypeFailEnum::PeopleDamage);
    EXPECT_EQ(res.objectName, "Walker");
    EXPECT_GT(res.seconds, 3.5f);
    EXPECT_LT(res.seconds, 4.0f);
    // rfind with position 0 tries only the start of the line, so this is a prefix check that
    // leaves the exact time open.
    EXPECT_EQ(res.Line().rfind("result: fail PeopleDamage Walker at ", 0), 0u) << res.Line();
    EXPECT_TRUE(res.rewound);
    EXPECT_LT(res.rewindError, 1e-4f);
}

TEST_F(HeadlessPlayTest, TheSolutionWinsAtEveryFrameRateAndPaysForTheSwitch) {
    auto solution = Solution();
    ASSERT_TRUE(solution);
    for (double fps : {30.0, 60.0, 144.0}) {
        HeadlessPlayRequest r;
        r.idLevel = 1;
        r.solution = solution;
        r.fps = fps;
        HeadlessPlayResult res = PlayLevelHeadless(r);
        ASSERT_TRUE(res.loaded) << res.error;
        EXPECT_TRUE(res.win) << fps << ": " << res.Line() << " " << res.solutionError;
        // The same text is expected at all three rates, so the result must not depend on the
        // length of a frame.
        EXPECT_EQ(res.Line(), "result: win at 10.00s");
        EXPECT_EQ(res.energySpent, 2);
        EXPECT_FLOAT_EQ(res.seconds, 10.0f);
    }
}

TEST_F(HeadlessPlayTest, SwitchesThatCannotBeMadeAreReported) {
    struct Case {
        const char* name;
        SolutionSwitch sw;
        int energy;
        const char* expected;
    } cases[] = {
        {"unknown object", {"Nobody", "Open"}, 100, "no object \"Nobody\""},
        {"not selectable", {"Car", "Idle"}, 100, "Car cannot be selected"},
        {"too poor", {"Hatch", "Open"}, 1, "not enough energy"},
        {"wrong kind of state", {"Hatch", "Move"}, 100, "is not a state of Hatch"},
    };
    for (const Case& c : cases) {
        auto s = std::make_shared<LevelSolution>();
        s->idLevel = 1;
        // The fields are the time, the switches, the rewind flag and the reset after a failure. A
        // pause at 0.5 s comes long before the failure near 4 s, so the bad switch is really
        // tried.
        s->steps.push_back({0.5f, {c.sw}, false, false});
        HeadlessPlayRequest r;
        r.idLevel = 1;
        r.solution = s;
        // The energy comes from the request here. The poor case has 1 where opening the hatch
        // costs 2.
        r.energy = c.energy;
        HeadlessPlayResult res = PlayLevelHeadless(r);
        EXPECT_FALSE(res.win) << c.name;
        EXPECT_NE(res.solutionError.find(c.expected), std::string::npos)
            << c.name << ": " << res.solutionError;
    }
}

TEST_F(HeadlessPlayTest, AnUnknownLevelIsAnError) {
    HeadlessPlayRequest r;
    r.idLevel = 99;
    HeadlessPlayResult res = PlayLevelHeadless(r);
    // A level that cannot be loaded is told through loaded and error; solutionError is for plans
    // that go wrong during play.
    EXPECT_FALSE(res.loaded);
    EXPECT_NE(res.error.find("level 99 is not in the catalogue"), std::string::npos) << res.error;
}

TEST_F(HeadlessPlayTest, CheckLevelsPassesForTheTestCatalogue) {
    // The command takes no arguments and works on the content folder chosen in SetUp; 0 means
    // success.
    EXPECT_EQ(CheckLevelsCommand(), 0);
}

namespace {
// Here the energy is part of the plan, and the default of 100 is ample for the one switch that
// costs 2.
std::shared_ptr<LevelSolution> Plan(std::vector<SolutionStep> steps, int energy = 100) {
    auto s = std::make_shared<LevelSolution>();
    s->idLevel = 1;
    s->energy = energy;
    s->steps = std::move(steps);
    return s;
}
const SolutionSwitch kOpenHatch{"Hatch", "Open"};
}  // namespace

// Everything a player does: pause, switch, resume, rewind, reset after a failure, and the
// energy they start with.
TEST_F(HeadlessPlayTest, APlanSaysEverythingAPlayerDoes) {
    struct Case {
        const char* name;
        std::shared_ptr<LevelSolution> plan;
        const char* line;  // the start of the result line
        int runs;
        int spent;
        // Compared with solutionError and unreached joined together, so a row need not say which
        // of the two holds the text.
        const char* solutionError;  // a part of it or of the step never reached; empty: none
    };
    // The times fit a level won at 10 s and lost a little before 4 s if nobody helps. A pause at 3
    // s is still in time to rewind, while one at 9.5 s never comes because the failure ends the
    // run first. With 1 energy the switch is refused, so nothing is spent and the walker is hit.
    const Case cases[] = {
        {"pause, switch, resume", Plan({{0.5f, {kOpenHatch}, false, false}}), "result: win at 10.00s", 1, 2,
         ""},
        {"a pause without a switch changes nothing", Plan({{0.5f, {}, false, false}}),
         "result: fail PeopleDamage Walker", 1, 0, ""},
        // The car is past the hatch by 3 s; after the rewind the open hatch (kept through
        // the rewind) stops it on its way.
        {"switch too late, rewind and play again", Plan({{3.0f, {kOpenHatch}, true, false}}),
         "result: win at 10.00s", 2, 2, ""},
        {"watch it fail, reset, switch", Plan({{0.0f, {kOpenHatch}, false, true}}), "result: win at 10.00s",
         2, 2, ""},
        {"a new player's energy is the plan's own", Plan({{0.5f, {kOpenHatch}, false, false}}, 1),
         "result: fail PeopleDamage Walker", 1, 0, "not enough energy for Hatch (2 needed, 1 left)"},
        {"a pause after the end is never reached", Plan({{9.5f, {kOpenHatch}, false, false}}),
         "result: fail PeopleDamage Walker", 1, 0, "step 1 (at 9.50 s: pause; Hatch Open) was never reached"},
        {"a reset after a win is never reached",
         Plan({{0.5f, {kOpenHatch}, false, false}, {0.0f, {}, false, true}}), "result: win at 10.00s", 1, 2,
         "step 2 (after the failure: reset) was never reached"},
    };
    for (const Case& c : cases) {
        for (double fps : {30.0, 60.0, 144.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(fps) + " fps");
            HeadlessPlayRequest r;
            r.idLevel = 1;
            // The request's energy is left alone, so the plan's own amount is what the player
            // starts with.
            r.solution = c.plan;
            r.fps = fps;
            HeadlessPlayResult res = PlayLevelHeadless(r);
            ASSERT_TRUE(res.loaded) << res.error;
            EXPECT_EQ(res.Line().rfind(c.line, 0), 0u) << res.Line();
            EXPECT_EQ(res.runs, c.runs);
            EXPECT_EQ(res.energySpent, c.spent);
            const std::string problems = res.solutionError + res.unreached;
            // Looks at the first character: an empty string starts with its terminator, which is
            // zero, and then no problem at all is accepted.
            if (*c.solutionError)
                EXPECT_NE(problems.find(c.solutionError), std::string::npos) << problems;
            else
                EXPECT_EQ(problems, "");
        }
    }
}

TEST_F(HeadlessPlayTest, TheVerboseTimelineTellsWhatHappenedInOrder) {
    HeadlessPlayRequest r;
    r.idLevel = 1;
    r.verbose = true;
    r.solution = Plan({{0.0f, {kOpenHatch}, false, true}});
    HeadlessPlayResult res = PlayLevelHeadless(r);
    ASSERT_TRUE(res.win) << res.Line();
    // Each expected line, in this order, somewhere in the timeline.
    const char* expected[] = {"mode VideoMode",      "PeopleDamage: Walker",          "mode FailMode",
                              "death panel dropped", "fail popup: PeopleDamage",      "reset to the start",
                              "mode TacticalMode",   "switch Hatch Open (2 energy)",  "mode VideoMode",
                              "Car: effect Stop",    "the timer runs out: win popup", "mode WinMode"};
    // The index only moves forward, so each text must be found at or after the line that matched
    // the one before. If one is missing the index runs to the end and all later texts fail too;
    // the joined timeline in the message shows where it broke.
    size_t at = 0;
    std::string all;
    for (const std::string& line : res.timeline)
        all += line + "\n";
    for (const char* e : expected) {
        while (at < res.timeline.size() && res.timeline[at].find(e) == std::string::npos)
            ++at;
        EXPECT_LT(at, res.timeline.size()) << "\"" << e << "\" missing or out of order in\n" << all;
    }
    // Without it nothing is kept.
    r.verbose = false;
    // The same winning plan is played again, so the empty timeline is due to the flag alone.
    EXPECT_TRUE(PlayLevelHeadless(r).timeline.empty());
}

TEST_F(HeadlessPlayTest, PlanFilesAreCheckedAndWrittenBackAsTheyWereRead) {
    struct Case {
        const char* name;
        const char* text;
        const char* error;  // a part of the reason; empty: the file is good
    };
    // Times must not go backwards within one run. In the second case 4 s may be followed by 1 s
    // because the rewind starts a new run, and the reset does the same for 0.5 s; without either,
    // 2 s followed by 1 s is refused.
    const Case cases[] = {
        {"a plain pause",
         R"({"type": "LevelSolution", "idLevel": 1, "steps": [{"time": 1, "switches": []}]})", ""},
        {"a reset and a rewind start the clock again",
         R"({"type": "LevelSolution", "idLevel": 1, "energy": 5, "steps": [
             {"time": 4, "switches": [], "rewind": true}, {"time": 1, "switches": []},
             {"afterFail": true, "switches": []}, {"time": 0.5, "switches": []}]})",
         ""},
        {"pauses out of order",
         R"({"idLevel": 1, "steps": [{"time": 2, "switches": []}, {"time": 1, "switches": []}]})",
         "steps[1].time: must not be earlier than the pause before in the same run"},
        {"a state no object has",
         R"({"idLevel": 1, "steps": [{"time": 1, "switches": [{"object": "Hatch", "state": "Ajar"}]}]})",
         "unknown state \"Ajar\""},
        {"negative energy", R"({"idLevel": 1, "energy": -1, "steps": []})", "energy: must not be negative"},
        {"another kind of file", R"({"type": "LevelConfig"})", "expected a LevelSolution"},
        {"not JSON", "{", "solution.json"},
    };
    const std::string dir = testing::TempDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites this one file. The braces around the stream below close it, and so
        // flush the text to disk, before it is read.
        const std::string file = dir + "/solution.json";
        { std::ofstream(file) << c.text; }
        std::string error;
        auto read = ReadSolutionFile(file, error);
        if (*c.error) {
            EXPECT_FALSE(read);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            // A refused file gives no plan to write back.
            continue;
        }
        ASSERT_TRUE(read) << error;
        const std::string copy = dir + "/copy.json";
        ASSERT_TRUE(WriteSolutionFile(*read, copy, error)) << error;
        // Reading the copy shows that the writer's output passes the reader's own checks and keeps
        // the same content.
        auto again = ReadSolutionFile(copy, error);
        ASSERT_TRUE(again) << error;
        EXPECT_EQ(again->energy, read->energy);
        // Fatal, because the loop below indexes both lists by the length of the first.
        ASSERT_EQ(again->steps.size(), read->steps.size());
        for (size_t i = 0; i < read->steps.size(); ++i) {
            // The steps are compared by their descriptions, which show the time and the switches
            // in one readable text; the rewind flag is checked on its own as well.
            EXPECT_EQ(DescribeStep(again->steps[i]), DescribeStep(read->steps[i]));
            EXPECT_EQ(again->steps[i].rewind, read->steps[i].rewind);
        }
    }
}
