/*
 * Links the game mode, the session state and the running level. SetGameMode asks GameManager for a
 * session state, and the state-change event comes back through ChangeStateGame, which pauses or
 * resumes the looping sound and the level's objects. Harm events arrive through FinishGame, which
 * leaves the Game state and hands the result to Level::LevelEnd; that in turn sets WinMode or
 * FailMode here.
 */
#include "game/level/controller_game_mode.h"

#include <stdexcept>

#include "game/core/audio.h"
#include "game/core/game_manager.h"
#include "game/level/controller_levels.h"
#include "game/level/quenrith.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_bottom_bar.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(ControllerGameMode) {
    t.Field("valueVideoMusic", &ControllerGameMode::valueVideoMusic);
}

namespace {
Level* CurrentLevel() {
    if (!Quenrith::IsAwake()) return nullptr;
    ControllerLevels* levels = Quenrith::Instance()->ControllerLevels();
    return levels ? levels->CurrentLevel() : nullptr;
}
}  // namespace

void ControllerGameMode::Awake() {
    stateSubscription =
        GameManager::Instance()->ChangeCurrentStateGame.Add([this](StateGameEnum s) { ChangeStateGame(s); });
    // A pedestrian's or a car's death fails the level.
    harmSubscription = BasicObjectGame::Harmed().Add(
        [this](BasicObjectGame& harmed, TypeFailEnum typeFail) { FinishGame(false, typeFail, &harmed); });
}

// Both handlers capture this, so they must be removed before the component goes. GameManager may
// already be gone by then, hence the check.
void ControllerGameMode::OnDestroy() {
    if (GameManager::IsAwake()) GameManager::Instance()->ChangeCurrentStateGame.Remove(stateSubscription);
    BasicObjectGame::Harmed().Remove(harmSubscription);
}

void ControllerGameMode::SetGameMode(GameModeEnum setGameMode) {
    // Stored before any session state is set, because ChangeStateGame reads it: with the old mode
    // still in place, entering Game for VideoMode would pause the sound instead of resuming it.
    currentGameMode = setGameMode;
    switch (setGameMode) {
        case GameModeEnum::None:
            if (Level* level = CurrentLevel()) level->ActivateObject();
            break;
        case GameModeEnum::VideoMode:
            GameManager::Instance()->SetStateGame(StateGameEnum::Game);
            break;
        case GameModeEnum::TacticalMode:
            GameManager::Instance()->SetStateGame(StateGameEnum::Pause);
            break;
        // No session state is set here, since FinishGame has already moved the session to Pause
        // before the level asks for this mode.
        case GameModeEnum::FailMode:
            if (GUIController* gui = GUIController::TryInstance())
                if (auto* bar = gui->FoundScreen<ScreenBottomBar>()) bar->ActivateResetButton(true);
            audio::Pause(indexVideoSound);
            break;
        case GameModeEnum::WinMode:
            GameManager::Instance()->SetStateGame(StateGameEnum::Menu);
            break;
        default:
            throw std::out_of_range("setGameMode");
    }
    Debug::LogFormat("<color=white>{}</color>", ToString(setGameMode));
}

void ControllerGameMode::ChangeStateGame(StateGameEnum stateGame) {
    if (stateGame == StateGameEnum::Game && currentGameMode == GameModeEnum::VideoMode)
        audio::Resume(indexVideoSound);
    else
        audio::Pause(indexVideoSound);
    if (Level* level = CurrentLevel()) {
        level->ActivateObject();
        if (stateGame == StateGameEnum::Game)
            level->ResumeLevel();
        else
            level->PauseLevel();
    }
}

// Starts the level's clip and pauses it at once, so it stays silent until ChangeStateGame sees
// Game in VideoMode. Without a clip the index stays at -1.
void ControllerGameMode::InitMusic() {
    indexVideoSound = -1;
    const LevelInfo* info = Quenrith::IsAwake() && Quenrith::Instance()->ControllerLevels()
                                ? Quenrith::Instance()->ControllerLevels()->CurrentLevelInfo()
                                : nullptr;
    if (info && !info->videoModeAudioClip.empty()) {
        audio::PlayOptions o;
        o.volume = valueVideoMusic;
        o.loop = true;
        indexVideoSound = audio::PlaySound(info->videoModeAudioClip, o);
    }
    audio::Pause(indexVideoSound);
}

void ControllerGameMode::FinishGame(bool isSuccessful, TypeFailEnum typeFail, BasicObjectGame* objectGame) {
    // Only the first end counts: the state leaves Game before LevelEnd runs, so a second harm
    // event in the same crash returns here.
    if (GameManager::Instance()->CurrentStateGame() != StateGameEnum::Game) return;
    GameManager::Instance()->SetStateGame(StateGameEnum::Pause);
    if (Level* level = CurrentLevel()) level->LevelEnd(isSuccessful, typeFail, objectGame);
}

}  // namespace game
