// The pause menu of a level, opened by the back key (Escape) when no popup takes
// it: resume, restart the level, the level selection, the main menu and the
// settings. It covers the game, so the level stands still while it is shown,
// and the level selection and the settings open over it and come back to it.
#pragma once

#include <string>

#include "game/screens/gui_screen.h"

namespace game {

class ScreenPauseMenu : public GUIScreen {
    ENGINE_COMPONENT(ScreenPauseMenu, GUIScreen)
public:
    // The back key resumes, as the resume button does.
    bool OnBack() override;

    // ---- Layout. ----
    engine::Ref<engine::Button> resumeButton;
    engine::Ref<engine::Button> restartButton;
    engine::Ref<engine::Button> chooseLevelButton;
    engine::Ref<engine::Button> mainMenuButton;
    engine::Ref<engine::Button> openSettingButton;
    std::string buttonClickAudioClip;

protected:
    void OnShow() override;
    void OnHide() override;
    void OnPress(const std::string& widget) override;

private:
    void Resume();
    void Restart();
    void MainMenu();
    StateGameEnum lastStartGameEnum = StateGameEnum::Game;
};

}  // namespace game
