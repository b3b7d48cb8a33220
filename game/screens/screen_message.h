// A general message popup: a title, a text and an optional ok button; each
// part is shown only when it has something to show.
#pragma once

#include <functional>
#include <string>

#include "game/screens/action_popup.h"

namespace game {

class ScreenMessage : public ActionPopup {
    ENGINE_COMPONENT(ScreenMessage, ActionPopup)
public:
    // Texts already localised; without an ok action the ok button and its panel are hidden.
    void Init(const std::string& title, const std::string& message, const std::string& tittleButton,
              std::function<void()> callButtonOkAction,
              std::function<void()> callButtonCloseAction = nullptr);
    // The back key closes it as its close button does.
    bool OnBack() override;

    // ---- Layout. ----
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> nextButton;
    engine::Ref<engine::GameObject> panelButton;
    engine::Ref<engine::TextMeshProUGUI> titleText;
    engine::Ref<engine::TextMeshProUGUI> buttonText;
    engine::Ref<engine::TextMeshProUGUI> descriptionText;
};

}  // namespace game
