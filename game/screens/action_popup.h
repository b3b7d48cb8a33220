// What the briefing and the message popup share: an ok action behind the ok
// (next) button and a close action behind the close button, each press with
// the click sound; close hides the popup first, ok leaves that to its action.
#pragma once

#include <functional>
#include <string>

#include "game/screens/gui_screen.h"

namespace game {

class ActionPopup : public GUIScreen {
    ENGINE_COMPONENT(ActionPopup, GUIScreen)
public:
    // Hides the popup.
    void ClosePopup();

    std::string buttonClickAudioClip;

protected:
    // Keeps the actions; without an ok action the ok button and its panel are hidden.
    void SetActions(std::function<void()> ok, std::function<void()> close, engine::GameObject* okButton,
                    engine::GameObject* okPanel);
    void OnPress(const std::string& widget) override;

private:
    std::function<void()> okAction;
    std::function<void()> closeAction;
};

}  // namespace game
