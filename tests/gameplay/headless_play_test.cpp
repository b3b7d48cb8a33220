#include <gtest/gtest.h>

#include "game/play/headless_play.h"
#include "platform/content.h"

using namespace engine;
using namespace game;

namespace {

class HeadlessPlayTest : public ::testing::Test {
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
    std::shared_ptr<const LevelSolution> Solution() {
        std::vector<ContentProblem> problems;
        auto s = Content::LoadAsset<LevelSolution>(SolutionNameFor(1), &problems);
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
        EXPECT_EQ(res.Line(), "result: win");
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
        s->steps.push_back({0.5f, {c.sw}});
        HeadlessPlayRequest r;
        r.idLevel = 1;
        r.solution = s;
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
    EXPECT_FALSE(res.loaded);
    EXPECT_NE(res.error.find("level 99 is not in the catalogue"), std::string::npos) << res.error;
}

TEST_F(HeadlessPlayTest, CheckLevelsPassesForTheTestCatalogue) {
    EXPECT_EQ(CheckLevelsCommand(), 0);
}
