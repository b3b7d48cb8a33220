/*
 * Turns presses of the widgets named nextButton and closeButton into the actions last stored by
 * SetActions; a missing action is skipped, though closeButton still plays its click and hides the
 * popup.
 */
#include "game/screens/action_popup.h"

#include "game/screens/gui_controller.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(ActionPopup) {
    t.Field("buttonClickAudioClip", &ActionPopup::buttonClickAudioClip);
}

void ActionPopup::SetActions(std::function<void()> ok, std::function<void()> close, GameObject* okButton,
                             GameObject* okPanel) {
    okAction = std::move(ok);
    closeAction = std::move(close);
    if (okPanel) okPanel->SetActive(static_cast<bool>(okAction));
    if (okButton) okButton->SetActive(static_cast<bool>(okAction));
}

void ActionPopup::ClosePopup() {
    Hide();
    if (GUIController* gui = GUIController::TryInstance()) gui->SortByLayer();
}

void ActionPopup::OnPress(const std::string& widget) {
    if (widget == "nextButton") {
        PlayClip(buttonClickAudioClip);
        // The copy keeps the running callable alive if the action calls SetActions on this popup
        // and so replaces okAction while it is still executing.
        if (auto ok = okAction) ok();
    } else if (widget == "closeButton") {
        PlayClip(buttonClickAudioClip);
        ClosePopup();
        if (auto close = closeAction) close();
    }
}

}  // namespace game
