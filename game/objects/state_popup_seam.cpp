/*
 * Passes a popup request through a replaceable hook, whose default handler fills the scene's state
 * popup screen and shows it.
 */
#include "game/objects/state_popup_seam.h"

#include "game/screens/gui_controller.h"
#include "game/screens/screen_change_state_object.h"
#include "platform/log.h"

namespace game {

bool OpenStatePopupScreen(const StatePopupRequest& request) {
    GUIController* gui = GUIController::TryInstance();
    ScreenChangeStateObject* popup = gui ? gui->FoundScreen<ScreenChangeStateObject>() : nullptr;
    if (!popup) {
        engine::Debug::LogWarning("state popup requested for " + request.keyNameObject +
                                  " but the scene has no ScreenChangeStateObject");
        return false;
    }
    // The request goes in before the screen is shown, so it never appears with the previous
    // object's states.
    popup->Init(request);
    gui->ShowScreen(popup, false);
    return true;
}

StatePopupHook& StatePopup() {
    // Built on the first call; the lambda drops the bool result.
    static StatePopupHook hook{[](const StatePopupRequest& request) { OpenStatePopupScreen(request); }};
    return hook;
}

void OpenStatePopup(const StatePopupRequest& request) {
    StatePopup()(request);
}

}  // namespace game
