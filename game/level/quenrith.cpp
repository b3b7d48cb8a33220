/*
 * Brings up a level in the game scene and later starts its briefing. StartGame hands the
 * controllers their configuration, has the level set, resets the game mode and then opens the
 * three screens. ShowBriefing works on two of those screens and on the current level, so it
 * belongs after StartGame. Controllers that are not assigned are skipped.
 */
#include "game/level/quenrith.h"

#include "game/level/controller_game_mode.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_bottom_bar.h"
#include "game/screens/screen_game.h"
#include "game/screens/screen_top_bar.h"
#include "game/tips/situational_tips_controller.h"
#include "platform/content.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(Quenrith) {
    t.Field("energyConfig", &Quenrith::energyConfig);
    t.Field("timeConfig", &Quenrith::timeConfig);
    t.Field("levelConfig", &Quenrith::levelConfig);
    t.Field("energyController", &Quenrith::energyController);
    t.Field("timeController", &Quenrith::timeController);
    t.Field("levelController", &Quenrith::levelController);
    t.Field("gameModeController", &Quenrith::gameModeController);
    t.Field("situationalTipsController", &Quenrith::situationalTipsController);
}

void Quenrith::StartGame() {
    if (energyController) energyController->Init(energyConfig);
    if (timeController) timeController->Init(timeConfig, true);
    if (levelController) {
        levelController->Init(levelConfig);
        levelController->SetLevel();
    }
    if (gameModeController) {
        // With the mode at None, IsPlayingForward stays false until something switches the level
        // to VideoMode.
        gameModeController->SetGameMode(GameModeEnum::None);
        gameModeController->InitMusic();
    }
    GUIController* gui = GUIController::Instance();
    gui->ShowScreen<ScreenGame>(false);
    gui->ShowScreen<ScreenTopBar>(false);
    if (auto* s = gui->FoundScreen<ScreenTopBar>()) s->Init();
    gui->ShowScreen<ScreenBottomBar>(false);
}

void Quenrith::ShowBriefing() {
    GUIController* gui = GUIController::Instance();
    if (auto* s = gui->FoundScreen<ScreenGame>()) s->HidePanel();
    if (auto* s = gui->FoundScreen<ScreenTopBar>()) s->ShowTitle();
    // Without a current level the panel is still hidden and the title shown, but no briefing
    // follows. The call is virtual, so a LevelTutor runs its script from here.
    if (levelController && levelController->CurrentLevel())
        levelController->CurrentLevel()->DisplayBriefing();
}

}  // namespace game
