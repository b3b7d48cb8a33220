// The object state popup: opens beside an object tapped in tactical mode with
// the object's name, one button per state (the current one marked) and what a
// change costs. Choosing the state that is not the object's default pays the
// object's removeEnergy through DataManager.SpendEnergy; switching back is
// free; when the player cannot pay, the low-energy message takes its place.
// One popup serves every object: each Init replaces states, callback and cost.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/objects/dynamic_object_game.h"
#include "game/objects/state_popup_seam.h"
#include "game/objects/static_object_game.h"
#include "game/screens/gui_screen.h"
#include "platform/animation.h"

namespace game {

// One of the popup's two state buttons.
struct ButtonSelectState {
    ENGINE_RECORD(ButtonSelectState);
    engine::Ref<engine::Button> stateButton;  // its image is tinted
    engine::Ref<engine::Image> selecetImage;  // shown on the selected state's button
    engine::Ref<engine::TextMeshProUGUI> stateText;
};

struct InfoStateObjectGUI {
    InfoStateObjectGUI(int idState, std::string keyName) : idState(idState), keyName(std::move(keyName)) {}
    int idState;
    std::string keyName;
};

class ScreenChangeStateObject : public GUIScreen {
    ENGINE_COMPONENT(ScreenChangeStateObject, GUIScreen)
public:
    ScreenChangeStateObject();

    // Prepares the popup for an object: `positionObject` is its screen point, the states
    // its two popup states in button order, `removeEnergy` the cost of leaving the default.
    void Init(engine::Vector3 positionObject, int baseStateObject, int currentStateObject,
              const std::vector<InfoStateStaticObject>& infoStates, std::function<void(int)> changeState,
              const std::string& keyNameObject, int removeEnergy);
    void Init(engine::Vector3 positionObject, int baseStateObject, int currentStateObject,
              const std::vector<InfoStateDynamicObject>& infoStates, std::function<void(int)> changeState,
              const std::string& keyNameObject, int removeEnergy);
    // The same from what a tapped object hands over.
    void Init(const StatePopupRequest& request);

    // Switches the object to `idState`, paying for a switch away from its default.
    void SelectState(int idState);
    // What a switch to `toState` costs: `removeEnergy` away from the default state,
    // nothing back to it.
    static int SwitchCost(int defaultState, int toState, int removeEnergy) {
        return toState != defaultState ? removeEnergy : 0;
    }
    // Switches the close animation off.
    void HideAnimator();
    void ShowTips() override;
    // The back key closes the popup, as its close button does.
    bool OnBack() override;

    int CurrentStateObject() const { return currentStateObject; }
    int DefaultState() const { return defaultState; }
    int CostChangeState() const { return costChangeState; }
    const std::vector<InfoStateObjectGUI>& InformationStates() const { return informationStates; }

    // ---- Layout. ----
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> backButton;
    engine::Ref<engine::RectTransform> panelTransform;
    engine::Ref<engine::Text> nameObjText;
    engine::Ref<engine::Text> energyCountText;
    std::vector<ButtonSelectState> buttonSelectStates;
    engine::Color activateColor = engine::Color::white();
    engine::Color disableColor = engine::Color::white();
    engine::Ref<engine::Animator> closeAnimator;
    std::string buttonClickAudioClip;
    std::string buttonEnergyClickAudioClip;

protected:
    void OnPress(const std::string& widget) override;
    void EndEffect() override;
    // Without a growing panel there is no end of an effect to wait for: the step's tip
    // comes once the popup is up.
    void OnShow() override;

private:
    void Setup(engine::Vector3 positionObject, int baseStateObject, int currentState,
               std::function<void(int)> changeState, const std::string& keyNameObject, int removeEnergy);
    void UpdateButtons();
    void WriteCost();
    void Place(engine::Vector3 positionObject);
    void ShowMessageLowEnergy(int needEnergy);
    void Close();
    void ActivateClose();

    int currentStateObject = 0;
    int defaultState = 0;
    int costChangeState = 0;
    std::vector<InfoStateObjectGUI> informationStates;
    std::function<void(int)> changeState;
};

}  // namespace game
