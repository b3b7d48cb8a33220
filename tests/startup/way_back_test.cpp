// The way back from a level and out of the game, through keys and taps: Escape in
// a level opens the pause menu (resume, restart, level selection, main menu,
// settings), Escape in the main menu asks whether to quit.
#include <gtest/gtest.h>

#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/quenrith.h"
#include "game/profile/data_manager.h"
#include "game/time/controller_time.h"
#include "platform/storage.h"
#include "platform/ui.h"
#include "tests/driver/scenario.h"

using namespace engine;
using game::DataManager;
using game::GameManager;
using game::GameModeEnum;
using game::StateGameEnum;

namespace {

// Level 2: a van runs a girl over at about 3.9 s unless the hatch (6 energy) is opened.
constexpr int kLevel = 2;

// Each test gets its own driver, already inside the running level. If a step of SetUp fails, the
// test body is not run.
struct WayBack : ::testing::Test {
    scenario::Driver d;
    void SetUp() override {
        ASSERT_TRUE(d.OpenLevel(kLevel));
        ASSERT_TRUE(d.StartLevel());
    }
    // These helpers ask for the instance on each call and keep no pointer, because a restart
    // replaces the level's root object.
    StateGameEnum State() { return GameManager::Instance()->CurrentStateGame(); }
    GameModeEnum Mode() { return game::Quenrith::Instance()->ControllerGameMode()->CurrentGameMode(); }
    float Clock() { return game::Quenrith::Instance()->ControllerTime()->CurrentTime(); }
    // The menu is shown and has had its first frames.
    ::testing::AssertionResult BackInMenu() {
        auto shown = d.YieldUntil([&] { return d.IsShown("ScreenMenu"); }, 5, "the main menu");
        if (shown) d.YieldSeconds(0.3);
        return shown;
    }
};

TEST_F(WayBack, EscapeStopsTheLevelAndResumingPutsBackWhatWasThere) {
    struct Case {
        const char* name;
        bool tactical;  // paused with the bottom bar first
        bool resumeByKey;
        StateGameEnum state;
    };
    // The last column is the state before Escape, which resuming has to bring back. A level paused
    // from the bottom bar must stay paused when the pause menu closes.
    const Case cases[] = {
        {"playing, resumed with the button", false, false, StateGameEnum::Game},
        {"playing, resumed with Escape", false, true, StateGameEnum::Game},
        {"paused, resumed with the button", true, false, StateGameEnum::Pause},
        {"paused, resumed with Escape", true, true, StateGameEnum::Pause},
    };
    // The cases run one after another in the same level, so playing time adds up: about 1 second
    // in each of the first two and 0.5 in each of the others. That makes roughly 3 seconds,
    // against the accident at about 3.9.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.YieldSeconds(0.5);
        if (c.tactical) {
            ASSERT_TRUE(d.Click("ScreenBottomBar/pauseButton"));
        }
        ASSERT_EQ(State(), c.state);
        d.Key(KeyCode::Escape);
        ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenPauseMenu"); }, 1, "the pause menu"));
        d.Yield(2);
        EXPECT_EQ(State(), StateGameEnum::Menu);
        // The clock is compared exactly, since under the menu it must not move by even one frame.
        const float stopped = Clock();
        d.YieldSeconds(1);
        EXPECT_EQ(Clock(), stopped) << "the level stands still under the pause menu";
        EXPECT_TRUE(d.IsVisible("ScreenPauseMenu/Panel/mainMenuButton"));
        if (c.resumeByKey) {
            d.Key(KeyCode::Escape);
        } else {
            ASSERT_TRUE(d.Click("ScreenPauseMenu/resumeButton"));
        }
        EXPECT_FALSE(d.IsShown("ScreenPauseMenu"));
        EXPECT_EQ(State(), c.state);
        d.YieldSeconds(0.5);
        if (c.tactical) {
            // Still the old time half a second after the menu closed, because the level went back
            // to its own pause. The bottom bar's resume button then sets it running for the next
            // case.
            EXPECT_EQ(Clock(), stopped);
            EXPECT_EQ(Mode(), GameModeEnum::TacticalMode);
            ASSERT_TRUE(d.Click("ScreenBottomBar/resumeButton"));
        } else {
            EXPECT_GT(Clock(), stopped);
        }
        // A failed level cannot be paused and resumed like a running one, so the remaining cases
        // are left out.
        if (Mode() == GameModeEnum::FailMode) break;
    }
}

