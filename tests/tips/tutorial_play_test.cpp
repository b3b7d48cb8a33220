// Both tutorials played from the briefing to the win popup as a first-time
// player plays them: taps only where the tips ask (inside the hole of a tip
// over a target, on the dimmed background of any other), in both languages.
// A tap beside a hole does nothing; the first tutorial's briefing closed with
// its close button starts the script as its start button does; the second
// tutorial's volume counts only a pedestrian at its step; a tip asked for while
// the level selection is open is dropped and the script waits.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/quenrith.h"
#include "game/level/tutor_object.h"
#include "game/localisation/text_source.h"
#include "game/objects/car_object_game.h"
#include "game/objects/people_object_game.h"
#include "game/play/tip_taps.h"
#include "game/screens/gui_controller.h"
#include "game/screens/layout_check.h"
#include "game/screens/screen_game.h"
#include "game/screens/screen_select_level.h"
#include "game/tips/situational_tip.h"
#include "game/tips/situational_tips_controller.h"
#include "platform/physics.h"
#include "tests/driver/scenario.h"

using namespace engine;
using game::GameModeEnum;
using game::SituationalTipsController;

namespace {

SituationalTipsController& Tips() {
    return *SituationalTipsController::Instance();
}

GameModeEnum Mode() {
    return game::Quenrith::Instance()->ControllerGameMode()->CurrentGameMode();
}

// The tip on screen once the player may dismiss it (or the win popup).
::testing::AssertionResult NextTip(scenario::Driver& d, double seconds = 40) {
    return d.YieldUntil(
        [&] {
            return d.IsShown("ScreenPopupWin") ||
                   (game::TipOnScreen() && Tips().IsCanHide() && !Tips().IsDismissing());
        },
        seconds, "the next tip");
}

// The text the tip shows: its bubble's, or its dialog's.
std::string ShownText(game::SituationalTip& tip) {
    const bool dialog = tip.CurTipType() == game::TipType::Dialog;
    TextMeshProUGUI* label = dialog ? tip.npcText.get() : tip.messageText.get();
    return label && label->gameObject().activeInHierarchy() ? label->text : std::string();
}

::testing::AssertionResult Near(const Rect& a, const Rect& b) {
    const float e = 0.5f;
    if (std::abs(a.xMin() - b.xMin()) < e && std::abs(a.yMin() - b.yMin()) < e &&
        std::abs(a.width - b.width) < e && std::abs(a.height - b.height) < e)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << fmt::format("({}, {}, {} x {}) is not ({}, {}, {} x {})", a.xMin(), a.yMin(), a.width, a.height,
                          b.xMin(), b.yMin(), b.width, b.height);
}

struct Tutorial {
    int level;
    const char* lang;
    std::vector<int> steps;  // the tips the player meets, in order
};

std::string Name(const ::testing::TestParamInfo<Tutorial>& p) {
    return fmt::format("tutorial_{}_{}", p.param.level + 1, p.param.lang);
}

class TutorialPlay : public ::testing::TestWithParam<Tutorial> {};

}  // namespace

TEST_P(TutorialPlay, FromTheBriefingToTheWinPopupThroughTheTipsOnly) {
    const Tutorial& t = GetParam();
    scenario::Options o;
    o.lang = t.lang;
    scenario::Driver d(o);
    ASSERT_TRUE(d.OpenLevel(t.level));
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenBriefing"); }, 10, "the briefing"));
    ASSERT_TRUE(d.Click("ScreenBriefing/nextButton"));
    std::vector<int> met;
    for (int guard = 0; guard < 40; ++guard) {
        ASSERT_TRUE(NextTip(d)) << "after the tips " << ::testing::PrintToString(met);
        if (d.IsShown("ScreenPopupWin")) break;
        const game::AddSituationalTips tip = *game::TipOnScreen();
        SCOPED_TRACE("tip " + std::to_string(tip.IdSituationalTip));
        game::SituationalTip& view = *Tips().CurrentTip();
        met.push_back(tip.IdSituationalTip);
        // It says something, in the player's language.
        const std::string text = ShownText(view);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text, game::DLocalizationManager::Instance()->GetLocalText(tip.message));
        if (std::string(t.lang) == "ru") {
            EXPECT_NE(text.find("\xD0"), std::string::npos) << text;  // Cyrillic
        }
        if (RectTransform* target = tip.maskTargetRectTransform.get()) {
            // The hole stands exactly over what the player must tap.
            RectTransform* hole = view.Control().MaskRectTransform();
            ASSERT_TRUE(hole);
            EXPECT_TRUE(Near(hole->GetWorldRect(), target->GetWorldRect()));
        }
        if (tip.maskTargetRectTransform && tip.isNeedActionOnClick) {
            // Beside the hole a tap is swallowed: the tip stays and the script waits.
            const int step = Tips().IdTutor;
            const GameModeEnum mode = Mode();
            std::string why;
            ASSERT_TRUE(game::TapBesideTip(&why)) << why;
            d.YieldSeconds(0.4);
            EXPECT_EQ(Tips().CurrentTip(), &view);
            EXPECT_FALSE(view.IsHiding());
            EXPECT_EQ(Tips().IdTutor, step);
            EXPECT_EQ(Mode(), mode);
        }
        Vector2 p;
        std::string why;
        ASSERT_TRUE(game::TipTapPoint(p, &why)) << why;
        d.TapAt(p);
        ASSERT_TRUE(d.YieldUntil([&] { return !game::TipOnScreen(); }, 1, "the tip to go"));
    }
    EXPECT_EQ(met, t.steps);
    EXPECT_TRUE(d.IsShown("ScreenPopupWin"));
    EXPECT_EQ(Mode(), GameModeEnum::WinMode);
}

