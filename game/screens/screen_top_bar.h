// The level's top bar: the player's energy, the level title, and the buttons
// for settings, shop, level selection and skipping the level. The title is
// written when the level starts, shown when the title animation has ended and
// cleared while the level selection covers the bar.
#pragma once

#include <string>

#include "game/profile/data_manager.h"
#include "game/profile/energy_viewer.h"
#include "game/profile/listeners.h"
#include "game/screens/gui_screen.h"

namespace game {

class ScreenTopBar : public GUIScreen, public ILanguageListener {
    ENGINE_COMPONENT(ScreenTopBar, GUIScreen)
public:
    // Writes the title and hides it (the level has just started).
    void Init();
    // Shows the title (the title animation has ended).
    void ShowTitle();
    // Hides the level-selection and skip buttons and clears the title while the
    // level selection covers the bar; shows them again otherwise.
    void HideSelectLevel(bool isHide);
    // The title = the current level's name, unless the label is missing or the title is cleared.
    void SetLocalization();
    void OnLanguageChange(TypeLanguageEnum newLanguage) override;

    bool IsHideTitle() const { return isHideTitle; }

    // ---- Layout. ----
    EnergyViewer energyViewer;
    engine::Ref<engine::Button> openSettingButton;
    engine::Ref<engine::Button> openShopButton;
    engine::Ref<engine::Button> chooseLevelButton;
    engine::Ref<engine::Button> skipLevelButton;
    engine::Ref<engine::RectTransform> panelChooseLevelButton;
    engine::Ref<engine::TextMeshProUGUI> titleText;
    std::string buttonClickAudioClip;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

protected:
    void OnPress(const std::string& widget) override;

private:
    void OpenSetting();
    void OpenShop();
    void OpenChooseLevel();
    void SkipLevel();
    bool isHideTitle = false;
    LanguageSubscription language;
};

}  // namespace game
