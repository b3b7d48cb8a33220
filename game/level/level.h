// The root component of a level template: its objects, camera anchor and
// death panel; turns the end of the level into the result screens.
#pragma once

#include <vector>

#include "game/core/enums.h"
#include "game/objects/basic_object_game.h"
#include "platform/scene.h"

namespace game {

class Level : public engine::Component {
    ENGINE_COMPONENT(Level, engine::Component)
public:
    virtual void InitLevel();
    virtual void DisplayBriefing() {}
    virtual void ActivateObject();
    virtual void LevelEnd(bool isSuccessful, TypeFailEnum typeFail, BasicObjectGame* objectGame);
    virtual void ResumeLevel();
    void PauseLevel();
    void ResetLevel() {}

    std::vector<engine::Ref<BasicObjectGame>> basicObjectGames;
};

}  // namespace game
