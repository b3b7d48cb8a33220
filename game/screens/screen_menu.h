// The main menu of the menu scene: play the most recently opened level, the
// level selection, the settings, the shop and the player's energy; in a
// development build also a button that sends every analytics event once with
// test values. The card above the play button shows the level it will start.
#pragma once

#include <string>

#include "game/profile/data_manager.h"
#include "game/profile/energy_viewer.h"
#include "game/profile/listeners.h"
#include "game/screens/gui_screen.h"
#include "game/screens/level_picture_view.h"

namespace game {

class ScreenMenu : public GUIScreen, public ILanguageListener {
    ENGINE_COMPONENT(ScreenMenu, GUIScreen)
public:
    void OnLanguageChange(TypeLanguageEnum newLanguage) override;

    // ---- Layout. ----
    engine::Ref<engine::Button> startGameButton;
    engine::Ref<engine::Button> chooseLevelButton;
    engine::Ref<engine::Button> openSettingButton;
    engine::Ref<engine::Button> openShopButton;
    EnergyViewer energyViewer;
    // The panel of the energy display (optional): hidden while the top bar, which
    // brings its own, is shown over the menu.
    engine::Ref<engine::GameObject> energyPanel;
    std::string buttonClickAudioClip;
    // The development build's test button.
    engine::Ref<engine::Button> b0;
    // The level the play button starts: its picture and name (optional).
    engine::Ref<LevelPictureView> levelPicture;
    engine::Ref<engine::TextMeshProUGUI> levelNameText;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

protected:
    void OnLoaded() override;
    void OnShow() override;
    void OnPress(const std::string& widget) override;

private:
    void StartGame();
    void ChooseLevel();
    void OpenSetting();
    void OpenShop();
    void SendTestEvents();
    // The card of the level the play button starts.
    void ShowNextLevel();
    LanguageSubscription language;
};

}  // namespace game
