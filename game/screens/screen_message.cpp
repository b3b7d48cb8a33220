/*
 * Fills the popup from the texts and actions given to Init; what the buttons do is left to the
 * base class through SetActions.
 */
#include "game/screens/screen_message.h"

#include "game/screens/gui_controller.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(ScreenMessage) {
    t.Field("closeButton", &ScreenMessage::closeButton);
    t.Field("nextButton", &ScreenMessage::nextButton);
    t.Field("panelButton", &ScreenMessage::panelButton);
    t.Field("titleText", &ScreenMessage::titleText);
    t.Field("buttonText", &ScreenMessage::buttonText);
    t.Field("descriptionText", &ScreenMessage::descriptionText);
}

namespace {
// A label missing from the layout is skipped; an empty text turns the label's object off, and a
// later Init with text turns it on again.
void SetShown(TextMeshProUGUI* label, const std::string& text) {
    if (!label) return;
    label->text = text;
    label->gameObject().SetActive(!text.empty());
}
}  // namespace

void ScreenMessage::Init(const std::string& title, const std::string& message,
                         const std::string& tittleButton, std::function<void()> callButtonOkAction,
                         std::function<void()> callButtonCloseAction) {
    SetShown(titleText.get(), title);
    SetShown(buttonText.get(), tittleButton);
    SetShown(descriptionText.get(), message);
    // nextButton is tested before its object is taken, so a layout without it passes null.
    SetActions(std::move(callButtonOkAction), std::move(callButtonCloseAction),
               nextButton ? &nextButton->gameObject() : nullptr, panelButton.get());
}

bool ScreenMessage::OnBack() {
    // Hands back the result of PressIfUsable instead of a fixed true.
    return PressIfUsable(closeButton);
}

}  // namespace game
