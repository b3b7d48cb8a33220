// The level's screens one by one, in the shipped game: the clock and the
// sliders, the win popup's last level, rate-us and doubling, the fail popup's
// messages, the briefing and the message popup, the state popup's cost and
// placement, the title animation, and the tutorial tips each screen shows.
#include <gtest/gtest.h>

#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/quenrith.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_bottom_bar.h"
#include "game/screens/screen_briefing.h"
#include "game/screens/screen_change_state_object.h"
#include "game/screens/screen_game.h"
#include "game/screens/screen_message.h"
#include "game/screens/screen_result_popups.h"
#include "game/screens/screen_top_bar.h"
#include "game/store/admob_controller.h"
#include "game/tips/situational_tips_controller.h"
#include "game/util/toast.h"
#include "platform/device.h"
#include "platform/log.h"
#include "store/ad_taps.h"
#include "tests/driver/scenario.h"

using namespace engine;
using game::DataManager;
using game::GameModeEnum;
using game::GUIController;

namespace {

// Gives a test the live screen, so it can call methods and read fields that taps cannot reach.
// Call it with a level open, so that the screen can be found. EXPECT_NE is used because the ASSERT
// macros return without a value and do not compile in a function that returns something.
template <class T>
T& ScreenOf() {
    T* s = GUIController::Instance()->FoundScreen<T>();
    EXPECT_NE(s, nullptr);
    return *s;
}

GameModeEnum Mode() {
    return game::Quenrith::Instance()->ControllerGameMode()->CurrentGameMode();
}

// There is no SetUp here: each test opens the level it needs, and some prepare the profile or the
// ad counter before that. gtest builds a new fixture, and with it a new driver, for each test.
struct LevelScreensTest : ::testing::Test {
    scenario::Driver d;
    // An ASSERT that fails in here ends only this helper and marks the test as failed; the test
    // body itself carries on.
    void Open(int id) { ASSERT_TRUE(d.OpenLevel(id)); }
    DataManager& data() { return *DataManager::Instance(); }
    // Takes the last entry of the level list, so it relies on the list being filled and ending
    // with the final level. It also needs an open level, because the list is reached through the
    // running root.
    int LastLevelId() {
        return game::Quenrith::Instance()->ControllerLevels()->GetLevelsInfo().back().idLevel;
    }
};

}  // namespace

// Format needs no level, so this is a plain TEST without the fixture. Fractions are cut off, not
// rounded: 59.99 gives "00:59". Hours are dropped: 3600 s shows "00:00", and 3725 s, which is 1 h
// 2 min 5 s, shows "02:05".
TEST(TimerGUI, ShowsMinutesWithinTheHourAndWholeSeconds) {
    struct Case {
        float seconds;
        const char* shown;
    } cases[] = {{0, "00:00"},   {75.4f, "01:15"}, {59.99f, "00:59"},
                 {600, "10:00"}, {3600, "00:00"},  {3725, "02:05"}};
    for (const Case& c : cases)
        EXPECT_EQ(game::TimerGUI::Format(c.seconds), c.shown) << c.seconds;
}

TEST_F(LevelScreensTest, TheSlidersShowTheShareOfTheLevelTime) {
    Open(2);
    auto& bar = ScreenOf<game::ScreenBottomBar>();
    // The share is now divided by length and stops at 1: 5 of 10 gives 0.5 and 12 of 10 gives 1.
    // With a length of 0 there is no division; the time itself is the share, again up to 1, so 0.4
    // stays 0.4 and 3 becomes 1.
    struct Case {
        float now, length, share;
        const char* clock;
    } cases[] = {{5, 10, 0.5f, "00:05"}, {0.4f, 0, 0.4f, "00:00"}, {3, 0, 1, "00:03"}, {12, 10, 1, "00:12"}};
    for (const Case& c : cases) {
        // One call feeds both sliders and the label. The limit applies to the sliders only: at 12
        // of 10 they stand at 1 while the clock reads "00:12".
        bar.ChangeTime(c.now, c.length);
        EXPECT_FLOAT_EQ(bar.sliderVideoTimer->value(), c.share) << c.now << " of " << c.length;
        EXPECT_FLOAT_EQ(bar.sliderTacticalTimer->value(), c.share);
        EXPECT_EQ(d.Text("ScreenBottomBar/timerLabel"), c.clock);
    }
    // The clock follows the level timer while the level plays.
    ASSERT_TRUE(d.StartLevel());
    d.YieldSeconds(1.5);
    EXPECT_EQ(d.Text("ScreenBottomBar/timerLabel"), "00:01");
    // 1.5 s of a 15 s level is a share of 0.1. The tolerance of 0.01 allows for 0.15 s of play,
    // since the clock moves in steps.
    EXPECT_NEAR(bar.sliderVideoTimer->value(), 1.5f / 15, 0.01f);
}

