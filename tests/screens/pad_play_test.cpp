// The shipped game played with a game pad alone, as a player on a sofa would:
// the D-pad shows the briefing's focus and A starts the level, Start pauses, the
// left stick brings the cursor onto the hatch and A opens its states, A on the
// paid state switches it, B closes the popup, and Start plays on to the win. The wheel's zoom keeps taps
// on what the closer view shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/level/controller_game_mode.h"
#include "game/level/quenrith.h"
#include "game/objects/switchable_obstacles.h"
#include "game/profile/data_manager.h"
#include "platform/input.h"
#include "platform/rendering.h"
#include "platform/ui.h"
#include "tests/driver/scenario.h"

using namespace engine;
using game::GameModeEnum;

namespace {

constexpr int kLevel = 2;  // the girl, the van and the hatch in its lane (6 energy)
constexpr int kPad = 5;

struct PadPlayTest : ::testing::Test {
    scenario::Driver d;
    void SetUp() override {
        Input::QueuePadConnected(kPad, true);
        ASSERT_TRUE(d.OpenLevel(kLevel));
    }
    GameModeEnum Mode() { return game::Quenrith::Instance()->ControllerGameMode()->CurrentGameMode(); }
    void Press(PadButton b) {
        Input::QueuePadButton(kPad, b, true);
        d.Yield(1);
        Input::QueuePadButton(kPad, b, false);
        d.Yield(2);
    }
    Vector2 CentreOf(const std::string& widget) {
        GameObject* go = d.Widget(widget);
        return go ? static_cast<RectTransform*>(&go->transform())->GetWorldRect().center() : Vector2{};
    }
    Vector2 Shown(const std::string& object) {
        Vector3 s = Camera::main()->WorldToScreenPoint(d.Object(object)->transform().position());
        return {s.x, s.y};
    }
    // Steers the cursor onto a screen point as a player would: full tilt while far,
    // gently when close.
    ::testing::AssertionResult SteerTo(Vector2 target) {
        const float dz = InputSystem::kDeadZone;
        const float fullStep =
            InputSystem::kCursorSpeed * static_cast<float>(Screen::height()) * float(d.dt());
        for (int i = 0; i < 600; ++i) {
            PadCursor c = Input::padCursor();
            Vector2 delta = c.visible ? target - c.position : Vector2{1, 0};
            if (c.visible && delta.magnitude() < 1.5f) {
                Input::QueuePadAxis(kPad, PadAxis::LeftX, 0);
                Input::QueuePadAxis(kPad, PadAxis::LeftY, 0);
                d.Yield(1);
                return ::testing::AssertionSuccess();
            }
            const float want = std::min(delta.magnitude(), fullStep);
            const float m = dz + std::sqrt(want / fullStep) * (1 - dz);
            const Vector2 dir = delta / delta.magnitude();
            Input::QueuePadAxis(kPad, PadAxis::LeftX, dir.x * m);
            Input::QueuePadAxis(kPad, PadAxis::LeftY, -dir.y * m);  // a pad's y points down
            d.Yield(1);
        }
        return ::testing::AssertionFailure() << "the cursor never reached " << target.x << ", " << target.y;
    }
};

}  // namespace

TEST_F(PadPlayTest, APadPlayerPausesSwitchesTheHatchWithTheCursorAndResumesToAWin) {
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenBriefing"); }, 10, "the briefing"));
    d.YieldSeconds(0.5);         // the popup's appear effect
    Press(PadButton::DPadDown);  // the first D-pad press shows the focus, on the start button
    Press(PadButton::A);         // no cursor out: A presses the focused button
    ASSERT_TRUE(d.YieldUntil([&] { return Mode() == GameModeEnum::VideoMode; }, 2, "forward play"));
    d.YieldSeconds(0.5);

    Press(PadButton::Start);
    ASSERT_EQ(Mode(), GameModeEnum::TacticalMode) << "Start pauses";
    ASSERT_TRUE(SteerTo(Shown("Hatch")));
    Press(PadButton::A);
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenChangeStateObject"); }, 1, "the hatch's states"));

    const int before = game::DataManager::Instance()->Energy();
    d.YieldSeconds(0.5);  // the popup's appear effect
    ASSERT_TRUE(SteerTo(CentreOf("ScreenChangeStateObject/stateButton1")));
    Press(PadButton::A);
    EXPECT_EQ(game::DataManager::Instance()->Energy(), before - 6);
    EXPECT_EQ(d.Object("Hatch")->GetComponent<game::HatchObjectGame>()->CurrentStateObject(),
              game::StaticStateObjectEnum::Open);
    Press(PadButton::B);
    ASSERT_TRUE(
        d.YieldUntil([&] { return !d.IsShown("ScreenChangeStateObject"); }, 1, "B to close the popup"));

    Press(PadButton::Start);
    EXPECT_EQ(Mode(), GameModeEnum::VideoMode) << "Start resumes";
    ASSERT_TRUE(d.YieldUntil([&] { return Mode() == GameModeEnum::WinMode; }, 20, "the win"));
}

TEST_F(PadPlayTest, TheWheelZoomsTheLevelALittleAndTapsFollowTheZoom) {
    ASSERT_TRUE(d.StartLevel());
    d.YieldSeconds(0.3);
    ASSERT_TRUE(d.Click("ScreenBottomBar/pauseButton"));
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const Vector2 unzoomed = Shown("Hatch");
    Input::QueueScroll(30);
    d.YieldSeconds(1);
    EXPECT_NEAR(camera->zoom, 1.6f, 1e-3f) << "no closer than the limit";
    // A little back, and the hatch is in view: the tap lands where the view shows it.
    Input::QueueScroll(-3);
    d.YieldSeconds(1);
    EXPECT_NEAR(camera->zoom, 1.6f / 1.331f, 1e-3f);
    EXPECT_GT((Shown("Hatch") - unzoomed).magnitude(), 1) << "the hatch moved on the screen";
    ASSERT_TRUE(d.TapObject("Hatch"));
    EXPECT_TRUE(d.IsShown("ScreenChangeStateObject"));
    ASSERT_TRUE(d.Click("ScreenChangeStateObject/closeButton"));
    Input::QueueScroll(-30);
    d.YieldSeconds(1);
    EXPECT_NEAR(camera->zoom, 1.0f, 1e-3f);
}
