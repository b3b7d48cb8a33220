// A level of the shipped game played only through taps on screen points: the
// fail popup and its rewind, paid and free switches, too little energy, a win
// with its reward, and the skip offer after a series of failures.
#include <gtest/gtest.h>

#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/quenrith.h"
#include "game/objects/switchable_obstacles.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_bottom_bar.h"
#include "game/screens/screen_result_popups.h"
#include "game/store/admob_controller.h"
#include "game/time/controller_time.h"
#include "platform/device.h"
#include "platform/log.h"
#include "store/ad_taps.h"
#include "tests/driver/scenario.h"

using namespace engine;
using game::DataManager;
using game::GameModeEnum;

namespace {

// Level 2: a girl crosses, a van runs her over at about 3.9 s unless the hatch in its
// lane is opened (6 energy); the level lasts 15 s and pays 10.
constexpr int kLevel = 2;
// Charged whenever the hatch goes from Close to Open, so opening it twice costs 12. The popup
// label shows the same figure as the text "-6", which the tests spell out, so the two must change
// together.
constexpr int kHatchCost = 6;

// SetUp leaves the level running, so each test body starts in play with the clock moving. If
// opening or starting fails, its ASSERT ends SetUp and gtest skips the body.
struct LevelPlayTest : ::testing::Test {
    scenario::Driver d;
    void SetUp() override {
        ASSERT_TRUE(d.OpenLevel(kLevel));
        ASSERT_TRUE(d.StartLevel());
    }
    // Looked up afresh on each call, so the lambdas handed to Until see the current mode at every
    // poll.
    GameModeEnum Mode() { return game::Quenrith::Instance()->ControllerGameMode()->CurrentGameMode(); }
    float Clock() { return game::Quenrith::Instance()->ControllerTime()->CurrentTime(); }
    DataManager& data() { return *DataManager::Instance(); }
    // Needs an open level that holds an object named "Hatch"; the result of the lookup is used
    // without a check.
    game::HatchObjectGame* Hatch() { return d.Object("Hatch")->GetComponent<game::HatchObjectGame>(); }
    ::testing::AssertionResult Until(const std::function<bool()>& done, double seconds,
                                     const std::string& what) {
        // Hands the result back instead of asserting here, because an ASSERT inside a helper
        // leaves only that helper. The ASSERT_TRUE around the call is what stops the caller.
        return d.YieldUntil(done, seconds, what);
    }
    // Plays on until the run fails and the fail popup is up.
    void FailTheRun() {
        // Two waits, because the mode changes at the hit while the popup comes only later. Ten
        // seconds leaves ample room for a hit at about 3.9 s with the hatch shut.
        ASSERT_TRUE(Until([&] { return Mode() == GameModeEnum::FailMode; }, 10, "the van to hit the girl"));
        ASSERT_TRUE(Until([&] { return d.IsShown("ScreenPopupFail"); }, 5, "the fail popup"));
    }
    // Call it while the level plays and before the van hits, since the pause button is gone once
    // the run has failed. Afterwards the level is paused in tactical mode with the state popup
    // open.
    void PauseAndOpenHatchPopup() {
        ASSERT_TRUE(d.Click("ScreenBottomBar/pauseButton"));
        ASSERT_EQ(Mode(), GameModeEnum::TacticalMode);
        ASSERT_TRUE(d.TapObject("Hatch"));
        ASSERT_TRUE(d.IsShown("ScreenChangeStateObject"));
    }
};

}  // namespace

