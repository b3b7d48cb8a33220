// The level's top bar in the shipped game: the title appears when the title
// presentation ends and follows the language, the level-selection button clears
// it and hides itself and the skip button, and skipping is paid with a video.
#include <gtest/gtest.h>

#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/quenrith.h"
#include "game/profile/data_manager.h"
#include "game/store/admob_controller.h"
#include "platform/log.h"
#include "store/ad_taps.h"
#include "tests/driver/scenario.h"

using namespace engine;
using game::GameModeEnum;

namespace {

// Every test starts on level 2 with the bar shown. A fatal failure in SetUp keeps the test body
// from running, so the tests need not check this again.
struct TopBarTest : ::testing::Test {
    scenario::Driver d;
    void SetUp() override {
        ASSERT_TRUE(d.OpenLevel(2));
        ASSERT_TRUE(d.IsShown("ScreenTopBar"));
    }
    // Asks the controller anew on each call, so it can be compared before and after a tap.
    GameModeEnum Mode() { return game::Quenrith::Instance()->ControllerGameMode()->CurrentGameMode(); }
};

}  // namespace

TEST_F(TopBarTest, TheTitleAppearsAfterThePresentationAndFollowsTheLanguage) {
    EXPECT_FALSE(d.IsVisible("ScreenTopBar/titleText")) << "hidden while the title animation plays";
    // The briefing is taken as the sign that the title presentation is over. Waiting for it avoids
    // tying the test to the length of the animation.
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenBriefing"); }, 10, "the briefing"));
    EXPECT_TRUE(d.IsVisible("ScreenTopBar/titleText"));
    EXPECT_EQ(d.Text("ScreenTopBar/titleText"), "Full Stop");
    // No frame is stepped before the next check, so the title has to be rewritten by the language
    // change itself.
    game::DataManager::Instance()->SetLanguage(game::TypeLanguageEnum::Russian);
    EXPECT_EQ(d.Text("ScreenTopBar/titleText"), "Стоп, машина!");
}

TEST_F(TopBarTest, LevelSelectionClearsTheTitleAndHidesItsButtonsForGood) {
    ASSERT_TRUE(d.StartLevel());
    // Capturing starts after the level has begun, so that only lines logged from the tap onwards
    // are counted.
    LogCapture log;
    ASSERT_TRUE(d.Click("ScreenTopBar/chooseLevelButton"));
    EXPECT_EQ(log.Count("ADS: Interstitial"), 1) << "an interstitial is asked for";
    EXPECT_TRUE(d.IsShown("ScreenSelectLevel"));
    EXPECT_EQ(d.Text("ScreenTopBar/titleText"), "");
    EXPECT_FALSE(d.IsVisible("ScreenTopBar/chooseLevelButton"));
    EXPECT_FALSE(d.IsVisible("ScreenTopBar/skipLevelButton"));
    // The driver's Click answers false for a button that is hidden, so this confirms that the skip
    // can no longer be tapped.
    EXPECT_FALSE(d.Click("ScreenTopBar/skipLevelButton"));
    // A language change does not bring the cleared title back.
    game::DataManager::Instance()->SetLanguage(game::TypeLanguageEnum::Russian);
    EXPECT_EQ(d.Text("ScreenTopBar/titleText"), "");
}

TEST_F(TopBarTest, SkippingNeedsAWatchedVideoAndWinsTheLevel) {
    ASSERT_TRUE(d.StartLevel());
    LogCapture log;
    // A development build shows its fake video; the level is skipped once it is watched.
    ASSERT_TRUE(d.Click("ScreenTopBar/skipLevelButton"));
    ASSERT_NE(storetest::AdWidget("Fake/FakePanel"), nullptr);
    ASSERT_TRUE(storetest::AdWidget("Fake/FakePanel")->activeInHierarchy());
    // activeSelf reads the button's own flag. The panel above it is active, so only that flag can
    // be what hides the button.
    EXPECT_FALSE(storetest::AdWidget("Fake/FakePanel/Box/CancelButton")->activeSelf())
        << "the skip offers no cancel";
    // Looks for a piece of the logged JSON, so spelling and field order matter. The closing 2 is
    // the level opened in SetUp.
    EXPECT_EQ(log.Count(R"("event":"ADS_REWARD","properties":{"ADS":"skip","LVl":2)"), 1)
        << "the request is reported whatever its result";
    EXPECT_NE(Mode(), GameModeEnum::WinMode) << "not before the video was watched";
    // Closing the watched video is what wins the level; the mode was checked just before to show
    // that the tap alone did not.
    ASSERT_TRUE(storetest::ClickAd(d, "Fake/FakePanel/Box/CloseButton"));
    EXPECT_EQ(Mode(), GameModeEnum::WinMode);
    EXPECT_TRUE(d.IsShown("ScreenPopupWin"));
}

TEST_F(TopBarTest, SettingsAndTheShopOpen) {
    ASSERT_TRUE(d.StartLevel());
    LogCapture log;
    ASSERT_TRUE(d.Click("ScreenTopBar/openSettingButton"));
    EXPECT_TRUE(d.IsShown("ScreenPopupSetting"));
    d.YieldSeconds(0.3);  // it grows into view
    ASSERT_TRUE(d.Click("ScreenPopupSetting/settingCloseButton"));
    d.YieldSeconds(0.3);  // and fades away
    ASSERT_TRUE(d.Click("ScreenTopBar/openShopButton"));
    d.Yield(2);
    EXPECT_TRUE(d.IsShown("ScreenShop"));
}

TEST_F(TopBarTest, EveryButtonIsReachableOnEveryWindowShape) {
    // Wide, tall and nearly square windows. Only the first pair names its type, and the other two
    // take it from there.
    for (auto [w, h] : {std::pair{1280, 720}, {720, 1280}, {1024, 768}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        UiScreen::SetSize(w, h);
        // Gives the layout time to follow the new size; rectangles read at once could still belong
        // to the previous window.
        d.Yield(2);
        for (const char* b :
             {"openSettingButton", "openShopButton", "chooseLevelButton", "skipLevelButton"}) {
            GameObject* go = d.Widget(std::string("ScreenTopBar/") + b);
            ASSERT_NE(go, nullptr);
            // The cast is unchecked, so it holds only for widgets that are placed by a
            // RectTransform.
            Rect r = static_cast<RectTransform*>(&go->transform())->GetWorldRect();
            // The whole rectangle has to lie inside the window, not just its centre. Touching an
            // edge is allowed.
            EXPECT_GE(r.x, 0) << b;
            EXPECT_LE(r.xMax(), w) << b;
            EXPECT_GE(r.y, 0) << b;
            EXPECT_LE(r.yMax(), h) << b;
        }
    }
}
