#include "game/objects/state_popup_seam.h"

#include "platform/log.h"

namespace game {

namespace {
StatePopupHandler& Handler() {
    static StatePopupHandler h;
    return h;
}
}  // namespace

StatePopupHandler SetStatePopupHandler(StatePopupHandler handler) {
    StatePopupHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

void OpenStatePopup(const StatePopupRequest& request) {
    if (Handler()) {
        StatePopupHandler h = Handler();  // the handler may replace itself
        h(request);
        return;
    }
    engine::Debug::LogWarning("state popup requested for " + request.keyNameObject +
                              " but no popup is installed");
}

}  // namespace game