TEST_F(LevelPlayTest, AFailureShowsTheFailPopupAfterTheDeathPanelAndItsRewindLandsInTacticalMode) {
    ASSERT_TRUE(Until([&] { return Mode() == GameModeEnum::FailMode; }, 10, "the failure"));
    // Reset and pause trade places: a failure shows reset and hides pause, and the finished rewind
    // turns that round again.
    EXPECT_TRUE(d.IsVisible("ScreenBottomBar/resetButton"));
    EXPECT_FALSE(d.IsVisible("ScreenBottomBar/pauseButton"));
    // The death panel drops first; the popup comes a second after it has landed.
    EXPECT_FALSE(d.IsShown("ScreenPopupFail"));
    // Half a second falls inside the delay, so a popup that came straight with the failure would
    // be caught here.
    d.YieldSeconds(0.5);
    EXPECT_FALSE(d.IsShown("ScreenPopupFail"));
    ASSERT_TRUE(Until([&] { return d.IsShown("ScreenPopupFail"); }, 3, "the fail popup"));
    EXPECT_EQ(d.Text("ScreenPopupFail/descriptionText"), "Oh no! Girl got hurt. Rewind and try again.");

    ASSERT_TRUE(d.Click("ScreenPopupFail/resetTimeButton"));
    // The popup goes at the press itself, but the mode changes only when the recording has run all
    // the way back.
    EXPECT_FALSE(d.IsShown("ScreenPopupFail"));
    EXPECT_FALSE(d.IsInteractable("ScreenBottomBar/resetButton")) << "locked while the recording runs back";
    ASSERT_TRUE(Until([&] { return Mode() == GameModeEnum::TacticalMode; }, 20, "tactical mode"));
    // An exact comparison on purpose: the rewind has to land on 0, not merely close to it.
    EXPECT_EQ(Clock(), 0.0f);
    d.YieldSeconds(0.3);  // the tactical panel slides in
    EXPECT_TRUE(d.IsVisible("ScreenBottomBar/pauseButton"));
    EXPECT_FALSE(d.IsVisible("ScreenBottomBar/resetButton"));
    EXPECT_EQ(d.Text("ScreenBottomBar/timerLabel"), "00:00");
    EXPECT_TRUE(d.IsInteractable("ScreenBottomBar/resumeButton"));
    EXPECT_TRUE(d.IsInteractable("ScreenBottomBar/rewindTimeButton"));
    // And the player plays on from the start.
    ASSERT_TRUE(d.Click("ScreenBottomBar/resumeButton"));
    EXPECT_EQ(Mode(), GameModeEnum::VideoMode);
}

TEST_F(LevelPlayTest, APaidSwitchCostsItsEnergyOnceAndSwitchingBackIsFree) {
    // A short stretch of play, far enough from the hit at about 3.9 s that the run is still alive
    // when it is paused.
    d.YieldSeconds(0.5);
    PauseAndOpenHatchPopup();
    EXPECT_EQ(d.Text("ScreenChangeStateObject/energyCountText"), "-6");
    // Taken with the popup already open, so only the presses below can move the figure. It has to
    // be at least 12, or the second opening could not be paid for.
    const int before = data().Energy();
    ASSERT_TRUE(d.Click("ScreenChangeStateObject/stateButton1"));  // Open
    EXPECT_EQ(data().Energy(), before - kHatchCost);
    EXPECT_EQ(Hatch()->CurrentStateObject(), game::StaticStateObjectEnum::Open);
    // The label tells what leaving the default state would cost now. With the hatch already open
    // nothing more is due, and back at the default it reads "-6" again.
    EXPECT_EQ(d.Text("ScreenChangeStateObject/energyCountText"), "0");
    EXPECT_TRUE(d.IsVisible("ScreenChangeStateObject/stateButton1/selected"));
    EXPECT_FALSE(d.IsVisible("ScreenChangeStateObject/stateButton0/selected"));
    // Pressing the state already chosen does nothing.
    ASSERT_TRUE(d.Click("ScreenChangeStateObject/stateButton1"));
    EXPECT_EQ(data().Energy(), before - kHatchCost);
    // Back to the default: free, and no refund.
    ASSERT_TRUE(d.Click("ScreenChangeStateObject/stateButton0"));
    EXPECT_EQ(data().Energy(), before - kHatchCost);
    EXPECT_EQ(Hatch()->CurrentStateObject(), game::StaticStateObjectEnum::Close);
    EXPECT_EQ(d.Text("ScreenChangeStateObject/energyCountText"), "-6");
    // Away again: paid again.
    ASSERT_TRUE(d.Click("ScreenChangeStateObject/stateButton1"));
    // The earlier payment does not carry over: 6 for the first opening, 0 for closing, 6 for this
    // one, 12 in all.
    EXPECT_EQ(data().Energy(), before - 2 * kHatchCost);
    ASSERT_TRUE(d.Click("ScreenChangeStateObject/closeButton"));
    EXPECT_FALSE(d.IsShown("ScreenChangeStateObject"));
}

