/*
 * Asks whether to leave the game: quitButton ends the application through Device::Quit, while
 * stayButton and the back key both go through Stay, which hides the popup.
 */
#include "game/screens/screen_quit_question.h"

#include "game/screens/gui_controller.h"
#include "platform/device.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(ScreenQuitQuestion) {
    t.Field("quitButton", &ScreenQuitQuestion::quitButton);
    t.Field("stayButton", &ScreenQuitQuestion::stayButton);
    t.Field("buttonClickAudioClip", &ScreenQuitQuestion::buttonClickAudioClip);
}

bool ScreenQuitQuestion::OnBack() {
    Stay();
    // Always true, so the back key is taken here.
    return true;
}

void ScreenQuitQuestion::OnPress(const std::string& widget) {
    if (widget == "stayButton") return Stay();
    if (widget == "quitButton") {
        PlayClip(buttonClickAudioClip);
        Device::Quit();
    }
}

void ScreenQuitQuestion::Stay() {
    PlayClip(buttonClickAudioClip);
    GUIController::Instance()->HideScreen<ScreenQuitQuestion>();
}

}  // namespace game
