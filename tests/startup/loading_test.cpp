// From the menu into a level as a player sees it: the loading screen with a bar
// that follows the real load, the game scene's intro overlay running its bar from
// 0.7 to the end in 2.5 seconds and starting the title animation on that frame,
// then the briefing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/game_manager.h"
#include "game/core/loading_scene.h"
#include "game/core/open_level.h"
#include "game/level/quenrith.h"
#include "platform/log.h"
#include "tests/driver/scenario.h"

using namespace engine;

namespace {

// Gives null both when no loader exists and when it has no slider, so it can be asked on any frame
// while scenes change.
Slider* LoaderBar() {
    auto* loader = FindObjectOfType<game::LoadingScene>();
    return loader && loader->progressSlider ? loader->progressSlider.get() : nullptr;
}

TEST(Loading, TheBarFollowsTheLoadAndTheIntroThenTheTitleThenTheBriefing) {
    scenario::Driver d;
    std::vector<std::string> warnings;
    // Warnings are gathered from the start because the line "Start tutor", looked for once the
    // overlay has closed, is logged as one.
    int sink = Logger::AddSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Warning) warnings.push_back(line);
    });
    game::OpenLevel(2, game::LevelEntry::ThroughLoading);
    std::vector<float> bar;
    // One value is taken per frame while the loading scene is active. The limit of 300 frames
    // turns a load that never ends into a failed check below.
    for (int f = 0; f < 300 && SceneManager::GetActiveScene().name() != "game"; ++f) {
        d.Yield(1);
        if (SceneManager::GetActiveScene().name() == "loading" && LoaderBar())
            bar.push_back(LoaderBar()->value());
    }
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "game");
    ASSERT_GE(bar.size(), 4u);
    // Full at the start, empty a frame later, then rising with the load below the overlay's 0.7.
    size_t full = 0;
    // Finds the first sample that is exactly 1. With samples 1, 0, 0.1, 0.3, 0.6 it stops at index
    // 0, the empty bar is index 1, and the rising part is 0.1, 0.3, 0.6. If no sample is 1, the
    // next check fails before anything is read past the end.
    while (full < bar.size() && bar[full] != 1.0f)
        ++full;
    ASSERT_LT(full + 1, bar.size());
    EXPECT_EQ(bar[full + 1], 0.0f);
    std::vector<float> rising(bar.begin() + static_cast<long>(full) + 2, bar.end());
    ASSERT_GE(rising.size(), 3u) << "the load takes frames of its own";
    for (size_t i = 1; i < rising.size(); ++i)
        EXPECT_GE(rising[i], rising[i - 1]);
    EXPECT_GT(rising.back(), rising.front());
    // The bound is 0.7 * 0.9 = 0.63 plus a little for rounding, so the bar never has to step back
    // when the overlay takes over at 0.7.
    EXPECT_LE(rising.back(), 0.7f * 0.9f + 1e-5f);

    // The game scene's overlay: 0.7 at first, past 1 on the frame 2.5 s have passed.
    auto* overlay = FindObjectOfType<game::LoadingScene>();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->isFakeLoading);
    GameObject& overlayObject = overlay->gameObject();
    // The overlay is switched off at the end and not destroyed, so its slider can still be read
    // after the loop.
    Slider* intro = overlay->progressSlider.get();
    ASSERT_NE(intro, nullptr);
    // The bar covers 0.3 in 2.5 seconds, or 0.12 a second, so 0.05 leaves room for about 0.4
    // seconds already played.
    EXPECT_NEAR(intro->value(), 0.7f, 0.05f);
    float last = intro->value();
    int frames = 0;
    while (overlayObject.activeSelf() && frames < 400) {
        d.Yield(1);
        ++frames;
        EXPECT_GE(intro->value(), last);
        last = intro->value();
    }
    EXPECT_FALSE(overlayObject.activeSelf());
    EXPECT_GE(intro->value(), 1.0f);
    // Three frames of slack cover the ones that ran before counting began and the one on which the
    // end is noticed.
    EXPECT_NEAR(frames * d.dt(), 2.5, 3 * d.dt());
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "Start tutor"), warnings.end());
    EXPECT_FALSE(d.IsShown("ScreenBriefing")) << "the title plays first";
    EXPECT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenBriefing"); }, 5, "the briefing after the title"));
    Logger::RemoveSink(sink);
}

TEST(Loading, TheMenuRoutePassesTheLoaderTooAndNoLevelMeansTheMenu) {
    scenario::Driver d;
    // The loader with no level being started (the state MainMenu) chooses the menu.
    game::GameManager::Instance()->LoadMenu();
    // Seeing the loader first matters: the menu was on screen before the call, so waiting for the
    // menu alone could succeed without any scene change.
    ASSERT_TRUE(
        d.YieldUntil([] { return SceneManager::GetActiveScene().name() == "loading"; }, 1, "the loader"));
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenMenu"); }, 3, "the menu again"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "menu");
}

TEST(StartFlow, AFreshSceneWithoutARootLogsTheErrorAndStartsNothing) {
    scenario::Driver d;
    std::vector<std::string> errors;
    int sink = Logger::AddSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Error) errors.push_back(line);
    });
    // The builder returns true, so the scene itself loads and the error can only come from the
    // missing root object.
    SceneManager::Register("bare", [](Scene&) {
        GameObject::Create("Nothing");
        return true;
    });
    game::GameManager::Instance()->ActivateSimpleGameOnScene();
    SceneManager::LoadScene("bare");
    d.Yield(3);
    EXPECT_NE(
        std::find(errors.begin(), errors.end(), "IGame object not found in scene! Game didn't launch.."),
        errors.end());
    Logger::RemoveSink(sink);
}

TEST(StartFlow, ASecondStartUpComponentChangesNothing) {
    scenario::Driver d;
    game::GameManager* gm = game::GameManager::Instance();
    const int music = gm->IdMusic();
    const auto state = gm->CurrentStateGame();
    // Level 5 serves as a marker: if the managers were set up a second time, it would not survive.
    gm->SetLevel(5, false);
    ASSERT_TRUE(game::EnsureManagers());
    std::vector<ContentProblem> problems;
    auto prefab = Content::LoadPrefab(game::kManagersPrefab, &problems);
    ASSERT_TRUE(prefab);
    // EnsureManagers finds the managers already there, so the prefab is instantiated by hand to
    // get a second start-up component. The two frames after it give that component time to run.
    Content::Instantiate(*prefab, nullptr, &problems);
    d.Yield(2);
    EXPECT_EQ(game::GameManager::Instance(), gm);
    EXPECT_EQ(gm->IdMusic(), music);
    EXPECT_EQ(gm->CurrentStateGame(), state);
    EXPECT_EQ(gm->CurrentIdLevel(), 5) << "no second initialisation";
}

TEST(StartFlow, AnalyticsWithoutAKeyMakesNoClient) {
    scenario::Driver d;
    game::GameManager* gm = game::GameManager::Instance();
    gm->Init(true, true, game::StateGameEnum::Menu, "", 0, true, "");
    EXPECT_FALSE(gm->HasAnalyticsClient());
    // Here a key is given but the flag before it is off, so a key alone is not enough for a
    // client.
    gm->Init(true, true, game::StateGameEnum::Menu, "", 0, false, "key");
    EXPECT_FALSE(gm->HasAnalyticsClient());
}

}  // namespace
