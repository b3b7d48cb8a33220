// The tip controller and the tip view in the shipped game scene (an ordinary
// level, whose screens ask for no tip): when a tap may dismiss a tip, that a
// dismissal happens once, that tips wait for each other, when game time is
// frozen and given back, and what the view shows for the cases its data allows.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "game/play/tip_taps.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_bottom_bar.h"
#include "game/tips/situational_tip.h"
#include "game/tips/situational_tips_controller.h"
#include "platform/clock.h"
#include "tests/driver/scenario.h"

using namespace engine;
using game::AddSituationalTips;
using game::SituationalTipsController;

namespace {

struct TipControllerTest : ::testing::Test {
    scenario::Driver d;
    int clicks = 0, ends = 0;
    void SetUp() override {
        ASSERT_TRUE(d.OpenLevel(2));
        ASSERT_TRUE(d.StartLevel());
        Tips().timeToShow = 1.0f;
    }
    void TearDown() override { Time::SetTimeScale(1); }
    SituationalTipsController& Tips() { return *SituationalTipsController::Instance(); }
    AddSituationalTips Tip(int id, const std::string& message = "tip_tutor1_1") {
        AddSituationalTips t;
        t.IdSituationalTip = id;
        t.message = message;
        return t;
    }
    // A bubble with its hole over the bottom bar's pause button.
    AddSituationalTips Masked(int id, bool actionOnClick) {
        AddSituationalTips t = Tip(id, "tip_tutor2_23");
        auto* bar = game::GUIController::Instance()->FoundScreen<game::ScreenBottomBar>();
        t.maskTargetRectTransform =
            Ref<RectTransform>(static_cast<RectTransform*>(&bar->PauseButton()->transform()));
        t.isNeedActionOnClick = actionOnClick;
        t.arrowDirection = game::ArrowDirectionType::Down;
        return t;
    }
    void Show(const AddSituationalTips& t) {
        Tips().ShowTip(
            t, [this] { ++clicks; }, [this] { ++ends; });
    }
    ::testing::AssertionResult Shown(int id) {
        if (!d.YieldUntil([&] { return game::TipOnScreen() != nullptr; }, 1, "the tip")) {
            return ::testing::AssertionFailure() << "no tip " << id;
        }
        if (game::TipOnScreen()->IdSituationalTip != id)
            return ::testing::AssertionFailure()
                   << "tip " << game::TipOnScreen()->IdSituationalTip << ", not " << id;
        return ::testing::AssertionSuccess();
    }
    void TapInside() {
        Vector2 p;
        std::string why;
        ASSERT_TRUE(game::TipTapPoint(p, &why)) << why;
        d.TapAt(p);
    }
    void TapBeside() {
        std::string why;
        ASSERT_TRUE(game::TapBesideTip(&why)) << why;
        d.Yield(1);
    }
};

}  // namespace

TEST_F(TipControllerTest, ATapBeforeTimeToShowIsForgottenAndOneAfterDismissesATenthOfASecondLater) {
    Show(Tip(1));
    ASSERT_TRUE(Shown(1));
    d.YieldSeconds(0.3);
    TapInside();
    d.YieldSeconds(0.3);
    EXPECT_EQ(ends, 0) << "too early: the tap is forgotten";
    ASSERT_TRUE(game::TipOnScreen());
    EXPECT_FALSE(Tips().IsDismissing());
    d.YieldSeconds(0.6);  // past timeToShow
    TapInside();
    d.YieldSeconds(0.05);
    EXPECT_EQ(ends, 0) << "the dismissal waits 0.1 s";
    d.YieldSeconds(0.1);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(game::TipOnScreen()) << "fading out";
    ASSERT_TRUE(Tips().CurrentTip());
    EXPECT_TRUE(Tips().CurrentTip()->IsHiding());
    d.YieldSeconds(0.3);
    EXPECT_FALSE(Tips().CurrentTip()) << "gone once faded";
}