TEST_F(LevelScreensTest, PauseAndResetAreUsableOnlyOnceTheBriefingStartedTheLevel) {
    Open(2);
    // The level is open but its briefing has not started it yet, so there is nothing to pause.
    EXPECT_FALSE(d.IsInteractable("ScreenBottomBar/pauseButton"));
    ASSERT_TRUE(d.StartLevel());
    EXPECT_FALSE(d.IsShown("ScreenBriefing"));
    EXPECT_EQ(Mode(), GameModeEnum::VideoMode);
    EXPECT_TRUE(d.IsInteractable("ScreenBottomBar/pauseButton"));
    EXPECT_TRUE(ScreenOf<game::ScreenBottomBar>().ResetButton()->interactable) << "ready for after a failure";
}

TEST_F(LevelScreensTest, WinningTheLastLevelPaysButOpensNothing) {
    // Level 2 is opened only to get at the level list; the last level can then be opened by its
    // id.
    Open(2);
    const int last = LastLevelId();
    ASSERT_TRUE(d.OpenLevel(last));
    // Sets the energy to 50 by adding the difference, which leaves room for the reward to show.
    data().AddEnergy(50 - data().Energy());
    const int before = data().Energy();
    // A copy, not a reference: the comparison after the win would otherwise hold the live list
    // against itself.
    const std::vector<int> opened = data().GetCurrentData().PlayerData.LevelFinished;
    // Wins the level on the spot, without playing it.
    game::GameManager::Instance()->SkipLevel();
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenPopupWin"); }, 1, "the win popup"));
    d.Yield(2);
    // -1 means there is no next level; the next button is locked to match.
    EXPECT_EQ(ScreenOf<game::ScreenPopupWin>().IdNextLevel(), -1);
    EXPECT_EQ(d.Text("ScreenPopupWin/descriptionText"),
              "That was the last level! The whole street owes you one.");
    EXPECT_FALSE(d.IsInteractable("ScreenPopupWin/nextButton"));
    EXPECT_EQ(data().GetCurrentData().PlayerData.LevelFinished, opened);
    // Checks only that something was paid, so the test does not depend on the size of the last
    // level's reward.
    EXPECT_GT(data().Energy(), before);
}

TEST_F(LevelScreensTest, RateUsIsAskedForAfterLevelsWhoseIdIsAMultipleOfFive) {
    // Two multiples of five and two other ids. 11 follows directly on 10, so asking from some
    // level onwards would not pass.
    struct Case {
        int level;
        bool asks;
    } cases[] = {{5, true}, {10, true}, {11, false}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_TRUE(d.OpenLevel(c.level));
        // The requests add up over the rows, so each row compares the difference and not the
        // total.
        int before = Device::rateUsRequests();
        game::GameManager::Instance()->SkipLevel();
        d.Yield(3);
        EXPECT_EQ(Device::rateUsRequests() - before, c.asks ? 1 : 0);
    }
}

