// A level's screens played with the keyboard's focus alone (arrows, Tab, Return,
// Escape), as a player without a mouse does: the briefing's start, the fail popup's
// rewind, the state popup's choice, the win popup's level selection. Only the pick
// of an object in the street is a tap (the pad's cursor does that part).
#include <gtest/gtest.h>

#include "game/level/controller_game_mode.h"
#include "game/level/quenrith.h"
#include "game/objects/switchable_obstacles.h"
#include "game/screens/gui_controller.h"
#include "game/screens/gui_screen.h"
#include "store/ad_taps.h"
#include "tests/driver/scenario.h"

using namespace engine;
using game::GameModeEnum;

namespace {

struct KeyboardPlayTest : ::testing::Test {
    scenario::Driver d;
    EventSystem& events() { return d.engine().System<EventSystem>(); }
    GameModeEnum Mode() { return game::Quenrith::Instance()->ControllerGameMode()->CurrentGameMode(); }
    std::string Focused() {
        Selectable* s = events().focused();
        return s ? s->gameObject().name() : std::string();
    }
    // The screen the focused widget belongs to, by its class's name.
    std::string FocusedScreen() {
        Selectable* s = events().focused();
        for (GameObject* g = s ? &s->gameObject() : nullptr; g; g = g->parent())
            if (auto* screen = g->GetComponent<game::GUIScreen>()) return screen->GetTypeInfo().name();
        return {};
    }
    // Tabs until the widget named `name` has the focus, never leaving `screen` (a popup
    // holds the focus; without one, "" lets it go over every screen).
    ::testing::AssertionResult TabTo(const std::string& name, const std::string& screen) {
        for (int i = 0; i < 12; ++i) {
            if (Focused() == name) return ::testing::AssertionSuccess();
            d.Key(KeyCode::Tab);
            if (!screen.empty() && FocusedScreen() != screen)
                return ::testing::AssertionFailure()
                       << "the focus left " << screen << " for " << Focused() << " in " << FocusedScreen();
        }
        return ::testing::AssertionFailure() << "Tab never reached " << screen << "/" << name;
    }
};

}  // namespace

TEST_F(KeyboardPlayTest, ALevelsScreensArePlayedWithTheFocus) {
    ASSERT_TRUE(d.OpenLevel(2));
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenBriefing"); }, 10, "the briefing"));
    d.YieldSeconds(0.3);
    // The first key shows the focus on the briefing's start button; Return starts.
    d.Key(KeyCode::DownArrow);
    EXPECT_EQ(FocusedScreen(), "ScreenBriefing");
    EXPECT_EQ(Focused(), "nextButton");
    d.Key(KeyCode::Return);
    ASSERT_TRUE(d.YieldUntil([&] { return Mode() == GameModeEnum::VideoMode; }, 3, "the level to start"));
    EXPECT_FALSE(d.IsShown("ScreenBriefing"));

    // Left alone the van hits the girl: the fail popup holds the focus; its rewind by Tab.
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenPopupFail"); }, 15, "the fail popup"));
    d.YieldSeconds(0.3);
    d.Key(KeyCode::DownArrow);
    EXPECT_EQ(FocusedScreen(), "ScreenPopupFail") << "the popup holds the focus, not the bars behind it";
    ASSERT_TRUE(TabTo("resetTimeButton", "ScreenPopupFail"));
    d.Key(KeyCode::Return);
    EXPECT_FALSE(d.IsShown("ScreenPopupFail"));
    ASSERT_TRUE(d.YieldUntil([&] { return Mode() == GameModeEnum::TacticalMode; }, 20, "tactical mode"));
    d.YieldSeconds(0.3);

    // The hatch picked by a tap; in its popup the arrows choose its open state.
    ASSERT_TRUE(d.TapObject("Hatch"));
    ASSERT_TRUE(d.IsShown("ScreenChangeStateObject"));
    d.YieldSeconds(0.3);
    d.Key(KeyCode::DownArrow);
    EXPECT_EQ(FocusedScreen(), "ScreenChangeStateObject");
    ASSERT_TRUE(TabTo("stateButton1", "ScreenChangeStateObject"));
    d.Key(KeyCode::Return);
    auto* hatch = d.Object("Hatch")->GetComponent<game::HatchObjectGame>();
    EXPECT_EQ(hatch->CurrentStateObject(), game::StaticStateObjectEnum::Open);
    d.Key(KeyCode::Escape);
    EXPECT_FALSE(d.IsShown("ScreenChangeStateObject"));
    d.YieldSeconds(0.3);

    // No popup: the focus goes over the bars, to the resume button, and the run is won.
    ASSERT_TRUE(TabTo("resumeButton", ""));
    EXPECT_EQ(FocusedScreen(), "ScreenBottomBar");
    d.Key(KeyCode::Return);
    ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenPopupWin"); }, 30, "the win popup"));
    d.YieldSeconds(0.5);
    d.Key(KeyCode::DownArrow);
    EXPECT_EQ(FocusedScreen(), "ScreenPopupWin");
    ASSERT_TRUE(TabTo("selecetLevelButton", "ScreenPopupWin"));
    d.Key(KeyCode::Return);
    d.YieldSeconds(0.5);
    ASSERT_TRUE(d.IsShown("ScreenSelectLevel"));
    // An advertisement comes with it (the development build's stand-in): the keys
    // reach only its close button, not the screens under it.
    GameObject* fake = storetest::AdWidget("Fake/FakePanel");
    ASSERT_TRUE(fake && fake->activeInHierarchy());
    d.Key(KeyCode::Escape);
    EXPECT_TRUE(d.IsShown("ScreenSelectLevel")) << "Escape under an advertisement closes nothing";
    d.Key(KeyCode::DownArrow);
    Selectable* onAd = events().focused();
    ASSERT_TRUE(onAd);
    EXPECT_TRUE(onAd->transform().IsChildOf(&fake->transform())) << Focused();
    ASSERT_TRUE(TabTo("CloseButton", ""));
    d.Key(KeyCode::Return);
    d.Yield(2);
    EXPECT_FALSE(fake->activeInHierarchy());
    // The network's own panel behind the stand-in: the same once its countdown ends.
    ASSERT_TRUE(LocalAdNetwork::Get().panel().has_value());
    ASSERT_TRUE(d.YieldUntil([] { return LocalAdNetwork::Get().panel()->canClose(); }, 30, "the countdown"));
    d.Yield(2);
    ASSERT_TRUE(TabTo("closeButton", ""));
    EXPECT_TRUE(events().focused()->transform().IsChildOf(&storetest::AdWidget("Network/panel")->transform()))
        << "the panel's close button, not the selection's under it";
    d.Key(KeyCode::Return);
    d.Yield(2);
    EXPECT_FALSE(LocalAdNetwork::Get().panel().has_value());
    d.Key(KeyCode::DownArrow);
    EXPECT_EQ(FocusedScreen(), "ScreenSelectLevel");
    d.Key(KeyCode::Escape);
    d.YieldSeconds(0.3);
    EXPECT_FALSE(d.IsShown("ScreenSelectLevel"));
}
