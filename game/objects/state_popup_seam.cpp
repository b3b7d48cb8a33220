#include "game/objects/state_popup_seam.h"

#include "platform/log.h"

namespace game {

StatePopupHook& StatePopup() {
    static StatePopupHook hook{[](const StatePopupRequest& request) {
        engine::Debug::LogWarning("state popup requested for " + request.keyNameObject +
                                  " but no popup is installed");
    }};
    return hook;
}

void OpenStatePopup(const StatePopupRequest& request) {
    StatePopup()(request);
}

}  // namespace game
