// The base of every interactive object of a level: identity, highlight and
// markers for tactical mode, two selectable states with their energy cost, and
// the hooks through which the level, the game modes and the recorder drive it.
#pragma once

#include "game/core/enums.h"
#include "platform/scene.h"

namespace game {

class BasicObjectGame : public engine::Component {
    ENGINE_COMPONENT(BasicObjectGame, engine::Component)
public:
    virtual void Init() {}
    virtual void ActivateChangeState() {}
    virtual void ChangeState(int idState) { (void)idState; }
    virtual void PauseObject() {}
    virtual void ResumeObject() {}
    virtual void Record() {}
    virtual void Revers(float interpolation) { (void)interpolation; }
    virtual void Restore() {}

    bool IsNeedSaveData() const { return isNeedSaveData; }

protected:
    bool isNeedSaveData = false;
};

}  // namespace game
