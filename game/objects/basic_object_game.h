// The base of every interactive object of a level: what it is, its localised
// name, its highlight and markers for tactical mode, the energy a switch away
// from its default state costs, and the hooks through which the level, the
// game modes and the timeline recorder drive it. Dynamic objects follow a path
// (Idle, Move, Death); static objects switch between Close and Open.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/core/enums.h"
#include "game/objects/state_popup_seam.h"
#include "platform/rendering.h"
#include "platform/scene.h"

namespace engine {
class StateReader;
class StateWriter;
}  // namespace engine

namespace game {

class BaseRecordInfoObjectGame;
class BasicObjectGame;
// A level's objects in the order it lists them: how objects name each other in a snapshot.
using LevelObjectList = std::vector<engine::Ref<BasicObjectGame>>;

class BasicObjectGame : public engine::Component, public engine::IPointerClickHandler {
    ENGINE_COMPONENT(BasicObjectGame, engine::Component)
public:
    // Resets the object; called once by the level when it is set up.
    virtual void Init();
    // Makes the object selectable exactly in tactical mode (when it can be interacted with).
    virtual void ActivateChangeState();
    virtual void ChangeState(int idState);
    virtual void PauseObject() {}
    virtual void ResumeObject() {}
    // One keyframe of the object's state (recorded objects only).
    virtual void Record() {}
    // Puts the object at the rewound pose; interpolation runs from 1 to 0 between two keyframes.
    virtual void Revers(float interpolation) { (void)interpolation; }
    // Takes the newest keyframe off.
    virtual void Restore() {}
    // The object's keyframe record; null for objects that keep none.
    virtual const BaseRecordInfoObjectGame* RecordInfoBase() const { return nullptr; }
    // Everything play changes in the object and in its record, for a scene snapshot taken
    // between frames (its parts' placement and animators are the snapshot's own business).
    // A kind with state of its own extends both.
    virtual void SaveState(engine::StateWriter& w, const LevelObjectList& objects) const;
    virtual void LoadState(engine::StateReader& r, const LevelObjectList& objects);

    // The tap handler; the event data is ignored.
    void OnPointerClick(const engine::PointerEventData* data) override;

    bool IsNeedSaveData() const { return isNeedSaveData; }
    const std::string& KeyNameObject() const { return keyNameObject; }
    TypeObjectGameEnum TypeObjectEnum() const { return TypeObject; }
    NameObjectGameEnum NameObjectEnum() const { return NameObject; }
    NameObjectGameEnum GetName() const { return NameObject; }
    bool IsActivatedObject() const { return isActivatedObject; }
    bool IsChangeState() const { return isChangeState; }
    bool IsCanInteract() const { return isСanInteract; }
    int RemoveEnergy() const { return removeEnergy; }

    // ---- Editor-set. ----
    NameObjectGameEnum NameObject = NameObjectGameEnum::People;
    std::string keyNameObject;
    TypeObjectGameEnum TypeObject = TypeObjectGameEnum::Static;
    engine::Ref<engine::MeshRenderer> activateTransform;
    std::shared_ptr<engine::Material> activateMaterial;
    std::shared_ptr<engine::Material> canActivateMaterial;
    engine::Ref<engine::GameObject> canAcitavateSprite;
    engine::Ref<engine::GameObject> activateSprite;
    int removeEnergy = 0;

    // While true a tap on a static object opens nothing (the tutorial sets it).
    bool isForceBlockChange = false;

    // Raised when an object comes to harm in a way that fails the level (a pedestrian's
    // or a car's death), with the kind of failure; the game mode ends the level. One
    // channel per engine: objects tell it and never reach for the game root themselves.
    static engine::Event<BasicObjectGame&, TypeFailEnum>& Harmed();

protected:
    // Refreshes the highlight and the markers.
    virtual void ActivateObject();

    // Shows the highlight object with its renderer on; hides it.
    void ShowHighlight(const engine::Ref<engine::MeshRenderer>& highlight);
    void HideHighlight(const engine::Ref<engine::MeshRenderer>& highlight);
    static void SetShown(const engine::Ref<engine::GameObject>& go, bool shown);
    // The two-state rule of highlight and markers: while selectable, the highlight
    // and the marker of the state the object is in (when it has both markers and a
    // state list); otherwise all hidden.
    void ShowStateMarkers(bool hasStates, bool inSecondState);
    // Where the object stands on screen for the main camera (zero without a camera).
    engine::Vector3 ScreenPoint() const;
    // Asks for the state popup over the object; the choice comes back through ChangeState.
    template <class StateEnum, class StateInfo>
    void RequestStatePopup(StateEnum defaultState, StateEnum currentState,
                           const std::vector<StateInfo>& infoState) {
        std::vector<StatePopupState> states;
        for (const auto& s : infoState)
            states.push_back({static_cast<int>(s.State), s.keyName});
        RequestStatePopup(static_cast<int>(defaultState), static_cast<int>(currentState), std::move(states));
    }
    void RequestStatePopup(int defaultState, int currentState, std::vector<StatePopupState> states);

    bool isСanInteract = false;
    bool isNeedSaveData = false;
    bool isActivatedObject = false;
    bool isChangeState = false;
};

}  // namespace game
