// The level's game-mode state machine. Each mode change maps onto the session
// state of GameManager (VideoMode -> Game, TacticalMode -> Pause, WinMode ->
// Menu; FailMode keeps Pause), and every session-state change halts or resumes
// the level's objects and its looping video-mode sound. The first end event of
// a forward run ends the level.
#pragma once

#include "game/core/enums.h"
#include "game/objects/basic_object_game.h"
#include "platform/scene.h"

namespace game {

class ControllerGameMode : public engine::Component {
    ENGINE_COMPONENT(ControllerGameMode, engine::Component)
public:
    GameModeEnum CurrentGameMode() const { return currentGameMode; }
    // Throws std::out_of_range (naming "setGameMode") for a value outside the enumeration.
    void SetGameMode(GameModeEnum setGameMode);
    void Init(GameModeEnum gameMode) { SetGameMode(gameMode); }
    void InitMusic();
    void FinishGame(bool isSuccessful, TypeFailEnum typeFail, BasicObjectGame* objectGame);

    int IndexVideoSound() const { return indexVideoSound; }

    void Awake() override;
    void OnDestroy() override;

private:
    void ChangeStateGame(StateGameEnum stateGame);

    GameModeEnum currentGameMode = GameModeEnum::None;
    int indexVideoSound = -1;
    float valueVideoMusic = 0.2f;
    int stateSubscription = 0;
    int harmSubscription = 0;
};

}  // namespace game