TEST_F(LevelScreensTest, DoublingNeedsAVideoAndPaysTheRewardOnceMore) {
    Open(3);
    ASSERT_TRUE(d.StartLevel());
    // From 40 the win brings 50 and the doubling 60, so each payment can be told apart.
    data().AddEnergy(40 - data().Energy());
    game::AdmobController::Instance()->needRewardId = false;  // no video to offer
    game::GameManager::Instance()->SkipLevel();
    // The reward is paid after the popup has come up, so the test moves on a little before reading
    // the energy.
    d.Yield(3);
    ASSERT_EQ(data().Energy(), 50);
    // Starts after the win has been paid, so the counts below concern the doubling alone.
    LogCapture log;
    ASSERT_TRUE(d.Click("ScreenPopupWin/doubleRewardButton"));
    EXPECT_EQ(data().Energy(), 50) << "no video, nothing paid";
    auto* toast = FindObjectOfType<game::CustomToast>();
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->IsShowing());
    EXPECT_EQ(toast->text->text, "The video didn't load. Please try again later.");
    EXPECT_EQ(log.Count(R"("ADS":"double")"), 0);
    // A press without a video does not use up the offer: the button stays usable and the same
    // press works once a video is there.
    EXPECT_TRUE(d.IsInteractable("ScreenPopupWin/doubleRewardButton"));

    game::AdmobController::Instance()->needRewardId = true;
    ASSERT_TRUE(d.Click("ScreenPopupWin/doubleRewardButton"));
    EXPECT_EQ(log.Count(R"("event":"ADS_REWARD","properties":{"ADS":"double","LVl":3)"), 1);
    EXPECT_EQ(data().Energy(), 50) << "not before the video was watched";
    ASSERT_TRUE(storetest::ClickAd(d, "Fake/FakePanel/Box/CloseButton"));
    EXPECT_EQ(data().Energy(), 60);
    // The label shows both rewards together, 10 and 10, although the video itself adds only the
    // second 10 to the energy.
    EXPECT_EQ(d.Text("ScreenPopupWin/countEnergyText"), "+20");
    EXPECT_FALSE(d.IsInteractable("ScreenPopupWin/doubleRewardButton"));
    // The button's animation stops together with the button, so it no longer draws the eye to
    // something that cannot be pressed.
    EXPECT_FALSE(d.Widget("ScreenPopupWin/doubleRewardButton")->GetComponent<Animator>()->enabled());
    ASSERT_TRUE(d.Click("ScreenPopupWin/doubleRewardButton", 0));
    EXPECT_EQ(data().Energy(), 60) << "the button cannot be pressed again";
}

TEST_F(LevelScreensTest, TheFailPopupSaysWhatWentWrong) {
    Open(2);
    auto& fail = ScreenOf<game::ScreenPopupFail>();
    // The order of the rows matters. The None row expects the text left by the CarDamage row
    // before it, because Init with None writes no message. Only the PeopleDamage text uses the
    // object key to name who was hurt.
    struct Case {
        game::TypeFailEnum type;
        const char* key;
        const char* says;
    } cases[] = {
        {game::TypeFailEnum::PeopleDamage, "object_grandpa",
         "Oh no! Grandpa got hurt. Rewind and try again."},
        {game::TypeFailEnum::CarDamage, "object_van", "Crash! A car got wrecked. Rewind and try again."},
        {game::TypeFailEnum::None, "object_girl",
         "Crash! A car got wrecked. Rewind and try again."},  // unchanged
    };
    for (const Case& c : cases) {
        fail.Init(c.type, c.key);
        EXPECT_EQ(fail.descriptionText->text, c.says) << engine::ToString(c.type);
    }
    data().SetLanguage(game::TypeLanguageEnum::Russian);
    // Init is called again after the language change, so the sentence and the name inside it are
    // both built in the new language.
    fail.Init(game::TypeFailEnum::PeopleDamage, "object_grandpa");
    EXPECT_EQ(fail.descriptionText->text,
              "Ой, нет! Дедушка попадает в беду. Отмотайте назад и попробуйте ещё раз.");
}

