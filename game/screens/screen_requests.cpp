#include "game/screens/screen_requests.h"

#include "platform/log.h"

namespace game::screens {

void ShowWinPopup() {
    engine::Debug::Log("screen: ScreenPopupWin");
}
void ShowMainMenu() {
    engine::Debug::Log("screen: ScreenMenu");
}
void ShowComics() {
    engine::Debug::Log("screen: ScreenComics");
}
void StartTitleAnimation() {
    engine::Debug::Log("screen: ScreenGame title animation");
}

}  // namespace game::screens
