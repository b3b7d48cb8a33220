/*
 * Runs a two-state chooser for one object at a time. Each Init overload turns its own kind of
 * state list into informationStates and then calls Setup, which stores the callback and cost,
 * writes the captions and places the panel. A press travels from OnPress to SelectState, which
 * pays, calls the callback and redraws, or gives way to the low-energy popup. The button marks and
 * the shown cost are derived from currentStateObject, so they are rewritten after it changes. The
 * tutorial drives the same SelectState path and then closes the popup.
 */
#include "game/screens/screen_change_state_object.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "game/localisation/text_source.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_bottom_bar.h"
#include "game/store/shop_screens.h"
#include "game/tips/situational_tips_controller.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_RECORD(ButtonSelectState) {
    t.Field("stateButton", &ButtonSelectState::stateButton);
    t.Field("selecetImage", &ButtonSelectState::selecetImage);
    t.Field("stateText", &ButtonSelectState::stateText);
}

ENGINE_REGISTER(ScreenChangeStateObject) {
    t.Field("closeButton", &ScreenChangeStateObject::closeButton);
    t.Field("backButton", &ScreenChangeStateObject::backButton);
    t.Field("panelTransform", &ScreenChangeStateObject::panelTransform);
    t.Field("nameObjText", &ScreenChangeStateObject::nameObjText);
    t.Field("energyCountText", &ScreenChangeStateObject::energyCountText);
    t.Field("buttonSelectStates", &ScreenChangeStateObject::buttonSelectStates);
    t.Field("activateColor", &ScreenChangeStateObject::activateColor);
    t.Field("disableColor", &ScreenChangeStateObject::disableColor);
    t.Field("closeAnimator", &ScreenChangeStateObject::closeAnimator);
    t.Field("buttonClickAudioClip", &ScreenChangeStateObject::buttonClickAudioClip);
    t.Field("buttonEnergyClickAudioClip", &ScreenChangeStateObject::buttonEnergyClickAudioClip);
    // UpdateButtons treats index 0 as one state and every other index as its opposite, which only
    // makes sense with exactly two buttons.
    t.Check([](const ScreenChangeStateObject& s, CheckContext& ctx) {
        if (s.buttonSelectStates.size() != 2)
            ctx.Problem("buttonSelectStates",
                        "needs the two state buttons, has " + std::to_string(s.buttonSelectStates.size()));
    });
}

// Leaving the close animation's state switches the animation off again.
class EndAnimationCloseButton : public StateMachineBehaviour {
public:
    // The animator may sit on a child of the popup, so the search climbs from its own object
    // through the parents and stops at the first popup found.
    void OnStateExit(Animator& animator, const AnimatorStateInfo&) override {
        for (GameObject* g = &animator.gameObject(); g; g = g->parent())
            if (auto* popup = g->GetComponent<ScreenChangeStateObject>()) return popup->HideAnimator();
    }
};
ENGINE_STATE_BEHAVIOUR(EndAnimationCloseButton);

// With no appear effect set here, OnShow itself starts the tips and does not wait for EndEffect.
ScreenChangeStateObject::ScreenChangeStateObject() {
    appearEffect = EffectType::None;
    fadeEffect = EffectType::None;
}

// ============================================================================
// SET-UP
// ============================================================================

void ScreenChangeStateObject::Init(Vector3 positionObject, int baseStateObject, int currentState,
                                   const std::vector<InfoStateStaticObject>& infoStates,
                                   std::function<void(int)> change, const std::string& keyNameObject,
                                   int removeEnergy) {
    // The list must be rebuilt before Setup runs, because Setup reads it for the captions and the
    // marks. Clearing it drops the states of the object shown before.
    informationStates.clear();
    for (const InfoStateStaticObject& s : infoStates)
        informationStates.emplace_back(static_cast<int>(s.State), s.keyName);
    Setup(positionObject, baseStateObject, currentState, std::move(change), keyNameObject, removeEnergy);
}

void ScreenChangeStateObject::Init(Vector3 positionObject, int baseStateObject, int currentState,
                                   const std::vector<InfoStateDynamicObject>& infoStates,
                                   std::function<void(int)> change, const std::string& keyNameObject,
                                   int removeEnergy) {
    informationStates.clear();
    for (const InfoStateDynamicObject& s : infoStates)
        informationStates.emplace_back(static_cast<int>(s.State), s.keyName);
    Setup(positionObject, baseStateObject, currentState, std::move(change), keyNameObject, removeEnergy);
}