TEST_F(LevelScreensTest, TheBriefingShowsOnlyWhatItIsGiven) {
    // Level 2 becomes the most recently opened level.
    game::DataManager::Instance()->LevelCompleted(1);
    // Entered after level 1, so 2 is the latest entry, and that is what gives the badge its "new"
    // look further down.
    game::DataManager::Instance()->LevelCompleted(2);
    Open(2);
    // Waits for the level's own briefing to come up first. Otherwise it could arrive later and
    // replace the contents set below.
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenBriefing"); }, 10, "the level's briefing"));
    auto& b = ScreenOf<game::ScreenBriefing>();
    // The lambdas count into these locals by reference. The second Init replaces both actions, so
    // the last close no longer reaches them.
    int oks = 0, closes = 0;
    b.Init(
        "Title", "", "Go", "", game::TypeComplexityLevel::Hard, [&] { ++oks; }, [&] { ++closes; });
    GUIController::Instance()->ShowScreen(&b);
    d.Yield(1);
    EXPECT_FALSE(d.IsVisible("ScreenBriefing/descriptionText")) << "an empty message hides the text";
    EXPECT_TRUE(d.IsVisible("ScreenBriefing/nextButton"));
    EXPECT_EQ(d.Text("ScreenBriefing/titleText"), "Title");
    // Compared with the screen's own colour field, so a change of the palette does not break the
    // test.
    EXPECT_EQ(b.complexityBackGround->color, b.hardColor);
    EXPECT_EQ(d.Text("ScreenBriefing/difficulty/caption"), "Difficulty: Hard");
    // Level 2 is the most recently opened level: the new look of the badge.
    EXPECT_TRUE(d.IsVisible("ScreenBriefing/Badge/new"));
    EXPECT_FALSE(d.IsVisible("ScreenBriefing/Badge/open"));
    ASSERT_TRUE(d.Click("ScreenBriefing/nextButton"));
    EXPECT_EQ(oks, 1);
    // The two buttons differ: the start button only runs its action, while the close button runs
    // its action and hides the briefing as well.
    EXPECT_TRUE(d.IsShown("ScreenBriefing")) << "the start action hides it, not the briefing";
    ASSERT_TRUE(d.Click("ScreenBriefing/closeButton"));
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(d.IsShown("ScreenBriefing"));

    // An empty label and a null action leave no start button. The close action is left out
    // altogether, and closing must still work without it.
    b.Init("Title", "Story", "", "", game::TypeComplexityLevel::Middle, nullptr);
    GUIController::Instance()->ShowScreen(&b);
    d.Yield(1);
    EXPECT_FALSE(d.IsVisible("ScreenBriefing/nextButton")) << "no start action, no start button";
    EXPECT_FALSE(d.IsVisible("ScreenBriefing/panelButton"));
    EXPECT_TRUE(d.IsVisible("ScreenBriefing/descriptionText"));
    EXPECT_EQ(b.complexityBackGround->color, b.middleColor);
    EXPECT_EQ(d.Text("ScreenBriefing/difficulty/caption"), "Difficulty: Medium");
    ASSERT_TRUE(d.Click("ScreenBriefing/closeButton"));  // without a close action
    EXPECT_FALSE(d.IsShown("ScreenBriefing"));
}

TEST_F(LevelScreensTest, WithTheAdCounterUsedUpTheBriefingOpensTheSpecialOffer) {
    // Uses up the ad counter through the same call the game makes. The ASSERT after it confirms
    // that five calls are enough, so the test stops here if that number changes.
    for (int i = 0; i < 5; ++i)
        game::GameManager::Instance()->ShowAds();
    ASSERT_TRUE(game::GameManager::Instance()->IsNeedSpecialOffer());
    Open(2);
    // Opening the level is not enough to bring up the offer; it has to wait for the briefing.
    EXPECT_FALSE(d.IsShown("ScreenInApp"));
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenBriefing"); }, 10, "the briefing"));
    d.Yield(2);
    EXPECT_TRUE(d.IsShown("ScreenInApp"));
}

TEST_F(LevelScreensTest, TheMessagePopupShowsEachPartOnlyWhenGiven) {
    Open(2);
    ASSERT_TRUE(d.StartLevel());
    auto& m = ScreenOf<game::ScreenMessage>();
    // A list of names instead of two counters, so that the order of the calls is checked as well
    // as their number.
    std::vector<std::string> calls;
    m.Init(
        "Heads up", "", "OK", [&] { calls.push_back("ok"); }, [&] { calls.push_back("close"); });
    GUIController::Instance()->ShowScreen(&m);
    EXPECT_TRUE(d.IsVisible("ScreenMessage/titleText"));
    EXPECT_FALSE(d.IsVisible("ScreenMessage/descriptionText"));
    EXPECT_TRUE(d.IsVisible("ScreenMessage/nextButton"));
    ASSERT_TRUE(d.Click("ScreenMessage/nextButton"));
    ASSERT_TRUE(d.Click("ScreenMessage/closeButton"));
    EXPECT_EQ(calls, (std::vector<std::string>{"ok", "close"}));
    EXPECT_FALSE(d.IsShown("ScreenMessage"));
    // The reverse of the first round: only the description is given, so the title and both start
    // buttons have to go. The close action is left out too, and Escape must still hide the popup.
    m.Init("", "Text", "", nullptr);
    GUIController::Instance()->ShowScreen(&m);
    EXPECT_FALSE(d.IsVisible("ScreenMessage/titleText"));
    EXPECT_FALSE(d.IsVisible("ScreenMessage/nextButton"));
    EXPECT_FALSE(d.IsVisible("ScreenMessage/panelButton"));
    d.Key(KeyCode::Escape);  // the back key closes a message
    EXPECT_FALSE(d.IsShown("ScreenMessage"));
}

