/*
 * Holds the game in state Menu while shown and offers the ways out of the pause. OnShow saves the
 * state it finds and OnHide puts it back, so Resume only has to hide the screen. Restart and
 * MainMenu go to the game manager instead.
 */
#include "game/screens/screen_pause_menu.h"

#include "game/core/game_manager.h"
#include "game/level/play_state.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_result_popups.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(ScreenPauseMenu) {
    t.Field("resumeButton", &ScreenPauseMenu::resumeButton);
    t.Field("restartButton", &ScreenPauseMenu::restartButton);
    t.Field("chooseLevelButton", &ScreenPauseMenu::chooseLevelButton);
    t.Field("mainMenuButton", &ScreenPauseMenu::mainMenuButton);
    t.Field("openSettingButton", &ScreenPauseMenu::openSettingButton);
    t.Field("buttonClickAudioClip", &ScreenPauseMenu::buttonClickAudioClip);
}

void ScreenPauseMenu::OnShow() {
    // Must come before SetStateGame: read after it, the saved state would be Menu and hiding would
    // leave the game paused.
    lastStartGameEnum = CurrentStateGameOrMainMenu();
    GameManager::Instance()->SetStateGame(StateGameEnum::Menu);
}

void ScreenPauseMenu::OnHide() {
    // At shutdown the game manager may be gone before this screen hides.
    if (GameManager::IsAwake()) GameManager::Instance()->SetStateGame(lastStartGameEnum);
}

bool ScreenPauseMenu::OnBack() {
    Resume();
    return true;
}

void ScreenPauseMenu::OnPress(const std::string& widget) {
    if (widget == "resumeButton") return Resume();
    if (widget == "restartButton") return Restart();
    if (widget == "mainMenuButton") return MainMenu();
    // The three methods above play the click themselves, so it is played here only for the buttons
    // below; moving it up would sound it twice.
    PlayClip(buttonClickAudioClip);
    if (widget == "chooseLevelButton") return OpenLevelSelection();
    if (widget == "openSettingButton")
        return GUIController::Instance()->ShowScreenNamed("ScreenPopupSetting");
}

void ScreenPauseMenu::Resume() {
    PlayClip(buttonClickAudioClip);
    GUIController::Instance()->HideScreen<ScreenPauseMenu>();
}

void ScreenPauseMenu::Restart() {
    PlayClip(buttonClickAudioClip);
    // The same level again from its start, through the loading screen as every level start goes.
    GameManager::Instance()->StartGame(StateGameEnum::Menu, true);
}

void ScreenPauseMenu::MainMenu() {
    PlayClip(buttonClickAudioClip);
    GameManager::Instance()->LoadMenu();
}

}  // namespace game
