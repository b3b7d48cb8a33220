// The settings popup: graphics quality (low, normal, high), sound effects and
// music on or off, English or Russian, the removal of advertising, more games,
// rate us and the privacy policy. Every choice goes to the profile, which keeps
// and applies it; the popup only shows the choices in force by colouring its
// buttons (onColor for the one in force, offColor for the others). While it is
// shown the game state is Menu; closing it puts back the state it found.
//
// The language choice has two layouts: beside the offer to remove advertising
// while advertising is on, and on its own once it is off. Buying the removal
// while the popup is open swaps them at once. Addresses are opened in the
// system browser (http and https only).
#pragma once

#include <string>

#include "game/core/enums.h"
#include "game/profile/data_manager.h"
#include "game/profile/listeners.h"
#include "game/screens/gui_screen.h"

namespace game {

class ScreenPopupSetting : public GUIScreen, public ILanguageListener {
    ENGINE_COMPONENT(ScreenPopupSetting, GUIScreen)
public:
    void OnLanguageChange(TypeLanguageEnum newLanguage) override;

    // ---- Layout. ----
    engine::Ref<engine::Button> settingCloseButton;
    engine::Ref<engine::Button> lowGraphicsButton, normalGraphicsButton, highGraphicsButton;
    engine::Ref<engine::Button> settingSoundButton, settingMusicButton;
    engine::Ref<engine::Button> russianButton, englishButton;
    engine::Ref<engine::Button> russianSecondButton, englishSecondButton;
    engine::Ref<engine::Button> buyNoAdsButton;
    engine::Ref<engine::Button> moreGameButton, rateUsButton, privatePolicyButton;
    engine::Ref<engine::GameObject> noAdsPanel;
    engine::Ref<engine::GameObject> panelLanguage, panelSecondLanguage;
    engine::Color onColor{0.18f, 0.62f, 0.36f, 1};
    engine::Color offColor{0.29f, 0.32f, 0.38f, 1};
    engine::Ref<engine::TextMeshProUGUI> textButtonPrivacy;
    std::string moreGameGPlayUrl;
    std::string privacyUrl;
    std::string keyPrivacy = "settings_privacy";
    std::string buttonClickAudioClip;

    void Start() override;
    void OnDestroy() override;
    bool OnBack() override;

protected:
    void OnPress(const std::string& widget) override;
    void OnShow() override;
    void OnHide() override;

private:
    void LayOutPanels();
    void RecolourQuality();
    void RecolourLanguage();
    void RecolourVolumes();
    void SetPrivacyCaption();
    void Close();

    StateGameEnum lastStartGameEnum = StateGameEnum::MainMenu;
    std::string noAdsProductId;  // the catalogue's first removal of advertising
    LanguageSubscription language;
};

}  // namespace game