TEST_F(LevelScreensTest, TheStatePopupStandsBesideTheObjectOnTheSideOfTheCentre) {
    Open(2);
    auto& popup = ScreenOf<game::ScreenChangeStateObject>();
    const float w = static_cast<float>(UiScreen::width()), h = static_cast<float>(UiScreen::height());
    // Two points on each half. On a width of 1000 they are 200, 450, 550 and 800; the pair near
    // the middle shows that the side changes at 500.
    for (float x : {w * 0.2f, w * 0.45f, w * 0.55f, w * 0.8f}) {
        game::StatePopupRequest r;
        r.screenPoint = {x, h * 0.5f, 10};
        r.states = {{0, "state_hatch_close"}, {1, "state_hatch_open"}};
        r.keyNameObject = "object_hatch";
        r.removeEnergy = 3;
        popup.Init(r);
        GUIController::Instance()->ShowScreen(&popup);
        // Measured after the popup is shown, in world coordinates, so that it can be held against
        // the object's screen point.
        Rect panel = popup.panelTransform->GetWorldRect();
        SCOPED_TRACE(x);
        if (x < w / 2)
            EXPECT_GT(panel.xMin(), x) << "to the right of an object on the left half";
        else
            EXPECT_LT(panel.xMax(), x) << "to the left of an object on the right half";
        // Standing beside the object is not enough: the panel must also stay within the screen,
        // even for the points near the middle.
        EXPECT_GE(panel.xMin(), 0);
        EXPECT_LE(panel.xMax(), w);
    }
}

TEST_F(LevelScreensTest, APopupOpenedOnAnObjectOutOfItsDefaultShowsNoCost) {
    Open(2);
    auto& popup = ScreenOf<game::ScreenChangeStateObject>();
    std::vector<int> changes;
    game::StatePopupRequest r;
    r.screenPoint = {300, 300, 10};
    r.defaultState = 0;
    // The object already stands in state 1 while its default is 0, so nothing is due and the label
    // starts at "0", although removeEnergy is 2.
    r.currentState = 1;
    r.states = {{0, "state_hatch_close"}, {1, "state_hatch_open"}};
    r.changeState = [&](int id) { changes.push_back(id); };
    r.keyNameObject = "object_hatch";
    r.removeEnergy = 2;
    popup.Init(r);
    EXPECT_EQ(popup.energyCountText->text, "0");
    // The name comes from the text table through keyNameObject; the key itself is never shown.
    EXPECT_EQ(popup.nameObjText->text, "Manhole");
    const int before = data().Energy();
    popup.SelectState(0);  // back to the default: free
    EXPECT_EQ(data().Energy(), before);
    // Back at the default, the label names the price of leaving it again.
    EXPECT_EQ(popup.energyCountText->text, "-2");
    // The callback gets the id of the chosen state, once. Init alone reports no change, or there
    // would be a second entry.
    EXPECT_EQ(changes, (std::vector<int>{0}));
    // A tip the popup does not have is reported.
    LogCapture log;
    game::SituationalTipsController::Instance()->IdTutor = 3;
    popup.ShowTips();
    EXPECT_EQ(log.Count(LogLevel::Error, "FAIL TUTOR id = 3"), 1);
}