TEST_F(LevelPlayTest, TooLittleEnergyOpensTheLowEnergyPopupWithTheMissingAmount) {
    d.YieldSeconds(0.5);
    // AddEnergy takes a difference, so this sets the energy to exactly 1. With 30 in hand it would
    // add -29.
    data().AddEnergy(1 - data().Energy());
    PauseAndOpenHatchPopup();
    ASSERT_TRUE(d.Click("ScreenChangeStateObject/stateButton1"));
    // The low energy popup takes the place of the state popup instead of lying on top of it.
    EXPECT_FALSE(d.IsShown("ScreenChangeStateObject"));
    ASSERT_TRUE(d.IsShown("ScreenPopupLowEnergy"));
    EXPECT_EQ(d.Text("ScreenPopupLowEnergy/countNeedEnergyText"), "-5") << "6 needed, 1 there";
    EXPECT_EQ(data().Energy(), 1);
    EXPECT_EQ(Hatch()->CurrentStateObject(), game::StaticStateObjectEnum::Close) << "the hatch stays shut";
    ASSERT_TRUE(d.Click("ScreenPopupLowEnergy/closeButton"));
    EXPECT_FALSE(d.IsShown("ScreenPopupLowEnergy"));
}

TEST_F(LevelPlayTest, EndlessEnergyPaysNothing) {
    d.YieldSeconds(0.5);
    data().EndlessEnergy();
    // Read after endless energy is switched on, so a change made by that call itself would not
    // count as a payment.
    const int before = data().Energy();
    PauseAndOpenHatchPopup();
    ASSERT_TRUE(d.Click("ScreenChangeStateObject/stateButton1"));
    // Without this check an unchanged energy count would prove little, as a refused switch leaves
    // it unchanged too.
    EXPECT_EQ(Hatch()->CurrentStateObject(), game::StaticStateObjectEnum::Open);
    EXPECT_EQ(data().Energy(), before);
}

TEST_F(LevelPlayTest, AWinOpensTheNextLevelAndPaysTheRewardAtEveryShowing) {
    data().AddEnergy(50 - data().Energy());  // room below the cap for the rewards
    d.YieldSeconds(0.5);
    PauseAndOpenHatchPopup();
    ASSERT_TRUE(d.Click("ScreenChangeStateObject/stateButton1"));
    ASSERT_TRUE(d.Click("ScreenChangeStateObject/closeButton"));
    ASSERT_TRUE(d.Click("ScreenBottomBar/resumeButton"));
    // Checked before the win so that the check after it means something. The list behind this call
    // takes in level 3 when level 2 is won, so it tells which levels are open rather than which
    // are finished.
    EXPECT_FALSE(data().IsLevelCompleted(kLevel + 1));
    // Read after the hatch was paid for: 50 less 6 is 44, and the two showings of the win popup
    // bring it to 54 and then 64.
    const int before = data().Energy();
    // With the hatch open the run lasts its full 15 s, hence the limit of 20.
    ASSERT_TRUE(Until([&] { return Mode() == GameModeEnum::WinMode; }, 20, "the win"));
    ASSERT_TRUE(Until([&] { return d.IsShown("ScreenPopupWin"); }, 1, "the win popup"));
    d.Yield(2);
    EXPECT_TRUE(data().IsLevelCompleted(kLevel + 1));
    EXPECT_EQ(data().GetLastLevel(), kLevel + 1);
    EXPECT_EQ(data().Energy(), before + 10);
    EXPECT_EQ(d.Text("ScreenPopupWin/countEnergyText"), "+10");
    EXPECT_EQ(d.Text("ScreenPopupWin/descriptionText"), "Everyone made it home safe. Well done!");
    EXPECT_TRUE(d.IsInteractable("ScreenPopupWin/nextButton"));
    d.Yield(30);
    EXPECT_EQ(data().Energy(), before + 10) << "paid once while it stays up";
    // Shown again, it pays again.
    game::GUIController::Instance()->HideScreen<game::ScreenPopupWin>();
    game::GUIController::Instance()->ShowScreen<game::ScreenPopupWin>();
    d.Yield(2);
    EXPECT_EQ(data().Energy(), before + 20);

    // The next button loads the next level through the loading scene.
    ASSERT_TRUE(d.Click("ScreenPopupWin/nextButton"));
    ASSERT_TRUE(d.YieldUntil(
        [&] {
            // The root is searched for at each poll and every link is tested for null, because the
            // scene changes during the wait and the level info may not be there yet.
            auto* root = FindObjectOfType<game::Quenrith>();
            return root && root->ControllerLevels() && root->ControllerLevels()->CurrentLevelInfo() &&
                   root->ControllerLevels()->CurrentLevelInfo()->idLevel == kLevel + 1;
        },
        5, "the next level"));
}

