#include "game/screens/screen_requests.h"

#include "game/screens/gui_controller.h"
#include "game/screens/screen_game.h"
#include "game/screens/screen_result_popups.h"

namespace game::screens {

void ShowWinPopup() {
    GUIController::Instance()->ShowScreen<ScreenPopupWin>(false);
}
void ShowMainMenu() {
    GUIController::Instance()->ShowScreenNamed("ScreenMenu");
}
void ShowComics() {
    GUIController::Instance()->ShowScreenNamed("ScreenComics");
}
void StartTitleAnimation() {
    if (auto* game = GUIController::Instance()->FoundScreen<ScreenGame>()) game->StartAnimation();
}

}  // namespace game::screens
