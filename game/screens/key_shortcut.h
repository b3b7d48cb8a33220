// A key that presses the button on its object exactly as a tap at the button's
// centre would: only while the button is shown and interactable and no other
// widget covers it. The screen manager reads the keys; Escape is the back key
// and is never a shortcut.
#pragma once

#include <string>

#include "platform/input.h"
#include "platform/scene.h"

namespace game {

class KeyShortcut : public engine::Component {
    ENGINE_COMPONENT(KeyShortcut, engine::Component)
public:
    // "Space", "Return", "Backspace", "Tab", "F", "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
    // "Pause" (P, the Pause key and a game pad's Start).
    std::string key;

    engine::KeyCode Key() const;
    // The key of a name above; KeyCode::None for any other.
    static engine::KeyCode KeyOf(const std::string& name);
};

}  // namespace game
