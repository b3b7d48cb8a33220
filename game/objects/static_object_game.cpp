#include "game/objects/static_object_game.h"

#include "game/objects/state_popup_seam.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_RECORD(InfoStateStaticObject) {
    t.Field("State", &InfoStateStaticObject::State);
    t.Field("keyName", &InfoStateStaticObject::keyName);
}

ENGINE_REGISTER(StaticObjectGame) {
    t.Field("infoState", &StaticObjectGame::infoState);
    t.Field("defaultStateObject", &StaticObjectGame::defaultStateObject);
    t.Field("timerChangeState", &StaticObjectGame::timerChangeState);
    t.Check([](const StaticObjectGame& o, CheckContext& ctx) {
        if (o.IsCanInteract() && o.infoState.size() < 2)
            ctx.Problem("infoState",
                        "a selectable object needs 2 states, has " + std::to_string(o.infoState.size()));
    });
}

ENGINE_REGISTER(DecorateObjectGame) {}

void StaticObjectGame::Init() {
    BasicObjectGame::Init();
    ChangeState(static_cast<int>(defaultStateObject));
}

void StaticObjectGame::ChangeState(int idState) {
    currentStateObject = static_cast<StaticStateObjectEnum>(idState);
    isChangeState = idState == 1;
    BasicObjectGame::ChangeState(idState);
}

void StaticObjectGame::ActivateObject() {
    // Without a highlight object nothing is shown, and the markers are left as they are.
    if (isActivatedObject && !activateTransform) return;
    ShowStateMarkers(!infoState.empty(), infoState.size() > 1 && currentStateObject == infoState[1].State);
}

void StaticObjectGame::OnPointerClick(const PointerEventData*) {
    if (!isActivatedObject || isForceBlockChange) return;
    StatePopupRequest r;
    r.object = this;
    r.screenPoint = ScreenPoint();
    r.defaultState = static_cast<int>(defaultStateObject);
    r.currentState = static_cast<int>(currentStateObject);
    for (const auto& s : infoState)
        r.states.push_back({static_cast<int>(s.State), s.keyName});
    Ref<StaticObjectGame> self(this);
    r.changeState = [self](int id) {
        if (StaticObjectGame* o = self.get()) o->ChangeState(id);
    };
    r.keyNameObject = keyNameObject;
    r.removeEnergy = removeEnergy;
    OpenStatePopup(r);
}

}  // namespace game
