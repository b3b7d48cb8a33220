// The scenario driver: plays the shipped game headless as a player does, in
// the spirit of Dear ImGui's test engine. It starts the game in a fresh engine
// with a fresh player data folder, opens a level through the real loading
// path, and then only taps and presses keys:
//
//   scenario::Driver d;                       // menu scene, English, 1920x1080
//   ASSERT_TRUE(d.OpenLevel(3));
//   ASSERT_TRUE(d.YieldUntil([&] { return d.IsShown("ScreenBriefing"); }, 10, "the briefing"));
//   ASSERT_TRUE(d.Click("ScreenBriefing/nextButton"));
//   ASSERT_TRUE(d.Click("ScreenBottomBar/pauseButton"));
//   ASSERT_TRUE(d.TapObject("Hatch"));
//   EXPECT_EQ(d.Text("ScreenChangeStateObject/energyCountText"), "-2");
//
// Widgets are named "ScreenType/widget" (the screen's class, then the object's
// path or name below it); a Click lands at the centre of the widget's rectangle
// and fails, saying why, when the widget is missing, hidden or covered. Each
// action queues real input and runs one frame so that it has been delivered
// when it returns. Everything a test reads comes from what is on screen.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace scenario {

struct Options {
    // "en" or "ru": the language of a first start.
    std::string lang = "en";
    // The window the user interface lays out against, in pixels.
    int width = 1920;
    int height = 1080;
    double fps = 60;
    // The content folder; the shipped content by default.
    std::string content;
    // The player's data folder to play on and leave in place (a restart); a fresh
    // one, removed afterwards, when empty.
    std::string dataFolder;
    // Start in the menu scene (the managers come up as at launch). False: nothing is loaded.
    bool startMenu = true;
    // Start as the game does instead: the first scene in build order (the privacy gate).
    bool startAtLaunch = false;
    // The device clock (energy regeneration) runs with the frames from a fixed moment,
    // so that tests do not depend on the machine's time.
    bool fakeClock = true;
};

class Driver {
public:
    explicit Driver(Options options = {});
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Chooses level `id` as a level button does (OpenLevel through the loading scene)
    // and runs frames until the game scene has started it, and two more (the screens it
    // showed have had their first frame and OnShow).
    ::testing::AssertionResult OpenLevel(int id, double maxSeconds = 5);
    // Waits through the intro and the title for the briefing and presses its start button:
    // the level plays forward.
    ::testing::AssertionResult StartLevel(double maxSeconds = 10);

    // ---- Input: each queues a real event and runs one frame. ----
    // Waits (at most `waitSeconds`) for the widget to be there and reachable, as a player
    // waits for a popup to open or a panel to slide in, then taps it.
    ::testing::AssertionResult Click(const std::string& widgetPath, double waitSeconds = 1.0);
    // A tap on a scene object (by name) where the player sees it.
    ::testing::AssertionResult TapObject(const std::string& objectName);
    void TapAt(engine::Vector2 screenPoint);
    void Key(engine::KeyCode key);

    // ---- Time. ----
    void Yield(int frames = 1);
    void YieldSeconds(double seconds);
    // Runs frames until `done` holds; fails naming `what` after `maxSeconds` of game time.
    ::testing::AssertionResult YieldUntil(const std::function<bool()>& done, double maxSeconds,
                                          const std::string& what);

    // ---- What is on screen. ----
    // Whether the screen of that class is shown.
    bool IsShown(const std::string& screenType) const;
    // Whether the widget exists and is active in the hierarchy.
    bool IsVisible(const std::string& widgetPath) const;
    // The text of the label on the widget (empty when there is none).
    std::string Text(const std::string& widgetPath) const;
    // Whether the button (or slider) on the widget can be pressed.
    bool IsInteractable(const std::string& widgetPath) const;
    // The widget's object; null (with a test failure) when missing.
    engine::GameObject* Widget(const std::string& widgetPath) const;
    // A scene object by name (active or not), or null.
    engine::GameObject* Object(const std::string& name) const;
    // The user interface as it would be drawn now.
    const std::vector<engine::UiDrawItem>& DrawList();

    engine::Engine& engine() { return *engine_; }
    // The fake device clock (null when Options::fakeClock is off).
    engine::FakeClock* clock() { return clock_.get(); }
    const std::string& dataFolder() const { return data_; }
    double dt() const { return 1.0 / options_.fps; }

private:
    Options options_;
    std::string savedContent_, savedData_, data_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::FakeClock> clock_;
};

}  // namespace scenario