TEST_F(LevelScreensTest, TheTitleAnimationEndsInTheBriefingAndFollowsTheLanguage) {
    Open(2);
    auto& game = ScreenOf<game::ScreenGame>();
    // The title screen is already up when the level has opened; the briefing comes only after its
    // animation.
    EXPECT_TRUE(game.IsShowed());
    EXPECT_EQ(d.Text("ScreenGame/titleText"), "Full Stop");
    data().SetLanguage(game::TypeLanguageEnum::Russian);
    // The title changes in place when the language does, without the screen being opened again.
    EXPECT_EQ(d.Text("ScreenGame/titleText"), "Стоп, машина!");
    EXPECT_FALSE(d.IsShown("ScreenBriefing"));
    // The intro bar runs 2.5 s, then the title plays; its end shows the briefing.
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenBriefing"); }, 6, "the briefing"));
    EXPECT_FALSE(game.IsShowed());
    // The animated title is switched off at the end, and the title in the top bar is what remains.
    EXPECT_FALSE(game.TitleAnimator()->gameObject().activeSelf());
    EXPECT_TRUE(d.IsVisible("ScreenTopBar/titleText"));
    // The language was changed before the briefing came up, so its title is in the new language
    // too.
    EXPECT_EQ(d.Text("ScreenBriefing/titleText"), "Стоп, машина!");
}

namespace {

// Stands in for the tip view: notes every tip and dismisses it at once, as a tap would.
struct TipRecorder {
    std::vector<int> shown;
    game::HookToken token;
    TipRecorder() {
        // The hook captures this, so a recorder must stay where it was built while the hook is in
        // place; a copied or moved one would leave the hook writing to the old object.
        token = game::SituationalTipsController::ShowTipView().Install(
            [this](const game::AddSituationalTips& tip, std::function<void()> click,
                   std::function<void()> end) {
                // The id is noted before the callbacks run, because a callback can bring up the
                // next tip from within. Noting it afterwards would turn the order round.
                shown.push_back(tip.IdSituationalTip);
                if (click) click();
                // Either callback may be empty, and calling an empty std::function throws, hence
                // both tests.
                if (end) end();
            });
    }
};

}  // namespace

TEST_F(LevelScreensTest, EveryTipOfTheGameScreenAndTheBottomBarLeadsToTheNextStep) {
    Open(2);
    auto& tips = *game::SituationalTipsController::Instance();
    auto& game = ScreenOf<game::ScreenGame>();
    auto& bar = ScreenOf<game::ScreenBottomBar>();
    // Each row starts a screen at one step and lets the recorder dismiss the tips. From 2 the game
    // screen runs through 2 to 6 and stops with IdTutor at 7, a step the bottom bar answers. Step
    // 9 shows its tip and stays at 9, and step 7 on the bar ends the chain at -5.
    struct Row {
        const char* screen;
        int id;
        std::vector<int> shown;  // the tips shown, in order, until the chain stops
        int after;               // IdTutor then
    } rows[] = {
        {"game", 0, {0, 1}, 2},     {"game", 2, {2, 3, 4, 5, 6}, 7},
        {"game", 5, {5, 6}, 7},     {"game", 8, {8}, 9},
        {"game", 9, {9}, 9},        {"game", 24, {24}, 25},
        {"game", 23, {23, 24}, 25}, {"bar", 7, {7}, -5},
        {"bar", 21, {21}, 22},      {"bar", 26, {26}, 27},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.screen) + " " + std::to_string(r.id));
        // A new recorder for each row, so the list starts empty and holds this row's tips only.
        TipRecorder rec;
        tips.IdTutor = r.id;
        if (std::string(r.screen) == "game")
            game.ShowTips();
        else
            bar.ShowTips();
        d.Yield(1);
        EXPECT_EQ(rec.shown, r.shown);
        EXPECT_EQ(tips.IdTutor, r.after);
    }
    // Tip 1 starts the level; tip 8 lets the game run again after tip 5 stopped it.
    {
        TipRecorder rec;
        tips.IdTutor = 1;
        game.ShowTips();
        EXPECT_EQ(Mode(), GameModeEnum::VideoMode);
        tips.IdTutor = 5;
        game.ShowTips();
        // Starting at 5 also runs tip 6, and neither sets the game going again. It stays in the
        // Menu state until tip 8.
        EXPECT_EQ(game::GameManager::Instance()->CurrentStateGame(), game::StateGameEnum::Menu);
        tips.IdTutor = 8;
        game.ShowTips();
        EXPECT_EQ(game::GameManager::Instance()->CurrentStateGame(), game::StateGameEnum::Game);
    }
    // A step without a tip is reported, except 23 on the game screen.
    LogCapture log;
    TipRecorder rec;
    tips.IdTutor = 12;
    game.ShowTips();
    bar.ShowTips();
    // Neither screen has a tip for step 12, and each reports it for itself, hence two errors.
    EXPECT_EQ(log.Count(LogLevel::Error, "FAIL TUTOR id = 12"), 2);
    tips.IdTutor = 23;
    game.ShowTips();
    EXPECT_EQ(log.Count(LogLevel::Error, "FAIL TUTOR id = 23"), 0);
    // Step 23 must still be noted as started, which shows that the missing error does not come
    // from ShowTips doing nothing.
    EXPECT_EQ(log.Count("START TUTOR id = 23"), 1);
}

