// The main menu and the introductory comics in the shipped game, played through
// taps and keys: play starts the most recently opened level, the comics shows its
// three pages once and is marked shown as it opens, levels and settings open
// their screens, and the keyboard reaches all of it.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/core/game_manager.h"
#include "game/level/quenrith.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_comics.h"
#include "game/screens/screen_select_level.h"
#include "platform/log.h"
#include "tests/driver/scenario.h"

using namespace engine;

namespace {

// The level the game scene has started, or -1.
int StartedLevel() {
    auto* root = FindObjectOfType<game::Quenrith>();
    auto* levels = root ? root->ControllerLevels() : nullptr;
    return levels && levels->CurrentLevelInfo() ? levels->CurrentLevelInfo()->idLevel : -1;
}

::testing::AssertionResult WaitForLevel(scenario::Driver& d, int id) {
    return d.YieldUntil([id] { return StartedLevel() == id; }, 5,
                        "level " + std::to_string(id) + " to start");
}

// A menu without the comics in front of it.
struct MenuTest : ::testing::Test {
    scenario::Driver d;
    void SetUp() override {
        ASSERT_TRUE(d.IsShown("ScreenComics"));
        d.Key(KeyCode::Escape);
        d.YieldSeconds(0.3);
        ASSERT_FALSE(d.IsShown("ScreenComics"));
        ASSERT_TRUE(d.IsShown("ScreenMenu"));
    }
};

}  // namespace

TEST_F(MenuTest, PlayStartsTheMostRecentlyOpenedLevel) {
    // A new profile has one level open: the first of the catalogue.
    const int first = game::DataManager::Instance()->GetLastLevel();
    EXPECT_EQ(d.Text("ScreenMenu/levelNameText"), "Watch Your Step")
        << "the card shows the level Play starts";
    ASSERT_TRUE(d.Click("ScreenMenu/startGameButton"));
    ASSERT_TRUE(WaitForLevel(d, first));
    EXPECT_EQ(game::GameManager::Instance()->CurrentIdLevel(), first);
}

TEST_F(MenuTest, PlayStartsALevelOpenedLaterRatherThanTheHighest) {
    game::DataManager::Instance()->LevelCompleted(5);
    game::DataManager::Instance()->LevelCompleted(3);
    // The card follows at the next showing of the menu; Play reads the profile at once.
    ASSERT_TRUE(d.Click("ScreenMenu/startGameButton"));
    ASSERT_TRUE(WaitForLevel(d, 3));
}

TEST_F(MenuTest, LevelsOpensTheSelectionUnderTheTopBarAndClosingItGoesBack) {
    ASSERT_TRUE(d.Click("ScreenMenu/chooseLevelButton"));
    d.Yield(2);
    EXPECT_TRUE(d.IsShown("ScreenSelectLevel"));
    EXPECT_TRUE(d.IsShown("ScreenTopBar"));
    EXPECT_FALSE(d.IsVisible("ScreenTopBar/chooseLevelButton"))
        << "no level selection from the level selection";
    EXPECT_EQ(game::GameManager::Instance()->CurrentStateGame(), game::StateGameEnum::Menu);
    d.YieldSeconds(0.3);
    ASSERT_TRUE(d.Click("ScreenSelectLevel/closeButton"));
    d.YieldSeconds(0.3);
    EXPECT_FALSE(d.IsShown("ScreenSelectLevel"));
    EXPECT_FALSE(d.IsShown("ScreenTopBar"));
    EXPECT_EQ(game::GameManager::Instance()->CurrentStateGame(), game::StateGameEnum::MainMenu);
    ASSERT_TRUE(d.Click("ScreenMenu/openSettingButton"));
    EXPECT_TRUE(d.IsShown("ScreenPopupSetting"));
}

TEST_F(MenuTest, TheShopOpensAndTheTestButtonSendsEveryEvent) {
    ASSERT_TRUE(d.Click("ScreenMenu/openShopButton"));
    d.Yield(2);
    EXPECT_TRUE(d.IsShown("ScreenShop"));
    game::GUIController::Instance()->HideScreenNamed("ScreenShop");
    d.YieldSeconds(0.3);
    // A development build (the tests') has the test button.
    ASSERT_TRUE(Application::isDebugBuild());
    LogCapture log;
    ASSERT_TRUE(d.Click("ScreenMenu/b0"));
    for (const char* event : {"START_APK", "BUY_PRODUCT", "OPEN_SHOP", "LVL_START", "LANGUAGE", "RATE",
                              "ADS_REWARD", "FAIL", "LOW_ENERGY"})
        EXPECT_EQ(log.Count(std::string("\"event\":\"") + event + "\""), 1) << event;
}

