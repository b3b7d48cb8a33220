// The question the back key (Escape) asks in the main menu: quit the game, or
// stay. Quitting keeps everything: the profile is written on the way out.
#pragma once

#include <string>

#include "game/screens/gui_screen.h"

namespace game {

class ScreenQuitQuestion : public GUIScreen {
    ENGINE_COMPONENT(ScreenQuitQuestion, GUIScreen)
public:
    // The back key answers "stay".
    bool OnBack() override;

    // ---- Layout. ----
    engine::Ref<engine::Button> quitButton;
    engine::Ref<engine::Button> stayButton;
    std::string buttonClickAudioClip;

protected:
    void OnPress(const std::string& widget) override;

private:
    void Stay();
};

}  // namespace game