void ScreenChangeStateObject::Init(const StatePopupRequest& request) {
    informationStates.clear();
    for (const StatePopupState& s : request.states)
        informationStates.emplace_back(s.idState, s.keyName);
    Setup(request.screenPoint, request.defaultState, request.currentState, request.changeState,
          request.keyNameObject, request.removeEnergy);
}

void ScreenChangeStateObject::Setup(Vector3 positionObject, int baseStateObject, int currentState,
                                    std::function<void(int)> change, const std::string& keyNameObject,
                                    int removeEnergy) {
    DLocalizationManager* texts = DLocalizationManager::Instance();
    if (Text* t = nameObjText.get()) t->text = texts->GetLocalText(keyNameObject);
    currentStateObject = currentState;
    defaultState = baseStateObject;
    costChangeState = removeEnergy;
    changeState = std::move(change);
    if (informationStates.size() < 2) {
        // Malformed content: an object offers fewer than two states.
        Debug::LogError("state popup: " + keyNameObject + " offers " +
                        std::to_string(informationStates.size()) + " state(s), two are needed");
    }
    // Bounded by the shorter of the two lists, so a short state list is survivable after the
    // logged error; a button without a state keeps its earlier caption.
    for (size_t i = 0; i < buttonSelectStates.size() && i < informationStates.size(); ++i)
        if (TextMeshProUGUI* t = buttonSelectStates[i].stateText.get())
            t->text = texts->GetLocalText(informationStates[i].keyName);
    UpdateButtons();
    Place(positionObject);
}

void ScreenChangeStateObject::Place(Vector3 positionObject) {
    RectTransform* panel = panelTransform.get();
    if (!panel) return;
    Vector3 p = panel->position();
    // The panel first moves to the object's x, keeping its own y, because the side chosen below is
    // read from the local position that results.
    panel->SetPosition({positionObject.x, p.y, 0});
    // The shift is half the panel's width and a fifth more, in canvas units, so that
    // the panel stands beside the object on the side of the screen's centre on every
    // window size.
    float scale = panel->lossyScale().x;
    float shift = 1.2f * panel->sizeDelta().x * 0.5f * scale;
    // Right of the centre the panel goes left, otherwise right. With a width of 400 and a scale of
    // 0.5 the shift is 1.2 * 200 * 0.5 = 120, so an object at x 700 in an 800 wide window puts the
    // panel at 580.
    float side = panel->localPosition().x > 0 ? -1.0f : 1.0f;
    Vector3 placed = panel->position() + Vector3(side * shift, 0, 0);
    // Kept inside the window when the object stands at its edge.
    float half = panel->sizeDelta().x * 0.5f * scale, w = static_cast<float>(UiScreen::width());
    // std::clamp needs its lower bound not above the upper one, so a window narrower than the
    // panel skips it. With half = 100 and w = 800 the range is 100 to 700, and a panel placed at
    // 80 moves to 100.
    if (w > 2 * half) placed.x = std::clamp(placed.x, half, w - half);
    panel->SetPosition(placed);
}

void ScreenChangeStateObject::UpdateButtons() {
    for (size_t i = 0; i < buttonSelectStates.size(); ++i) {
        const ButtonSelectState& b = buttonSelectStates[i];
        // The tint depends on the button's position alone; the selection is shown by selecetImage.
        if (Button* button = b.stateButton.get())
            if (Image* img = button->GetComponent<Image>())
                img->color = i == 0 ? disableColor : activateColor;
        // The second button is marked for any current state that differs from the first one, even
        // an id that is not in the list. A button without a state is never marked.
        bool selected =
            i < informationStates.size() && (i == 0 ? currentStateObject == informationStates[0].idState
                                                    : currentStateObject != informationStates[0].idState);
        if (Image* mark = b.selecetImage.get()) mark->gameObject().SetActive(selected);
    }
    WriteCost();
}

void ScreenChangeStateObject::WriteCost() {
    Text* t = energyCountText.get();
    if (!t) return;
    // The cost appears only while the object is in its default state, since leaving it is what
    // costs: a cost of 5 reads "-5" there and "0" in the other state.
    t->text = costChangeState != 0 && currentStateObject == defaultState ? fmt::format("-{}", costChangeState)
                                                                         : fmt::format("{}", 0);
}

// ============================================================================
// CHOOSING
// ============================================================================

