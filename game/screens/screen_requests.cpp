#include "game/screens/screen_requests.h"

#include "game/screens/gui_controller.h"
#include "game/screens/screen_comics.h"
#include "game/screens/screen_game.h"
#include "game/screens/screen_menu.h"
#include "game/screens/screen_result_popups.h"

namespace game::screens {

void ShowWinPopup() {
    GUIController::Instance()->ShowScreen<ScreenPopupWin>(false);
}
void ShowMainMenu() {
    if (GUIController* gui = GUIController::TryInstance()) gui->ShowScreen<ScreenMenu>();
}
void ShowComics() {
    if (GUIController* gui = GUIController::TryInstance()) gui->ShowScreen<ScreenComics>();
}
void StartTitleAnimation() {
    if (auto* game = GUIController::Instance()->FoundScreen<ScreenGame>()) game->StartAnimation();
}

}  // namespace game::screens
