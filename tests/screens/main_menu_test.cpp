// The main menu and the introductory comics in the shipped game, played through
// taps and keys: play starts the most recently opened level, the comics shows its
// three pages once, is marked shown as it opens and its last page starts the
// first tutorial, levels and settings open their screens, and the keyboard
// reaches all of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/core/game_manager.h"
#include "game/level/play_state.h"
#include "game/level/quenrith.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_comics.h"
#include "game/screens/screen_select_level.h"
#include "platform/analytics.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "store/ad_taps.h"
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
    EXPECT_TRUE(d.IsVisible("ScreenTopBar/Bar/EnergyPanel"));
    EXPECT_FALSE(d.IsVisible("ScreenMenu/EnergyPanel")) << "one energy display, the top bar's";
    ASSERT_TRUE(d.Click("ScreenSelectLevel/closeButton"));
    d.YieldSeconds(0.3);
    EXPECT_FALSE(d.IsShown("ScreenSelectLevel"));
    EXPECT_FALSE(d.IsShown("ScreenTopBar"));
    EXPECT_TRUE(d.IsVisible("ScreenMenu/EnergyPanel"));
    EXPECT_EQ(game::GameManager::Instance()->CurrentStateGame(), game::StateGameEnum::MainMenu);
    ASSERT_TRUE(d.Click("ScreenMenu/openSettingButton"));
    EXPECT_TRUE(d.IsShown("ScreenPopupSetting"));
}

TEST_F(MenuTest, TheShopOpensAndTheTestButtonSendsEveryEvent) {
    ASSERT_TRUE(d.Click("ScreenMenu/openShopButton"));
    d.Yield(2);
    EXPECT_TRUE(d.IsShown("ScreenShop"));
    ASSERT_TRUE(d.Click("ScreenShop/closeButton"));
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

// The ways from the menu into a level each report the level's start once, with
// its id, and nothing else, in the analytics file a player's session leaves.
TEST(MenuAnalytics, EachWayIntoALevelReportsItsStartOnce) {
    struct Case {
        const char* way;
        std::vector<std::string> taps;
        int level;  // position in the catalogue
    } cases[] = {
        {"play", {"ScreenMenu/startGameButton"}, 0},
        {"the selection", {"ScreenMenu/chooseLevelButton", "select:0"}, 0},
        {"a video in the selection", {"ScreenMenu/chooseLevelButton", "video:1", "close the video"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        scenario::Driver d;
        d.Key(KeyCode::Escape);  // the comics
        d.YieldSeconds(0.3);
        const std::vector<game::LevelInfo>& levels = game::SceneControllerLevels()->GetLevelsInfo();
        const int id = levels[static_cast<size_t>(c.level)].idLevel;
        auto buttonPath = [&](size_t at, const std::string& below) {
            auto* screen = game::GUIController::Instance()->FoundScreen<game::ScreenSelectLevel>();
            game::ButtonSelectLevel* b = screen ? screen->ButtonOf(levels[at].idLevel) : nullptr;
            std::string path = below;
            for (GameObject* g = b ? &b->gameObject() : nullptr; g && g != &screen->gameObject();
                 g = g->parent())
                path = path.empty() ? g->name() : g->name() + "/" + path;
            return "ScreenSelectLevel/" + path;
        };
        for (const std::string& tap : c.taps) {
            if (tap.rfind("select:", 0) == 0) {
                ASSERT_TRUE(d.Click(buttonPath(std::stoul(tap.substr(7)), "")));
            } else if (tap.rfind("video:", 0) == 0) {
                ASSERT_TRUE(d.Click(buttonPath(std::stoul(tap.substr(6)), "skipTransform")));
            } else if (tap == "close the video") {
                ASSERT_TRUE(storetest::ClickAd(d, "Fake/FakePanel/Box/CloseButton"));
            } else {
                ASSERT_TRUE(d.Click(tap));
            }
            d.YieldSeconds(0.5);
        }
        ASSERT_TRUE(WaitForLevel(d, id));
        d.Yield(5);
        AnalyticsService::Get().Flush();
        std::vector<std::string> names;
        std::vector<int> started;
        std::ifstream in(d.dataFolder() + "/" + AnalyticsFiles::Events);
        for (std::string line; std::getline(in, line);) {
            std::optional<Json> e = Storage::ParseJson(line);
            ASSERT_TRUE(e) << line;
            names.push_back((*e)["event"]);
            if (names.back() == "LVL_START") started.push_back((*e)["properties"]["LVL"]);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"START_APK", "LVL_START"}));
        EXPECT_EQ(started, std::vector<int>{id});
    }
}

// ============================================================================
// COMICS
// ============================================================================

TEST(Comics, ThreePagesTwoNextsShowTheSecondAndThirdAndTheThirdStartsTheFirstTutorial) {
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
    // ...and its start takes a new player into the first tutorial.
    ASSERT_TRUE(WaitForLevel(d, 0));
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenBriefing"); }, 10, "the tutorial's briefing"));
    EXPECT_EQ(d.Text("ScreenBriefing/titleText"), "Watch Your Step");
}

TEST(Comics, TheBackKeySkipsItToTheMenu) {
    scenario::Driver d;
    ASSERT_TRUE(d.IsShown("ScreenComics"));
    d.YieldSeconds(0.3);
    d.Key(KeyCode::Escape);
    d.YieldSeconds(0.5);
    EXPECT_FALSE(d.IsShown("ScreenComics"));
    EXPECT_TRUE(d.IsShown("ScreenMenu"));
    EXPECT_EQ(StartedLevel(), -1) << "no level opens";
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
