/*
 * Moves a loaded level straight into play by hiding the fake loading scenes and the game panel,
 * then letting the level controller start it.
 */
#include "game/play/level_start.h"

#include "game/core/loading_scene.h"
#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/level_screens_seam.h"
#include "game/level/quenrith.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_game.h"
#include "game/screens/screen_top_bar.h"

namespace game {

using namespace engine;

bool StartLevelAtOnce() {
    Quenrith* root = Quenrith::TryInstance();
    ControllerLevels* levels = root ? root->ControllerLevels() : nullptr;
    ControllerGameMode* mode = root ? root->ControllerGameMode() : nullptr;
    // Every check comes before the first change, so a false return leaves the scene untouched and
    // the call can be repeated.
    if (!levels || !levels->CurrentLevel() || !mode) return false;
    for (LoadingScene* intro : FindObjectsOfType<LoadingScene>())
        if (intro->isFakeLoading) intro->gameObject().SetActive(false);
    GUIController* gui = GUIController::Instance();
    if (auto* game = gui->FoundScreen<ScreenGame>()) game->HidePanel();
    if (auto* bar = gui->FoundScreen<ScreenTopBar>()) bar->ShowTitle();
    EnableBottomBarButtons();
    // A level that already has a mode is not started again.
    if (mode->CurrentGameMode() == GameModeEnum::None) levels->StartLevel();
    return true;
}

}  // namespace game