INSTANTIATE_TEST_SUITE_P(Both, TutorialPlay,
                         ::testing::Values(Tutorial{0, "en", {1, 2, 3, 4, 5, 6, 7, 7, 8, 9}},
                                           Tutorial{0, "ru", {1, 2, 3, 4, 5, 6, 7, 7, 8, 9}},
                                           Tutorial{1, "en", {20, 21, 23, 24, 25, 26}},
                                           Tutorial{1, "ru", {20, 21, 23, 24, 25, 26}}),
                         Name);

TEST(Tutorials, ClosingTheFirstBriefingStartsTheScriptAsItsStartButtonDoes) {
    for (const char* button : {"nextButton", "closeButton"}) {
        SCOPED_TRACE(button);
        scenario::Driver d;
        ASSERT_TRUE(d.OpenLevel(0));
        ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenBriefing"); }, 10, "the briefing"));
        EXPECT_EQ(Tips().IdTutor, 0);
        ASSERT_TRUE(d.Click(std::string("ScreenBriefing/") + button));
        ASSERT_TRUE(NextTip(d, 5));
        ASSERT_TRUE(game::TipOnScreen());
        EXPECT_EQ(game::TipOnScreen()->IdSituationalTip, 1);
        EXPECT_EQ(Tips().IdTutor, 1);
        d.YieldSeconds(0.3);
        EXPECT_FALSE(d.IsShown("ScreenBriefing"));
        // The pause button waits for the tip that asks for it.
        EXPECT_FALSE(d.IsInteractable("ScreenBottomBar/pauseButton"));
        // The level waits for the tip too.
        EXPECT_EQ(Mode(), GameModeEnum::None);
    }
}

// The second tutorial's volume over the manhole: only a pedestrian walking out of it at
// the step it waits for (22) moves the script on (to 23), halting the scene for the tip.
TEST(Tutorials, TheVolumeCountsOnlyAPedestrianLeavingItAtItsStep) {
    struct Case {
        int step;
        const char* who;
        int after;
        bool halts;
    };
    const Case cases[] = {
        {22, "Postman", 23, true}, {21, "Postman", 21, false}, {-5, "Postman", -5, false},
        {22, "Taxi", 22, false},   {22, "Hatch", 22, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("step {}, {}", c.step, c.who));
        scenario::Driver d;
        ASSERT_TRUE(d.OpenLevel(1));
        ASSERT_TRUE(d.StartLevel());
        ASSERT_TRUE(d.YieldUntil([&] { return Mode() == GameModeEnum::VideoMode; }, 3, "play"));
        GameObject* volume = d.Object("TutorVolume");
        ASSERT_TRUE(volume);
        game::TutorObject* tutor = volume->GetComponent<game::TutorObject>();
        ASSERT_TRUE(tutor);
        EXPECT_EQ(tutor->needId, 22);
        EXPECT_EQ(tutor->setId, 23);
        GameObject* who = d.Object(c.who);
        ASSERT_TRUE(who);
        Collider* collider = who->GetComponent<Collider>();
        ASSERT_TRUE(collider);
        Tips().IdTutor = c.step;
        tutor->OnTriggerExit(*collider);
        EXPECT_EQ(Tips().IdTutor, c.after);
        EXPECT_EQ(game::GameManager::Instance()->CurrentStateGame() == game::StateGameEnum::Menu, c.halts);
        d.YieldSeconds(0.3);
        // At 23 the game screen hands the step to the bottom bar: its pause tip.
        EXPECT_EQ(game::TipOnScreen() != nullptr, c.halts);
        if (c.halts) {
            ASSERT_TRUE(game::TipOnScreen());
            EXPECT_EQ(game::TipOnScreen()->IdSituationalTip, 23);
        }
    }
}