TEST_F(MenuTest, TheKeyboardPlaysTheMenu) {
    // The first arrow shows the focus on Play; Down goes to Levels, Return opens them.
    d.Key(KeyCode::DownArrow);
    EventSystem& events = d.engine().System<EventSystem>();
    ASSERT_TRUE(events.focused());
    EXPECT_EQ(events.focused()->gameObject().name(), "startGameButton");
    d.Key(KeyCode::DownArrow);
    EXPECT_EQ(events.focused()->gameObject().name(), "chooseLevelButton");
    d.Key(KeyCode::Return);
    d.YieldSeconds(0.3);
    ASSERT_TRUE(d.IsShown("ScreenSelectLevel"));
    // Inside the selection the focus starts on the current level; Escape closes it and
    // the focus is back on Levels.
    ASSERT_TRUE(events.focused());
    EXPECT_EQ(events.focused()->GetComponent<game::ButtonSelectLevel>()->IdLevel(),
              game::DataManager::Instance()->GetLastLevel());
    d.Key(KeyCode::Escape);
    d.YieldSeconds(0.3);
    EXPECT_FALSE(d.IsShown("ScreenSelectLevel"));
    ASSERT_TRUE(events.focused());
    EXPECT_EQ(events.focused()->gameObject().name(), "chooseLevelButton");
    // Up and Return: Play.
    d.Key(KeyCode::UpArrow);
    d.Key(KeyCode::Return);
    ASSERT_TRUE(WaitForLevel(d, game::DataManager::Instance()->GetLastLevel()));
}

// ============================================================================
// COMICS
// ============================================================================

TEST(Comics, ThreePagesTwoNextsShowTheSecondAndThirdAndTheThirdClosesIt) {
    scenario::Driver d;
    ASSERT_TRUE(d.IsShown("ScreenComics"));
    d.YieldSeconds(0.3);
    auto pageShown = [&](int n) { return d.IsVisible("ScreenComics/Page" + std::to_string(n)); };
    const struct {
        int shown;
        bool start;  // the button says "start" on the last page
    } steps[] = {{1, false}, {2, false}, {3, true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.shown);
        for (int p = 1; p <= 3; ++p)
            EXPECT_EQ(pageShown(p), p == s.shown) << "page " << p;
        EXPECT_EQ(d.Text("ScreenComics/StartCaption"), "Let's start!");
        EXPECT_EQ(d.IsVisible("ScreenComics/StartCaption"), s.start);
        EXPECT_EQ(d.IsVisible("ScreenComics/NextCaption"), !s.start);
        ASSERT_TRUE(d.Click("ScreenComics/nextButton"));
    }
    EXPECT_FALSE(d.IsShown("ScreenComics"));
    EXPECT_TRUE(pageShown(3)) << "it fades out on its last page";
    d.YieldSeconds(0.3);
    EXPECT_TRUE(d.IsShown("ScreenMenu"));
}

TEST(Comics, ItIsShownOnceAndMarkedShownAsItOpens) {
    const std::string folder =
        (std::filesystem::temp_directory_path() /
         ("quen_comics_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed())))
            .string();
    std::filesystem::remove_all(folder);
    scenario::Options o;
    o.dataFolder = folder;
    {
        scenario::Driver first(o);
        ASSERT_TRUE(first.IsShown("ScreenComics"));
        EXPECT_TRUE(game::DataManager::Instance()->GetCurrentData().DisplayComics) << "marked as it opens";
        // The player quits during the comics, once the profile has been written.
        first.YieldSeconds(1.2);
        ASSERT_TRUE(first.IsShown("ScreenComics"));
    }
    {
        scenario::Driver second(o);
        second.YieldSeconds(0.5);
        EXPECT_FALSE(second.IsShown("ScreenComics"));
        EXPECT_TRUE(second.IsShown("ScreenMenu"));
    }
    std::filesystem::remove_all(folder);
}