TEST_F(LevelScreensTest, TheLevelsPopupsStayBetweenTheTopBarAndTheBannerOnEveryShape) {
    Open(3);
    ASSERT_TRUE(d.StartLevel());
    // A missing widget is reported and gives an empty Rect, so the remaining parts are still
    // checked instead of the test crashing.
    auto rectOf = [&](const std::string& path) {
        GameObject* go = d.Widget(path);
        EXPECT_NE(go, nullptr) << path;
        return go ? static_cast<RectTransform*>(&go->transform())->GetWorldRect() : Rect();
    };
    struct Popup {
        const char* screen;
        // The star is listed by itself because it reaches beyond the panel, whose rectangle does
        // not include it.
        std::vector<std::string> parts;  // the panel and whatever sticks out of it
    } popups[] = {{"ScreenBriefing", {"Panel"}},  {"ScreenPopupWin", {"Panel", "Panel/star"}},
                  {"ScreenPopupFail", {"Panel"}}, {"ScreenSkipLevel", {"Panel"}},
                  {"ScreenMessage", {"Panel"}},   {"ScreenChangeStateObject", {"Panel"}}};
    // Landscape, portrait and the squarer 4:3. The first entry is written as std::pair so that the
    // type of the list can be deduced; the others follow from it.
    for (auto [w, h] : {std::pair{1280, 720}, {720, 1280}, {1024, 768}}) {
        UiScreen::SetSize(w, h);
        d.Yield(2);
        // Screen points run upwards: the bar's bottom edge and the banner's top edge
        // (the bottom of the zone every screen is laid out in) bound the popups.
        const float barBottom = rectOf("ScreenTopBar/Bar").yMin();
        const float bannerTop =
            static_cast<RectTransform*>(&ScreenOf<game::ScreenTopBar>().transform())->GetWorldRect().yMin();
        // Confirms that there is room between the two bounds; with swapped edges the checks below
        // would mean nothing.
        ASSERT_GT(barBottom, bannerTop);
        // If the banner were missing, its edge would lie at the bottom of the screen and the lower
        // check would say nothing about it.
        EXPECT_GT(bannerTop, 0) << "a development build shows the stand-in banner";
        for (const Popup& p : popups) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + p.screen);
            // Shown by name because the table mixes screens of different types, which the typed
            // call could not take in one loop.
            GUIController::Instance()->ShowScreenNamed(p.screen);
            d.YieldSeconds(0.4);  // the appear effect ends
            for (const std::string& part : p.parts) {
                Rect r = rectOf(std::string(p.screen) + "/" + part);
                // The half unit of slack here and below absorbs rounding from scaling the layout
                // to each size.
                EXPECT_LE(r.yMax(), barBottom + 0.5f) << part << " reaches under the top bar";
                EXPECT_GE(r.yMin(), bannerTop - 0.5f) << part << " reaches over the banner";
                EXPECT_GE(r.xMin(), -0.5f) << part;
                EXPECT_LE(r.xMax(), static_cast<float>(w) + 0.5f) << part;
            }
            // Hidden before the next one, so that each popup is measured with no other from the
            // table still open.
            GUIController::Instance()->HideScreenNamed(p.screen);
            d.Yield(1);
        }
    }
}