TEST(Tutorials, ATipAskedForWhileTheLevelSelectionIsOpenIsDroppedAndTheScriptWaits) {
    scenario::Driver d;
    ASSERT_TRUE(d.OpenLevel(0));
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenBriefing"); }, 10, "the briefing"));
    ASSERT_TRUE(d.Click("ScreenBriefing/nextButton"));
    ASSERT_TRUE(NextTip(d, 5));
    Vector2 p;
    ASSERT_TRUE(game::TipTapPoint(p));
    d.TapAt(p);  // tip 1: the scene plays
    ASSERT_TRUE(d.YieldUntil([&] { return !game::TipOnScreen(); }, 1, "tip 1 to go"));
    ASSERT_TRUE(d.Click("ScreenTopBar/chooseLevelButton"));
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenSelectLevel"); }, 2, "the level selection"));
    auto* game = game::GUIController::Instance()->FoundScreen<game::ScreenGame>();
    ASSERT_TRUE(game);
    ASSERT_EQ(Tips().IdTutor, 2);
    game->ShowTips();  // what the accident asks for
    d.YieldSeconds(2.5);
    EXPECT_FALSE(Tips().CurrentTip());
    EXPECT_EQ(Tips().WaitingTips(), 0) << "dropped, not queued";
    EXPECT_EQ(Tips().IdTutor, 2) << "the script waits at its step";
    // (An advertisement may stand over the selection; what closes it does not matter here.)
    game::GUIController::Instance()->HideScreen<game::ScreenSelectLevel>();
    ASSERT_TRUE(d.YieldUntil([&] { return !d.IsShown("ScreenSelectLevel"); }, 2, "the selection to close"));
    game->ShowTips();
    ASSERT_TRUE(NextTip(d, 5));
    ASSERT_TRUE(game::TipOnScreen());
    EXPECT_EQ(game::TipOnScreen()->IdSituationalTip, 2);
}

// Each tip as it is shown (its panel grown to its text) passes the layout check on every
// window shape in both languages.
TEST(Tutorials, EveryTipPassesTheLayoutCheckOnEveryShapeInBothLanguages) {
    struct Shape {
        int width, height;
    };
    for (Shape s : {Shape{1280, 720}, Shape{720, 1280}, Shape{1024, 768}})
        for (const char* lang : {"en", "ru"})
            for (int level : {0, 1}) {
                const std::string name = fmt::format("{}x{}", s.width, s.height);
                SCOPED_TRACE(fmt::format("{} {} tutorial {}", name, lang, level + 1));
                scenario::Options o;
                o.width = s.width;
                o.height = s.height;
                o.lang = lang;
                scenario::Driver d(o);
                ASSERT_TRUE(d.OpenLevel(level));
                ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenBriefing"); }, 10, "the briefing"));
                ASSERT_TRUE(d.Click("ScreenBriefing/nextButton"));
                for (int guard = 0; guard < 40; ++guard) {
                    ASSERT_TRUE(NextTip(d));
                    if (d.IsShown("ScreenPopupWin")) break;
                    d.YieldSeconds(0.3);  // grown in
                    game::SituationalTip& view = *Tips().CurrentTip();
                    for (const ContentProblem& p : game::CheckShownLayout(view.gameObject(), name, lang))
                        ADD_FAILURE() << p.ToString();
                    Vector2 p;
                    ASSERT_TRUE(game::TipTapPoint(p));
                    d.TapAt(p);
                    ASSERT_TRUE(d.YieldUntil([&] { return !game::TipOnScreen(); }, 1, "the tip to go"));
                }
                EXPECT_TRUE(d.IsShown("ScreenPopupWin"));
            }
}

// A new player's first start, as the game starts: the privacy gate, the comics, and its
// last page's start lands in the first tutorial, whose briefing leads to its first tip.
TEST(Tutorials, ANewPlayersFirstStartLandsAfterTheGateAndTheComicsInTheFirstTutorial) {
    scenario::Options o;
    o.startAtLaunch = true;
    scenario::Driver d(o);
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "policy");
    ASSERT_TRUE(d.Click("Policy/PolicyView/WindowLandscape/okButton"));
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenComics"); }, 3, "the comics"));
    for (int page = 0; page < 3; ++page)
        ASSERT_TRUE(d.Click("ScreenComics/nextButton")) << "page " << page + 1;
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenBriefing"); }, 10, "the tutorial's briefing"));
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "game");
    EXPECT_EQ(game::Quenrith::Instance()->ControllerLevels()->CurrentLevelInfo()->idLevel, 0);
    ASSERT_TRUE(d.Click("ScreenBriefing/nextButton"));
    ASSERT_TRUE(NextTip(d, 5));
    ASSERT_TRUE(game::TipOnScreen());
    EXPECT_EQ(game::TipOnScreen()->IdSituationalTip, 1);
}
