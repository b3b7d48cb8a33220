// The solver on every shipped level: within its limits it finds a plan that wins,
// the plan wins when played from the start at 30, 60 and 144 frames per second,
// and the difficulty label agrees with what it measures; and the ladder holds
// levels that need two switches and levels that need a pause during play.
#include <fmt/format.h>

#include "game/play/headless_play.h"
#include "game/play/level_check.h"
#include "game/play/level_solver.h"
#include "levels/shipped_content.h"

using namespace engine;
using namespace game;

namespace {

// The catalogue's ids, read when the tests are made (one test per level, so that they
// run side by side).
std::vector<int> ShippedIds() {
    const std::string saved = Application::contentPath();
    Application::SetContentPath(levels::ShippedContentDir());
    Content::ClearCache();
    std::vector<int> ids;
    if (auto config = Content::LoadAsset<LevelConfig>("configs/levels.json"))
        for (const LevelInfo& info : config->LevelsInformation)
            if (!levels::ShippedContentTest::IsTutorial(info)) ids.push_back(info.idLevel);
    Content::ClearCache();
    Application::SetContentPath(saved);
    return ids;
}

class ShippedSolver : public levels::ShippedContentTest {};
class ShippedLevelSolver : public levels::ShippedContentTest, public ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(ShippedLevelSolver, FindsAPlanThatWinsAtEveryFrameRateAndAgreesWithTheLabel) {
    const int id = GetParam();
    const LevelInfo* info = nullptr;
    std::vector<LevelInfo> catalogue = Catalogue();
    for (const LevelInfo& l : catalogue)
        if (l.idLevel == id) info = &l;
    ASSERT_TRUE(info);
    SolveRequest r;
    r.idLevel = id;
    r.fewestFirst = true;
    r.jobs = 1;
    SolveResult res = SolveLevel(r);
    EXPECT_EQ(res.error, "");
    ASSERT_TRUE(res.solved) << "no plan with up to " << r.maxSwitches << " switches wins";
    EXPECT_TRUE(res.verified);
    EXPECT_LE(res.bestEnergy, 100);
    for (double fps : {30.0, 60.0, 144.0}) {
        HeadlessPlayRequest play;
        play.idLevel = id;
        play.solution = std::make_shared<LevelSolution>(res.best);
        play.fps = fps;
        HeadlessPlayResult won = PlayLevelHeadless(play);
        EXPECT_TRUE(won.win) << fps << " fps: " << won.Line();
        EXPECT_EQ(won.solutionError + won.unreached, "");
    }
    EXPECT_EQ(DifficultyDisagreement(info->complexityLevel, res.fewestSwitches, res.fewestAtStart), "");
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ShippedLevelSolver, ::testing::ValuesIn(ShippedIds()),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return fmt::format("level_{:02}", p.param);
                         });

// With one switch only: a level no single switch wins needs two or more; one whose single
// switches win only when made during play needs a pause.
TEST_F(ShippedSolver, AThirdOfTheLevelsNeedTwoSwitchesAndSixNeedAPauseDuringPlay) {
    const std::vector<LevelInfo> catalogue = OrdinaryLevels();
    size_t needTwo = 0, needAPause = 0;
    for (const LevelInfo& info : catalogue) {
        SolveRequest r;
        r.idLevel = info.idLevel;
        r.maxSwitches = 1;
        r.jobs = 1;
        SolveResult res = SolveLevel(r);
        EXPECT_EQ(res.error, "") << info.idLevel;
        if (!res.solved)
            ++needTwo;
        else if (!res.fewestAtStart)
            ++needAPause;
    }
    EXPECT_GE(needTwo * 3, catalogue.size()) << needTwo << " of " << catalogue.size() << " need two switches";
    EXPECT_GE(needAPause, 6u);
}
