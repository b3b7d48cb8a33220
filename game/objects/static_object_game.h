// Objects with two states, Close and Open (traffic lights and the switchable
// obstacles). The state is set by Init, by the state popup and, for traffic
// lights, by their own period.
#pragma once

#include <string>
#include <vector>

#include "game/objects/basic_object_game.h"

namespace game {

// One state offered by the state popup, in button order.
struct InfoStateStaticObject {
    ENGINE_RECORD(InfoStateStaticObject);
    StaticStateObjectEnum State = StaticStateObjectEnum::Close;
    std::string keyName;
};

class StaticObjectGame : public BasicObjectGame {
    ENGINE_COMPONENT(StaticObjectGame, BasicObjectGame)
public:
    void Init() override;
    void ChangeState(int idState) override;
    void OnPointerClick(const engine::PointerEventData* data) override;
    void SaveState(engine::StateWriter& w, const LevelObjectList& objects) const override;
    void LoadState(engine::StateReader& r, const LevelObjectList& objects) override;

    float CurrentTimer() const { return currentTimer; }
    StaticStateObjectEnum CurrentStateObject() const { return currentStateObject; }
    StaticStateObjectEnum DefaultStateObject() const { return defaultStateObject; }
    const std::vector<InfoStateStaticObject>& InfoState() const { return infoState; }

    // ---- Editor-set. ----
    std::vector<InfoStateStaticObject> infoState;
    StaticStateObjectEnum defaultStateObject = StaticStateObjectEnum::Close;
    // Period of automatic switching (traffic lights), seconds.
    float timerChangeState = 5;

protected:
    void ActivateObject() override;

    float currentTimer = 0;
    StaticStateObjectEnum currentStateObject = StaticStateObjectEnum::Close;
};

// A scene object with no behaviour of its own.
class DecorateObjectGame : public BasicObjectGame {
    ENGINE_COMPONENT(DecorateObjectGame, BasicObjectGame)
};

}  // namespace game