TEST_F(WayBack, MainMenuReturnsToTheMenuWithEnergyAndProgressKept) {
    DataManager& data = *DataManager::Instance();
    const int before = data.Energy();
    // This is a copy, so it keeps the progress as it was before the switch and the change of
    // scene.
    const auto finished = data.GetCurrentData().PlayerData.LevelFinished;
    // A paid switch: the hatch opened in a pause.
    ASSERT_TRUE(d.Click("ScreenBottomBar/pauseButton"));
    ASSERT_TRUE(d.TapObject("Hatch"));
    ASSERT_TRUE(d.Click("ScreenChangeStateObject/stateButton1"));
    const int spent = data.Energy();
    // Only a drop is asked for, not the price itself, so a new price for the hatch does not break
    // the test.
    ASSERT_LT(spent, before);
    // The popup has to be closed first, because Escape closes an open popup before it opens the
    // pause menu.
    ASSERT_TRUE(d.Click("ScreenChangeStateObject/closeButton"));

    d.Key(KeyCode::Escape);
    ASSERT_TRUE(d.Click("ScreenPauseMenu/mainMenuButton"));
    ASSERT_TRUE(BackInMenu());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "menu");
    // MainMenu is the state of the main menu scene, while Menu is the one the level has under its
    // pause menu.
    EXPECT_EQ(State(), StateGameEnum::MainMenu);
    EXPECT_FALSE(d.IsShown("ScreenComics")) << "the comics were seen on the first start";
    EXPECT_EQ(DataManager::Instance()->Energy(), spent);
    EXPECT_EQ(DataManager::Instance()->GetCurrentData().PlayerData.LevelFinished, finished);
    EXPECT_EQ(d.Text("ScreenMenu/EnergyPanel/energyText"),
              std::to_string(spent) + "/" + std::to_string(DataManager::Instance()->EnergyInfo().MaxEnergy));
    // The menu plays on: Play starts the level again.
    ASSERT_TRUE(d.Click("ScreenMenu/startGameButton"));
    // The level's root has to be awake before StartLevel can work with it.
    ASSERT_TRUE(d.YieldUntil([] { return game::Quenrith::IsAwake(); }, 5, "the level"));
    ASSERT_TRUE(d.StartLevel());
}

TEST_F(WayBack, RestartPlaysTheLevelAgainFromItsStart) {
    d.YieldSeconds(1.5);
    // The clock has to be well past zero here, or the zero checked after the restart would prove
    // nothing.
    ASSERT_GT(Clock(), 1.0f);
    // Kept only to be compared with the new root and never followed, since the restart replaces
    // the object.
    game::Quenrith* first = game::Quenrith::Instance();
    d.Key(KeyCode::Escape);
    ASSERT_TRUE(d.Click("ScreenPauseMenu/restartButton"));
    ASSERT_TRUE(d.YieldUntil(
        [&] {
            // Three things have to hold: a root exists, it is not the old one, and its level has
            // been built. Checking only for a root could accept the old level before it goes away.
            auto* root = FindObjectOfType<game::Quenrith>();
            return root && root != first && root->ControllerLevels()->CurrentLevel();
        },
        5, "the level to be built again"));
    EXPECT_EQ(game::Quenrith::Instance()->ControllerLevels()->CurrentLevelInfo()->idLevel, kLevel);
    // Exactly zero, because the new level stands still until StartLevel.
    EXPECT_EQ(Clock(), 0.0f);
    EXPECT_FALSE(d.IsShown("ScreenPauseMenu"));
    ASSERT_TRUE(d.StartLevel());
    d.YieldSeconds(0.5);
    EXPECT_GT(Clock(), 0.2f);
}

TEST_F(WayBack, TheLevelSelectionAndTheSettingsOpenOverThePauseMenuAndComeBackToIt) {
    // Both passes use the same level. Each ends by resuming, so the next Escape opens the pause
    // menu again.
    for (const char* button : {"chooseLevelButton", "openSettingButton"}) {
        SCOPED_TRACE(button);
        const std::string screen =
            std::string(button) == "chooseLevelButton" ? "ScreenSelectLevel" : "ScreenPopupSetting";
        d.Key(KeyCode::Escape);
        ASSERT_TRUE(d.Click(std::string("ScreenPauseMenu/") + button));
        ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown(screen); }, 1, screen));
        d.YieldSeconds(0.3);
        const float stopped = Clock();
        // The back key closes what is on top, and the pause menu is there again, still standing.
        d.Key(KeyCode::Escape);
        // The wait would also expose a key press that closed both screens, since the pause menu is
        // checked after it.
        d.YieldSeconds(0.3);
        EXPECT_FALSE(d.IsShown(screen));
        EXPECT_TRUE(d.IsShown("ScreenPauseMenu"));
        EXPECT_EQ(State(), StateGameEnum::Menu);
        EXPECT_EQ(Clock(), stopped);
        ASSERT_TRUE(d.Click("ScreenPauseMenu/resumeButton"));
        EXPECT_EQ(State(), StateGameEnum::Game);
    }
}

TEST_F(WayBack, EscapeClosesAnOpenPopupInsteadOfPausing) {
    ASSERT_TRUE(d.Click("ScreenBottomBar/pauseButton"));
    ASSERT_TRUE(d.TapObject("Hatch"));
    ASSERT_TRUE(d.IsShown("ScreenChangeStateObject"));
    d.Key(KeyCode::Escape);
    // Gives a pause menu opened by the same key press time to appear, so that the check for its
    // absence means something.
    d.YieldSeconds(0.3);
    EXPECT_FALSE(d.IsShown("ScreenChangeStateObject"));
    EXPECT_FALSE(d.IsShown("ScreenPauseMenu"));
    // With the popup gone, the same key now opens the pause menu.
    d.Key(KeyCode::Escape);
    EXPECT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenPauseMenu"); }, 1, "the pause menu"));
}

