/*
 * Reads the first level out of the game scene's catalogue, plays it headless twice and prints a
 * line on each outcome. FirstLevel copies what is needed from the scene, and RunDemo builds one
 * request from it, runs it, then runs a copy of it that also carries the level's solution asset.
 * The data folder is settled before anything is loaded or played. A missing catalogue, a first run
 * that does not load or a missing solution ends the demo with 1.
 */
#include "app/demo.h"

#include <cstdio>
#include <optional>

#include "app/paths.h"
#include "game/level/quenrith.h"
#include "game/localisation/text_source.h"
#include "game/play/headless_play.h"
#include "platform/content.h"

namespace app {

using namespace engine;

namespace {
bool FirstLevel(game::LevelInfo& out, std::string& name, std::string& brief) {
    // This engine ends with the function, so the level and both texts are handed back as copies
    // before PlayLevelHeadless is called.
    Engine engine;
    std::vector<ContentProblem> problems;
    if (!Content::LoadScene("scenes/game.json", SceneManager::GetActiveScene(), &problems)) {
        for (const ContentProblem& p : problems)
            std::printf("%s\n", p.ToString().c_str());
        return false;
    }
    // The checks run from root to config to list, so front() is never called on an empty
    // catalogue.
    game::Quenrith* root = FindObjectOfType<game::Quenrith>();
    if (!root || !root->levelConfig || root->levelConfig->LevelsInformation.empty()) return false;
    out = root->levelConfig->LevelsInformation.front();
    name = game::DLocalizationManager::Instance()->GetLocalText(out.keyNameLevel);
    brief = game::DLocalizationManager::Instance()->GetLocalText(out.keyDesctirpyionLevel);
    return true;
}

// A loss of a kind other than PeopleDamage is told as a wrecked object.
void Say(const game::HeadlessPlayResult& r) {
    if (r.win)
        std::printf("  nobody was hurt before the timer ran out (%.1f s): the level is won\n", r.seconds);
    else if (r.typeFail == game::TypeFailEnum::PeopleDamage)
        std::printf("  %s was hurt at %.2f s: the level is lost\n", r.objectName.c_str(), r.seconds);
    else
        std::printf("  %s was wrecked at %.2f s: the level is lost\n", r.objectName.c_str(), r.seconds);
}
}  // namespace

int RunDemo(const Options& options) {
    // The demo plays for show: the player's own progress and energy stay as they are.
    std::optional<ScratchDataFolder> scratch;
    if (options.dataDir.empty()) {
        // Held at function scope, so the folder outlasts both runs and is removed on return.
        scratch.emplace();
        if (!scratch->path().empty()) Application::SetPersistentDataPath(scratch->path());
    }
    game::LevelInfo info;
    std::string name, brief;
    if (!FirstLevel(info, name, brief)) {
        std::printf("demo: the game scene or its level catalogue cannot be loaded\n");
        return 1;
    }
    std::printf("demo: level %d, \"%s\" (%.0f seconds)\n", info.idLevel, name.c_str(), info.timeLevel);
    if (!brief.empty()) std::printf("  %s\n", brief.c_str());

    game::HeadlessPlayRequest plain;
    plain.idLevel = info.idLevel;
    plain.fps = options.fps;
    std::printf("playing without help...\n");
    game::HeadlessPlayResult alone = game::PlayLevelHeadless(plain);
    if (!alone.loaded) {
        std::printf("demo: %s\n", alone.error.c_str());
        return 1;
    }
    Say(alone);

    std::vector<ContentProblem> problems;
    auto solution = Content::LoadAsset<game::LevelSolution>(game::SolutionNameFor(info.idLevel), &problems);
    if (!solution) {
        std::printf("demo: no reference solution for level %d\n", info.idLevel);
        return 1;
    }
    std::printf("playing again with the reference solution:\n");
    for (const game::SolutionStep& step : solution->steps)
        for (const game::SolutionSwitch& sw : step.switches)
            std::printf("  at %.2f s pause and switch %s to %s\n", step.time, sw.object.c_str(),
                        sw.state.c_str());
    // Copying the first request keeps level and frame rate equal, so the solution is the only
    // difference between the runs.
    game::HeadlessPlayRequest solved = plain;
    solved.solution = solution;
    game::HeadlessPlayResult with = game::PlayLevelHeadless(solved);
    Say(with);
    std::printf("energy spent: %d\n", with.energySpent);
    std::printf("%s\n", with.Line().c_str());
    return 0;
}

}  // namespace app
