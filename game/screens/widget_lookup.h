// Widgets named the way scenario tests, the headless player and key shortcuts
// name them: "ScreenBottomBar/pauseButton" is the screen whose class is
// ScreenBottomBar, then the object "pauseButton" below its root (a path from
// the root, or else a path from the nearest object below the root it starts at:
// "stateButton1/selected" finds Panel/stateButton1/selected). And where a tap reaches a
// widget: the centre of its rectangle, if the topmost graphic there leads to it.
#pragma once

#include <string>

#include "game/screens/gui_screen.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace game {

struct WidgetLookup {
    GUIScreen* screen = nullptr;
    engine::GameObject* widget = nullptr;
    // Why nothing was found (empty when the widget was).
    std::string error;
};

// The screen of the scene's screen manager whose class is `typeName`, or null.
GUIScreen* FindScreenByTypeName(const std::string& typeName);
// "ScreenType/path/to/widget" (or just "ScreenType" for the screen's root). In a
// scene without screens the first part names an active root object ("Policy/...");
// `screen` then stays null.
WidgetLookup FindWidget(const std::string& path);

// The screen point (pixels) where a tap lands on `widget`: the centre of its
// rectangle, when the topmost graphic that catches taps there is the widget or
// belongs to it. False, with the reason, when it is hidden, covered or has no rectangle.
bool TapPointOf(engine::GameObject& widget, engine::Vector2& point, std::string* why = nullptr);

}  // namespace game