TEST_F(WayBack, ThePauseMenuPlaysWithKeysAlone) {
    d.Key(KeyCode::Escape);
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenPauseMenu"); }, 1, "the pause menu"));
    d.YieldSeconds(0.3);
    // The first arrow shows the focus on resume; three steps down is the main menu.
    EventSystem& events = d.engine().System<EventSystem>();
    // The list is the order of focus from top to bottom. The first press lands on resume and each
    // further one moves a single step, so a button added or moved in the menu has to be changed
    // here too.
    for (const char* expected : {"resumeButton", "restartButton", "chooseLevelButton", "mainMenuButton"}) {
        d.Key(KeyCode::DownArrow);
        ASSERT_TRUE(events.focused());
        EXPECT_EQ(events.focused()->gameObject().name(), expected);
    }
    // Return presses the focused button, so the main menu is reached without a click or tap.
    d.Key(KeyCode::Return);
    EXPECT_TRUE(BackInMenu());
}

// Unlike the fixture above, this one stays in the main menu of a first start, where the comics
// cover the menu.
struct QuitQuestion : ::testing::Test {
    scenario::Driver d;
    // The first start's comics go first (the back key closes them).
    void SetUp() override {
        ASSERT_TRUE(d.IsShown("ScreenComics"));
        d.Key(KeyCode::Escape);
        d.YieldSeconds(0.3);
        ASSERT_FALSE(d.IsShown("ScreenComics"));
        // The key press that closed the comics must not also bring up the question.
        ASSERT_FALSE(d.IsShown("ScreenQuitQuestion"));
    }
};

TEST_F(QuitQuestion, EscapeInTheMainMenuAsksAndStayKeepsPlaying) {
    ASSERT_TRUE(d.IsShown("ScreenMenu"));
    struct Case {
        const char* name;
        bool byKey;
    };
    // Both answers are tried in one session, so the second pass also shows that the question can
    // be asked again after it was turned down.
    for (const Case& c : {Case{"stay", false}, Case{"Escape", true}}) {
        SCOPED_TRACE(c.name);
        d.Key(KeyCode::Escape);
        ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenQuitQuestion"); }, 1, "the question"));
        d.YieldSeconds(0.3);
        EXPECT_EQ(d.Text("ScreenQuitQuestion/Panel/titleText"), "Quit the game?");
        if (c.byKey) {
            d.Key(KeyCode::Escape);
        } else {
            ASSERT_TRUE(d.Click("ScreenQuitQuestion/stayButton"));
        }
        EXPECT_FALSE(d.IsShown("ScreenQuitQuestion"));
        // Closing the question with Escape counts as staying, although Escape is also the key that
        // raised it.
        EXPECT_FALSE(d.engine().quitRequested());
        EXPECT_TRUE(d.IsShown("ScreenMenu"));
    }
}

TEST_F(QuitQuestion, QuitEndsTheGameWithTheProfileWritten) {
    ASSERT_TRUE(d.OpenLevel(kLevel));
    ASSERT_TRUE(d.StartLevel());
    ASSERT_TRUE(d.Click("ScreenBottomBar/pauseButton"));
    ASSERT_TRUE(d.TapObject("Hatch"));
    ASSERT_TRUE(d.Click("ScreenChangeStateObject/stateButton1"));
    // Read after the switch is paid for, so the file has to hold the new amount and not the one
    // from the start.
    const int spent = DataManager::Instance()->Energy();
    ASSERT_TRUE(d.Click("ScreenChangeStateObject/closeButton"));
    d.Key(KeyCode::Escape);
    ASSERT_TRUE(d.Click("ScreenPauseMenu/mainMenuButton"));
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenMenu"); }, 5, "the main menu"));
    d.Key(KeyCode::Escape);
    ASSERT_TRUE(d.Click("ScreenQuitQuestion/quitButton"));
    EXPECT_TRUE(d.engine().quitRequested());
    // The button only makes the request. The engine is ended here by hand, so that the file is
    // read after the shutdown.
    d.engine().Quit();
    auto profile = Storage::ReadJsonFile(d.dataFolder() + "/MainProfile.json");
    ASSERT_TRUE(profile);
    // The number is looked for in the text of the whole profile, wherever it is nested. The
    // pattern relies on dump() writing no space after the colon, as in "Energy":24.
    EXPECT_NE(profile->dump().find("\"Energy\":" + std::to_string(spent)), std::string::npos)
        << profile->dump();
}

TEST_F(QuitQuestion, EscapeClosesTheLevelSelectionFirst) {
    ASSERT_TRUE(d.Click("ScreenMenu/chooseLevelButton"));
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenSelectLevel"); }, 1, "the level selection"));
    d.YieldSeconds(0.3);
    d.Key(KeyCode::Escape);
    d.YieldSeconds(0.3);
    EXPECT_FALSE(d.IsShown("ScreenSelectLevel"));
    // One key press does one thing: it closes the level selection and does not go on to the
    // question.
    EXPECT_FALSE(d.IsShown("ScreenQuitQuestion"));
}

}  // namespace