void ScreenChangeStateObject::OnPress(const std::string& widget) {
    if (widget == "closeButton") return Close();
    if (widget == "backButton") return ActivateClose();
    // State buttons are recognised by the name of their game object, so the two names must differ
    // from each other and from the two names tested above.
    for (size_t i = 0; i < buttonSelectStates.size() && i < informationStates.size(); ++i)
        if (Button* b = buttonSelectStates[i].stateButton.get(); b && widget == b->gameObject().name())
            return SelectState(informationStates[i].idState);
}

void ScreenChangeStateObject::SelectState(int idState) {
    if (idState == currentStateObject) return;
    // The default state is tested first, so going back never reaches SpendEnergy. With default 0
    // and cost 5, 0 to 1 spends 5, 1 to 0 spends nothing, and 0 to 1 again spends another 5. A
    // refused payment leaves the object and the popup's state unchanged.
    if (idState != defaultState &&
        !DataManager::Instance()->SpendEnergy(SwitchCost(defaultState, idState, costChangeState))) {
        ShowMessageLowEnergy(costChangeState);
        return;
    }
    PlayClip(buttonEnergyClickAudioClip);
    // The callback runs before currentStateObject changes, so code it calls still reads the old
    // state here. UpdateButtons has to follow the assignment, as it draws from the new value.
    if (changeState) changeState(idState);
    currentStateObject = idState;
    UpdateButtons();
}

void ScreenChangeStateObject::ShowMessageLowEnergy(int needEnergy) {
    GUIController* gui = GUIController::Instance();
    if (auto* popup = gui->FoundScreen<ScreenPopupLowEnergy>()) {
        // The message receives the difference, not the price: with 3 energy and a cost of 5 it
        // gets 2.
        popup->Init(std::abs(DataManager::Instance()->Energy() - needEnergy));
        gui->ShowScreen(popup, false);
    } else {
        gui->ShowScreen<ScreenPopupLowEnergy>();  // says the scene has none
    }
    gui->HideScreen<ScreenChangeStateObject>();
}

void ScreenChangeStateObject::Close() {
    PlayClip(buttonClickAudioClip);
    HideAnimator();
    GUIController::Instance()->HideScreen<ScreenChangeStateObject>();
}

void ScreenChangeStateObject::ActivateClose() {
    if (Animator* a = closeAnimator.get()) {
        // HideAnimator leaves the animator disabled after a run, so it is enabled again before the
        // trigger is set.
        a->set_enabled(true);
        a->SetTrigger("reopen");
    }
}

void ScreenChangeStateObject::HideAnimator() {
    if (Animator* a = closeAnimator.get()) a->set_enabled(false);
}

bool ScreenChangeStateObject::OnBack() {
    return PressIfUsable(closeButton);
}

// ============================================================================
// TUTORIAL TIPS
// ============================================================================

void ScreenChangeStateObject::EndEffect() {
    ShowTips();
}

void ScreenChangeStateObject::OnShow() {
    GUIScreen::OnShow();
    // The exact opposite of the case that waits for a growing panel, where EndEffect starts the
    // tips; this keeps one showing from asking twice.
    if (!(appearEffect == EffectType::Scale && panelScreenTransform)) ShowTips();
}

void ScreenChangeStateObject::ShowTips() {
    int id = 0;
    const AddSituationalTips* tip = DueTip(id, false);
    if (!tip || (id != 25 && id != 7)) return;
    // The callbacks may run after the popup is destroyed, so they hold a Ref and test it instead
    // of relying on `this`.
    Ref<ScreenChangeStateObject> self(this);
    SituationalTipsController::Instance()->ShowTip(*tip, nullptr, [self, id] {
        // The tutorial step is stored before the popup is tested, so it is set even if the popup
        // is gone: 25 becomes 26, while 7 stays 7.
        SituationalTipsController::Instance()->IdTutor = id == 25 ? 26 : 7;
        if (!self) return;
        // Takes the same path as a tap, so a switch away from the default is paid for; if the
        // object is already in state 1 nothing happens.
        self->SelectState(1);
        self->Invoke(
            [self] {
                if (!self) return;
                GUIController::Instance()->HideScreen<ScreenChangeStateObject>();
                // The bottom bar is asked for its tips only after this popup has been told to
                // hide.
                if (auto* bar = GUIController::Instance()->FoundScreen<ScreenBottomBar>()) bar->ShowTips();
            },
            0.2f);
    });
}

}  // namespace game
