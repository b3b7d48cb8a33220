#include "game/screens/screen_requests.h"

#include "game/screens/gui_controller.h"
#include "game/screens/screen_comics.h"
#include "game/screens/screen_menu.h"
#include "platform/log.h"

namespace game::screens {

void ShowWinPopup() {
    engine::Debug::Log("screen: ScreenPopupWin");
}
void ShowMainMenu() {
    if (GUIController* gui = GUIController::TryInstance()) gui->ShowScreen<ScreenMenu>();
}
void ShowComics() {
    if (GUIController* gui = GUIController::TryInstance()) gui->ShowScreen<ScreenComics>();
}
void StartTitleAnimation() {
    engine::Debug::Log("screen: ScreenGame title animation");
}

}  // namespace game::screens
