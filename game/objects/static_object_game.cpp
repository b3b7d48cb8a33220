/*
 * Keeps the current state of a two-state object and offers the switch to the player. Init and the
 * popup's callback both go through ChangeState, which subclasses extend to show the state.
 */
#include "game/objects/static_object_game.h"

#include "platform/snapshot.h"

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
        // Only selectable objects are held to this; the others never open the popup.
        if (o.IsCanInteract() && o.infoState.size() < 2)
            ctx.Problem("infoState",
                        "a selectable object needs 2 states, has " + std::to_string(o.infoState.size()));
    });
}

ENGINE_REGISTER(DecorateObjectGame) {}

void StaticObjectGame::Init() {
    BasicObjectGame::Init();
    // A virtual call, so a subclass also sets its animator to the default state here.
    ChangeState(static_cast<int>(defaultStateObject));
}

void StaticObjectGame::ChangeState(int idState) {
    currentStateObject = static_cast<StaticStateObjectEnum>(idState);
    // True for id 1 only, whichever state is the default.
    isChangeState = idState == 1;
    BasicObjectGame::ChangeState(idState);
}

void StaticObjectGame::ActivateObject() {
    // Without a highlight object nothing is shown, and the markers are left as they are.
    if (isActivatedObject && !activateTransform) return;
    // The second marker is chosen when the current state is the second entry of infoState; the
    // size test guards that index.
    ShowStateMarkers(!infoState.empty(), infoState.size() > 1 && currentStateObject == infoState[1].State);
}

void StaticObjectGame::OnPointerClick(const PointerEventData*) {
    if (!isActivatedObject || isForceBlockChange) return;
    RequestStatePopup(defaultStateObject, currentStateObject, infoState);
}

void StaticObjectGame::SaveState(StateWriter& w, const LevelObjectList& objects) const {
    BasicObjectGame::SaveState(w, objects);
    // LoadState reads the timer and the state in this same order.
    w.Put(currentTimer);
    w.Put(currentStateObject);
}

void StaticObjectGame::LoadState(StateReader& r, const LevelObjectList& objects) {
    BasicObjectGame::LoadState(r, objects);
    r.Get(currentTimer);
    r.Get(currentStateObject);
}

}  // namespace game