TEST_F(LevelPlayTest, TheSixthFailureWithoutAVideoShowsTheFailPopup) {
    // The five direct calls only raise the count. The sixth failure is played for real, so the
    // choice of popup goes through the game's own path.
    game::GameManager* gm = game::GameManager::Instance();
    for (int i = 0; i < 5; ++i)
        gm->FailLevel();
    game::AdmobController::Instance()->needRewardId = false;  // no video to offer
    ASSERT_FALSE(game::AdmobController::Instance()->IncentivizedAvailable());
    // This waits for the fail popup itself, so its return without a failed assertion already shows
    // which popup came up.
    FailTheRun();
    EXPECT_FALSE(d.IsShown("ScreenSkipLevel"));
    EXPECT_EQ(gm->CountLevelFail(), 6) << "the failure still counts";
}

TEST_F(LevelPlayTest, TheSixthFailureInARowWithAVideoOffersTheSkipAndClosingItShowsTheFailPopup) {
    game::GameManager* gm = game::GameManager::Instance();
    for (int i = 0; i < 5; ++i)
        gm->FailLevel();  // five failures of this level before
    ASSERT_TRUE(game::AdmobController::Instance()->IncentivizedAvailable())
        << "a development build has videos";
    // FailTheRun would not do here: it waits for the fail popup, which stays away until the skip
    // offer is closed.
    ASSERT_TRUE(Until([&] { return d.IsShown("ScreenSkipLevel"); }, 15, "the skip popup"));
    EXPECT_FALSE(d.IsShown("ScreenPopupFail"));
    EXPECT_EQ(gm->CountLevelFail(), 6);
    ASSERT_TRUE(d.Click("ScreenSkipLevel/closeButton"));
    EXPECT_FALSE(d.IsShown("ScreenSkipLevel"));
    ASSERT_TRUE(d.IsShown("ScreenPopupFail"));
    // The message still names the girl, so the cause of the failure is not lost while the skip
    // offer is up.
    EXPECT_EQ(d.Text("ScreenPopupFail/descriptionText"), "Oh no! Girl got hurt. Rewind and try again.");
    // The series starts again: the next failure is the first of a new one.
    EXPECT_FALSE(gm->FailLevel());
    // The count goes from 6 to 1 and not to 7, so the failures before the offer no longer add up
    // with later ones.
    EXPECT_EQ(gm->CountLevelFail(), 1);
}