// Where the player taps decides which actions run; two quick taps count once.
TEST_F(TipControllerTest, TheTapsPlaceDecidesTheActionsAndTwoQuickTapsDismissOnce) {
    struct Case {
        bool masked, actionOnClick, inside;
        int clicks, ends;
    };
    const Case cases[] = {
        {true, true, true, 1, 1},     // the hole of a tip that waits for it: both actions
        {true, true, false, 0, 0},    // beside that hole: swallowed
        {true, false, true, 0, 1},    // the hole of a tip that does not wait for it
        {true, false, false, 0, 1},   // its background
        {false, false, false, 0, 1},  // a tip without a hole: anywhere
    };
    int id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(
            fmt::format("masked {}, action on click {}, inside {}", c.masked, c.actionOnClick, c.inside));
        clicks = ends = 0;
        Show(c.masked ? Masked(++id, c.actionOnClick) : Tip(++id));
        ASSERT_TRUE(Shown(id));
        d.YieldSeconds(1.1);
        for (int tap = 0; tap < 2; ++tap) {
            if (c.inside) {
                TapInside();
            } else {
                TapBeside();
            }
        }
        d.YieldSeconds(0.5);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(ends, c.ends);
        if (ends == 0) {
            // Still up; a tap where it asks ends it.
            TapInside();
            d.YieldSeconds(0.5);
            EXPECT_EQ(ends, 1);
        }
        ASSERT_TRUE(d.YieldUntil([&] { return !Tips().CurrentTip(); }, 1, "the tip to go"));
    }
}

TEST_F(TipControllerTest, ATipAskedForWhileAnotherIsUpIsShownOnlyOnceThatOneHasFadedOut) {
    Show(Tip(1));
    Show(Tip(2, "tip_tutor1_2"));
    ASSERT_TRUE(Shown(1));
    EXPECT_EQ(Tips().WaitingTips(), 1);
    d.YieldSeconds(1.1);
    TapInside();
    d.YieldSeconds(0.15);
    ASSERT_TRUE(Tips().CurrentTip());
    EXPECT_TRUE(Tips().CurrentTip()->IsHiding()) << "the first fades out";
    EXPECT_FALSE(game::TipOnScreen());
    EXPECT_EQ(Tips().WaitingTips(), 1) << "the second waits for it";
    ASSERT_TRUE(Shown(2));
    EXPECT_EQ(Tips().WaitingTips(), 0);
    EXPECT_EQ(ends, 1);
}

// A pausing tip freezes game time only from normal speed; once this controller has frozen
// it, hiding any tip gives normal speed back.
TEST_F(TipControllerTest, APausingTipFreezesOnlyFromNormalSpeedAndHidingGivesItBack) {
    struct Case {
        float before;
        float whileShown;
        float after;
    };
    // In this order: before the controller has frozen anything, a tip at half speed leaves
    // the speed alone when it hides.
    const Case cases[] = {{0.5f, 0.5f, 0.5f}, {1.0f, 0.0f, 1.0f}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("time scale {}", c.before));
        Time::SetTimeScale(c.before);
        AddSituationalTips t = Tip(++id);
        t.isNeedPause = true;
        Show(t);
        ASSERT_TRUE(Shown(id));
        EXPECT_EQ(Time::timeScale(), c.whileShown);
        d.YieldSeconds(1.1);  // real time runs while game time stands
        TapInside();
        d.YieldSeconds(0.15);
        EXPECT_EQ(Time::timeScale(), c.after);
        ASSERT_TRUE(d.YieldUntil([&] { return !Tips().CurrentTip(); }, 1, "the tip to go"));
    }
    // Now that it has frozen time once, hiding a tip that does not pause restores it.
    Time::SetTimeScale(0.5f);
    Show(Tip(++id));
    ASSERT_TRUE(Shown(id));
    EXPECT_EQ(Time::timeScale(), 0.5f);
    d.YieldSeconds(1.1);
    TapInside();
    d.YieldSeconds(0.15);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(TipControllerTest, AnEmptyTextShowsNoPanelButTheMaskStillFadesIn) {
    for (game::TipType type : {game::TipType::OnlyText, game::TipType::Dialog}) {
        SCOPED_TRACE(ToString(type));
        AddSituationalTips t = Tip(1, "");
        t.tipType = type;
        t.typeImageDialog = game::TypeImageEnum::Default;
        Show(t);
        ASSERT_TRUE(Shown(1));
        d.YieldSeconds(0.3);
        game::SituationalTip& view = *Tips().CurrentTip();
        EXPECT_FALSE(view.tipRectTransform()->gameObject().activeInHierarchy()) << "no bubble";
        EXPECT_FALSE(view.dialogPanel->gameObject().activeInHierarchy()) << "no dialog";
        EXPECT_EQ(view.maskCanvasGroup->alpha, 1.0f);
        d.YieldSeconds(1.0);
        TapInside();
        ASSERT_TRUE(d.YieldUntil([&] { return !Tips().CurrentTip(); }, 1, "the tip to go"));
    }
}

