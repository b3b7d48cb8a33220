/*
 * Common behaviour of the level's interactive objects: highlight and sprite markers, activation,
 * the state popup, saved state and editor checks. Init hides the markers and clears the flags;
 * ActivateChangeState then sets isActivatedObject from the game mode, and ActivateObject or
 * ShowStateMarkers brings the markers in line with it. RequestStatePopup hands the popup a
 * callback that leads back to ChangeState. SaveState and LoadState carry the flags and the
 * object's record, if it has one, through a snapshot.
 */
#include "game/objects/basic_object_game.h"

#include "game/level/play_state.h"
#include "game/time/record_info.h"
#include "platform/snapshot.h"

namespace game {

using namespace engine;

namespace {
// What other objects' triggers take each kind for: they act on NameObject, so a car
// named People would be run over by the next car instead of crashing into it.
struct KindName {
    const char* type;
    NameObjectGameEnum name;
};
// Matched by the exact type name, so a class renamed without its row here would drop out of the
// check without a message.
constexpr KindName kKindNames[] = {
    {"PeopleObjectGame", NameObjectGameEnum::People},
    {"CarObjectGame", NameObjectGameEnum::Car},
    {"TrafficLightObjectGame", NameObjectGameEnum::TrafficLight},
    {"HatchObjectGame", NameObjectGameEnum::Hatch},
    {"BallObjectGame", NameObjectGameEnum::Ball},
    {"UrnObjectGame", NameObjectGameEnum::Urn},
    {"ElectricShieldObjectGame", NameObjectGameEnum::ElectricShield},
    {"BrickObjectGame", NameObjectGameEnum::Brick},
    {"TrashCanObjectGame", NameObjectGameEnum::TrashCan},
    {"DogObjectGame", NameObjectGameEnum::Dog},
    {"FenceObjectGame", NameObjectGameEnum::Fence},
};
// The names left for scenery (decorations, the death panel): none of them is acted on.
constexpr NameObjectGameEnum kSceneryNames[] = {
    NameObjectGameEnum::Door, NameObjectGameEnum::Pot,      NameObjectGameEnum::Build,
    NameObjectGameEnum::Wall, NameObjectGameEnum::Sidewalk, NameObjectGameEnum::PedestrainCross,
    NameObjectGameEnum::Road,
};

// A type in the table must carry exactly its own name: a CarObjectGame set to People is reported.
// The two scenery types may use any name from the scenery list, and other types pass unchecked.
void CheckNameObject(const BasicObjectGame& o, CheckContext& ctx) {
    const std::string& type = o.GetTypeInfo().name();
    for (const KindName& k : kKindNames)
        if (type == k.type) {
            if (o.NameObject != k.name)
                ctx.Problem("NameObject",
                            "a " + type + " must be " + ToString(k.name) + ", is " + ToString(o.NameObject));
            return;
        }
    if (type != "DecorateObjectGame" && type != "DeathPanelObjectGame") return;
    for (NameObjectGameEnum n : kSceneryNames)
        if (o.NameObject == n) return;
    ctx.Problem("NameObject", ToString(o.NameObject) +
                                  " is the name of an object kind of its own; scenery is "
                                  "Door, Pot, Build, Wall, Sidewalk, PedestrainCross or Road");
}
}  // namespace

ENGINE_REGISTER(BasicObjectGame) {
    t.Field("NameObject", &BasicObjectGame::NameObject);
    t.Field("keyNameObject", &BasicObjectGame::keyNameObject);
    t.Field("TypeObject", &BasicObjectGame::TypeObject);
    t.Field("activateTransform", &BasicObjectGame::activateTransform);
    t.Field("activateMaterial", &BasicObjectGame::activateMaterial);
    t.Field("canActivateMaterial", &BasicObjectGame::canActivateMaterial);
    t.Field("canAcitavateSprite", &BasicObjectGame::canAcitavateSprite);
    t.Field("activateSprite", &BasicObjectGame::activateSprite);
    t.Field("removeEnergy", &BasicObjectGame::removeEnergy);
    t.Field("isСanInteract", &BasicObjectGame::isСanInteract);
    t.Field("isNeedSaveData", &BasicObjectGame::isNeedSaveData);
    t.Check([](const BasicObjectGame& o, CheckContext& ctx) {
        if (o.removeEnergy < 0)
            ctx.Problem("removeEnergy", "must not be negative, is " + std::to_string(o.removeEnergy));
        CheckNameObject(o, ctx);
    });
}

engine::Event<BasicObjectGame&, TypeFailEnum>& BasicObjectGame::Harmed() {
    // The local struct gives the event a type of its own to be stored under, one that no code
    // outside this function can name.
    struct Channel {
        engine::Event<BasicObjectGame&, TypeFailEnum> harmed;
    };
    return EngineLocal<Channel>().harmed;
}

// The markers are hidden directly and not through ActivateObject, so the result does not depend on
// the flag's old value.
void BasicObjectGame::Init() {
    HideHighlight(activateTransform);
    SetShown(activateSprite, false);
    SetShown(canAcitavateSprite, false);
    isForceBlockChange = false;
    isActivatedObject = false;
}

void BasicObjectGame::ActivateChangeState() {
    // An object that cannot be interacted with returns before the flag is touched, so its markers
    // stay as they were.
    if (!isСanInteract) return;
    // The flag follows the mode in both directions: a call in tactical mode shows the markers, and
    // a call in any other mode hides them again.
    isActivatedObject = CurrentGameModeOrNone() == GameModeEnum::TacticalMode;
    ActivateObject();
}

// The state id is ignored at this level; the call just refreshes the markers.
void BasicObjectGame::ChangeState(int) {
    ActivateObject();
}

void BasicObjectGame::ActivateObject() {
    if (isActivatedObject) {
        ShowHighlight(activateTransform);
        if (MeshRenderer* r = activateTransform.get()) {
            // The material tells whether the state has been changed: activateMaterial if so,
            // canActivateMaterial if not. An unset material leaves the renderer with the one it
            // has.
            const auto& m = isChangeState ? activateMaterial : canActivateMaterial;
            if (m) r->SetSharedMaterial(m);
        }
    } else {
        HideHighlight(activateTransform);
        SetShown(activateSprite, false);
        SetShown(canAcitavateSprite, false);
    }
}

void BasicObjectGame::OnPointerClick(const PointerEventData*) {}

// The order of the values is the format: LoadState must read the same three flags and then the
// record. Whether a record follows is not written, so the object needs one on loading exactly if
// it had one on saving.
void BasicObjectGame::SaveState(StateWriter& w, const LevelObjectList&) const {
    w.Put(isActivatedObject);
    w.Put(isChangeState);
    w.Put(isForceBlockChange);
    if (const BaseRecordInfoObjectGame* record = RecordInfoBase()) record->SaveState(w);
}

// Restores the flags without redrawing; the markers change at the next call that shows or hides
// them.
void BasicObjectGame::LoadState(StateReader& r, const LevelObjectList&) {
    r.Get(isActivatedObject);
    r.Get(isChangeState);
    r.Get(isForceBlockChange);
    // The record belongs to the object; only the object puts it back.
    if (const BaseRecordInfoObjectGame* record = RecordInfoBase())
        const_cast<BaseRecordInfoObjectGame*>(record)->LoadState(r);
}

// The highlight is hidden with its renderer switched off at Init; showing it switches
// the renderer on again, or the highlight would never be seen. A highlight renderer
// placed on the object itself is only switched, so hiding it never hides the object.
void BasicObjectGame::ShowHighlight(const Ref<MeshRenderer>& highlight) {
    if (MeshRenderer* r = highlight.get()) {
        if (&r->gameObject() != &gameObject()) r->gameObject().SetActive(true);
        r->set_enabled(true);
    }
}

void BasicObjectGame::HideHighlight(const Ref<MeshRenderer>& highlight) {
    if (MeshRenderer* r = highlight.get()) {
        if (&r->gameObject() != &gameObject()) r->gameObject().SetActive(false);
        r->set_enabled(false);
    }
}

// Without a main camera the result is the zero vector, so callers always get a point, though not
// one tied to the object.
Vector3 BasicObjectGame::ScreenPoint() const {
    Camera* cam = Camera::main();
    return cam ? cam->WorldToScreenPoint(transform().position()) : Vector3::zero();
}

void BasicObjectGame::RequestStatePopup(int defaultState, int currentState,
                                        std::vector<StatePopupState> states) {
    StatePopupRequest r;
    r.object = this;
    r.screenPoint = ScreenPoint();
    r.defaultState = defaultState;
    r.currentState = currentState;
    r.states = std::move(states);
    // The callback keeps a Ref and asks it for the object when a state is chosen, so a choice made
    // after the Ref has gone empty does nothing. A captured raw pointer would dangle in that case.
    Ref<BasicObjectGame> self(this);
    r.changeState = [self](int id) {
        if (BasicObjectGame* o = self.get()) o->ChangeState(id);
    };
    r.keyNameObject = keyNameObject;
    r.removeEnergy = removeEnergy;
    OpenStatePopup(r);
}

// An unset reference is skipped, so objects without these sprites need no checks of their own.
void BasicObjectGame::SetShown(const Ref<GameObject>& go, bool shown) {
    if (GameObject* g = go.get()) g->SetActive(shown);
}

void BasicObjectGame::ShowStateMarkers(bool hasStates, bool inSecondState) {
    if (isActivatedObject) {
        ShowHighlight(activateTransform);
        // The two sprites exclude each other: in the second state activateSprite is shown,
        // otherwise canAcitavateSprite. If either is unset or the object has no states, both are
        // left as they are and only the highlight appears.
        if (activateSprite && canAcitavateSprite && hasStates) {
            SetShown(activateSprite, inSecondState);
            SetShown(canAcitavateSprite, !inSecondState);
        }
    } else {
        // Hiding does not depend on hasStates, so markers shown earlier go away even if the object
        // has no states by now.
        HideHighlight(activateTransform);
        SetShown(activateSprite, false);
        SetShown(canAcitavateSprite, false);
    }
}

}  // namespace game