TEST_F(LevelPlayTest, WatchingTheSkipVideoWinsTheLevel) {
    game::GameManager* gm = game::GameManager::Instance();
    for (int i = 0; i < 5; ++i)
        gm->FailLevel();
    ASSERT_TRUE(Until([&] { return d.IsShown("ScreenSkipLevel"); }, 15, "the skip popup"));
    // Set up just before the press, so it holds only what is logged from here on.
    LogCapture log;
    ASSERT_TRUE(d.Click("ScreenSkipLevel/adsButton"));
    // The event is written at the press, before the video has been watched, so it does not prove
    // that the skip was granted. The raw string keeps the quotes of the log line unescaped.
    EXPECT_EQ(log.Count(R"("event":"ADS_REWARD","properties":{"ADS":"skip","LVl":2)"), 1);
    EXPECT_TRUE(d.IsShown("ScreenSkipLevel")) << "not before the video was watched";
    // The development build's stand-in video, watched to its end.
    ASSERT_TRUE(storetest::ClickAd(d, "Fake/FakePanel/Box/CloseButton"));
    EXPECT_FALSE(d.IsShown("ScreenSkipLevel"));
    EXPECT_EQ(Mode(), GameModeEnum::WinMode);
    EXPECT_TRUE(d.IsShown("ScreenPopupWin"));
}

TEST_F(LevelPlayTest, RewindCannotBePressedTwiceWhileTheRecordingRunsBack) {
    // Gives the rewind two seconds of recording to run through while staying clear of the hit at
    // about 3.9 s.
    d.YieldSeconds(2);
    ASSERT_TRUE(d.Click("ScreenBottomBar/pauseButton"));
    ASSERT_TRUE(d.Click("ScreenBottomBar/rewindTimeButton"));
    EXPECT_FALSE(d.IsInteractable("ScreenBottomBar/rewindTimeButton"));
    EXPECT_FALSE(d.IsInteractable("ScreenBottomBar/resumeButton"));
    game::ControllerTime* time = game::Quenrith::Instance()->ControllerTime();
    // A second press lands on a button that takes no press: nothing starts again.
    ASSERT_TRUE(d.Click("ScreenBottomBar/rewindTimeButton", 0));
    // The press above returns true although the button is locked, so the proof that nothing
    // changed is that the first rewind is still running.
    EXPECT_TRUE(time->IsRewinding());
    ASSERT_TRUE(Until([&] { return Clock() == 0.0f; }, 10, "the start"));
    // The buttons are checked a step after the clock reaches 0, not at the very moment it does.
    d.Yield(1);
    EXPECT_TRUE(d.IsInteractable("ScreenBottomBar/rewindTimeButton"));
    EXPECT_TRUE(d.IsInteractable("ScreenBottomBar/resumeButton"));
    EXPECT_EQ(Mode(), GameModeEnum::TacticalMode);
}

TEST_F(LevelPlayTest, KeysPressTheButtonsThatAreOnScreen) {
    d.YieldSeconds(0.5);
    d.Key(KeyCode::Space);  // pause
    EXPECT_EQ(Mode(), GameModeEnum::TacticalMode);
    // Leaves time for the tactical panel to slide in, so that the same key now finds the resume
    // button.
    d.YieldSeconds(0.3);
    d.Key(KeyCode::Space);  // resume
    EXPECT_EQ(Mode(), GameModeEnum::VideoMode);
    FailTheRun();
    d.YieldSeconds(0.3);        // the popup grows in
    d.Key(KeyCode::Backspace);  // the fail popup's rewind
    EXPECT_FALSE(d.IsShown("ScreenPopupFail"));
    ASSERT_TRUE(Until([&] { return Mode() == GameModeEnum::TacticalMode; }, 20, "tactical mode"));
    // A tap beside the state popup nudges its close button; Escape closes it.
    d.YieldSeconds(0.3);
    ASSERT_TRUE(d.TapObject("Hatch"));
    // Five units from the left edge at half height, a point beside the popup and not on it.
    d.TapAt({5, static_cast<float>(UiScreen::height()) * 0.5f});
    EXPECT_TRUE(d.IsShown("ScreenChangeStateObject"));
    // The nudge is seen through the close button's animator, which the tap has switched on while
    // the popup stays open.
    EXPECT_TRUE(d.Widget("ScreenChangeStateObject/closeButton")->GetComponent<Animator>()->enabled());
    d.Key(KeyCode::Escape);
    EXPECT_FALSE(d.IsShown("ScreenChangeStateObject"));
}