TEST_F(TipControllerTest, TheViewShowsOnlyThePictureAndArrowItsDataAsksFor) {
    struct Case {
        game::TipType type;
        game::ArrowDirectionType arrow;
        game::TypeImageEnum mood;
        const char* arrowShown;    // the bubble's arrow object shown, or ""
        const char* pictureShown;  // the dialog's picture slot shown, or ""
        const char* sprite;
    };
    const Case cases[] = {
        {game::TipType::OnlyText, game::ArrowDirectionType::Up, game::TypeImageEnum::None, "ArrowUp", "", ""},
        {game::TipType::OnlyText, game::ArrowDirectionType::None, game::TypeImageEnum::None, "", "", ""},
        {game::TipType::Dialog, game::ArrowDirectionType::Right, game::TypeImageEnum::Glad, "", "GuideRight",
         "guide_glad"},
        {game::TipType::Dialog, game::ArrowDirectionType::Left, game::TypeImageEnum::Sad, "", "GuideLeft",
         "guide_sad"},
        {game::TipType::Dialog, game::ArrowDirectionType::Left, game::TypeImageEnum::None, "", "", ""},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} {} {}", ToString(c.type), ToString(c.arrow), ToString(c.mood)));
        AddSituationalTips t = Tip(++id);
        t.tipType = c.type;
        t.arrowDirection = c.arrow;
        t.typeImageDialog = c.mood;
        Show(t);
        ASSERT_TRUE(Shown(id));
        game::SituationalTip& view = *Tips().CurrentTip();
        for (const game::TipArrow& a : view.tipArrowControl.arrows)
            EXPECT_EQ(a.arrowGO->activeSelf(), a.arrowGO->name() == c.arrowShown) << a.arrowGO->name();
        for (const game::DialogImage& slot : view.tipDialogImage.dialogImage) {
            GameObject& go = slot.image->gameObject();
            const bool shown = go.name() == c.pictureShown;
            EXPECT_EQ(go.activeSelf(), shown) << go.name();
            if (shown) {
                EXPECT_EQ(slot.image->sprite, c.sprite);
            }
        }
        d.YieldSeconds(1.1);
        TapInside();
        ASSERT_TRUE(d.YieldUntil([&] { return !Tips().CurrentTip(); }, 1, "the tip to go"));
    }
}

TEST(TipView, EveryAnchorTypeIsItsPointAndAnyOtherValueTheCentre) {
    struct Case {
        game::AnchorTipType type;
        Vector2 point;
    };
    const Case cases[] = {
        {game::AnchorTipType::TopLeft, {0, 1}},
        {game::AnchorTipType::TopCenter, {0.5f, 1}},
        {game::AnchorTipType::TopRight, {1, 1}},
        {game::AnchorTipType::MiddleLeft, {0, 0.5f}},
        {game::AnchorTipType::MiddleCenter, {0.5f, 0.5f}},
        {game::AnchorTipType::MiddleRight, {1, 0.5f}},
        {game::AnchorTipType::BottomLeft, {0, 0}},
        {game::AnchorTipType::BottomCenter, {0.5f, 0}},
        {game::AnchorTipType::BottomRight, {1, 0}},
        {game::AnchorTipType::None, {0.5f, 0.5f}},
        {static_cast<game::AnchorTipType>(42), {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        const Vector2 p = game::AnchorPointOf(c.type);
        EXPECT_EQ(p.x, c.point.x) << static_cast<int>(c.type);
        EXPECT_EQ(p.y, c.point.y) << static_cast<int>(c.type);
    }
}
