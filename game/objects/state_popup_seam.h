// The road from a tapped object to the object state popup. The object hands
// over everything the popup needs (where it stands on screen, its states, its
// default and current state, the cost of a switch away from the default, and
// its own ChangeState as the callback). With nothing installed the scene's
// ScreenChangeStateObject opens; tests install their own to catch requests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/core/hook.h"
#include "platform/math.h"

namespace game {

class BasicObjectGame;

struct StatePopupState {
    int idState = 0;
    std::string keyName;
};

struct StatePopupRequest {
    BasicObjectGame* object = nullptr;
    // The object's world position projected by the main camera (pixels, z the depth).
    engine::Vector3 screenPoint;
    int defaultState = 0;
    int currentState = 0;
    std::vector<StatePopupState> states;
    std::function<void(int)> changeState;
    std::string keyNameObject;
    int removeEnergy = 0;
};

using StatePopupHook = Hook<void(const StatePopupRequest&)>;

// Where a popup is installed; with none, the scene's state popup screen opens (a scene
// without one logs the request and drops it).
StatePopupHook& StatePopup();
// Opens the popup through the installed handler.
void OpenStatePopup(const StatePopupRequest& request);
// The scene's state popup screen prepared for the request and shown (what answers when
// nothing is installed); false, logged, when the scene has none.
bool OpenStatePopupScreen(const StatePopupRequest& request);

}  // namespace game
