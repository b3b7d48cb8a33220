/*
 * Shows the player's settings and writes each choice to the profile. The popup keeps no copy of a
 * choice: a press sets the value in DataManager, and a Recolour method then reads it back to
 * colour the buttons, so the write has to come first. OnShow does the same reading for all groups,
 * lays out the panels by whether advertising is on, and swaps the game state, which OnHide
 * restores. The only other thing carried between calls is the product id for the removal of
 * advertising.
 */
#include "game/screens/screen_popup_setting.h"

#include "game/core/game_manager.h"
#include "game/level/play_state.h"
#include "game/localisation/text_source.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_rate_us.h"
#include "game/store/shop_manager.h"
#include "platform/device.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(ScreenPopupSetting) {
    t.Field("settingCloseButton", &ScreenPopupSetting::settingCloseButton);
    t.Field("lowGraphicsButton", &ScreenPopupSetting::lowGraphicsButton);
    t.Field("normalGraphicsButton", &ScreenPopupSetting::normalGraphicsButton);
    t.Field("highGraphicsButton", &ScreenPopupSetting::highGraphicsButton);
    t.Field("settingSoundButton", &ScreenPopupSetting::settingSoundButton);
    t.Field("settingMusicButton", &ScreenPopupSetting::settingMusicButton);
    t.Field("russianButton", &ScreenPopupSetting::russianButton);
    t.Field("englishButton", &ScreenPopupSetting::englishButton);
    t.Field("russianSecondButton", &ScreenPopupSetting::russianSecondButton);
    t.Field("englishSecondButton", &ScreenPopupSetting::englishSecondButton);
    t.Field("buyNoAdsButton", &ScreenPopupSetting::buyNoAdsButton);
    t.Field("moreGameButton", &ScreenPopupSetting::moreGameButton);
    t.Field("rateUsButton", &ScreenPopupSetting::rateUsButton);
    t.Field("privatePolicyButton", &ScreenPopupSetting::privatePolicyButton);
    t.Field("noAdsPanel", &ScreenPopupSetting::noAdsPanel);
    t.Field("panelLanguage", &ScreenPopupSetting::panelLanguage);
    t.Field("panelSecondLanguage", &ScreenPopupSetting::panelSecondLanguage);
    t.Field("onColor", &ScreenPopupSetting::onColor);
    t.Field("offColor", &ScreenPopupSetting::offColor);
    t.Field("textButtonPrivacy", &ScreenPopupSetting::textButtonPrivacy);
    t.Field("moreGameGPlayUrl", &ScreenPopupSetting::moreGameGPlayUrl);
    t.Field("privacyUrl", &ScreenPopupSetting::privacyUrl);
    t.Field("keyPrivacy", &ScreenPopupSetting::keyPrivacy);
    t.Field("buttonClickAudioClip", &ScreenPopupSetting::buttonClickAudioClip);
    // An empty address passes the check; only one that is filled in has to be openable.
    t.Check([](const ScreenPopupSetting& s, CheckContext& ctx) {
        // Only what the browser may be handed is accepted here.
        if (!s.moreGameGPlayUrl.empty() && !Device::IsOpenableUrl(s.moreGameGPlayUrl))
            ctx.Problem("moreGameGPlayUrl", "\"" + s.moreGameGPlayUrl + "\" is not an http or https address");
        if (!s.privacyUrl.empty() && !Device::IsOpenableUrl(s.privacyUrl))
            ctx.Problem("privacyUrl", "\"" + s.privacyUrl + "\" is not an http or https address");
    });
}

namespace {

// Tints the Image on the button's own object; a missing button or Image is skipped, so layouts may
// leave buttons out.
void Colour(const Ref<Button>& button, Color c) {
    if (Button* b = button.get())
        if (Image* img = b->GetComponent<Image>()) img->color = c;
}

}  // namespace

void ScreenPopupSetting::Start() {
    language.Listen(this);
    // Written once here; later changes of language come through OnLanguageChange.
    SetPrivacyCaption();
    RecolourVolumes();
    RecolourLanguage();
}

void ScreenPopupSetting::OnDestroy() {
    language.Stop();
    GUIScreen::OnDestroy();
}

void ScreenPopupSetting::SetPrivacyCaption() {
    if (TextMeshProUGUI* t = textButtonPrivacy.get())
        t->text = DLocalizationManager::Instance()->GetLocalText(keyPrivacy);
}

void ScreenPopupSetting::OnLanguageChange(TypeLanguageEnum) {
    SetPrivacyCaption();
}

void ScreenPopupSetting::OnShow() {
    // The removal of advertising the catalogue sells first; without one the button
    // keeps what it had.
    if (ShopManager* shop = ShopManager::TryInstance())
        for (const PurchaseInfo& p : shop->PurchaseConfig().purchases)
            if (p.type == GameProductType::NoAds) {
                // Kept as a member because the purchase starts later, from OnPress.
                noAdsProductId = p.productId;
                break;
            }
    LayOutPanels();
    // Saved before Menu is set, or OnHide would restore Menu every time. Opened over the pause
    // menu it finds Menu and puts back Menu, so the level stays paused; opened from state Game it
    // returns to Game.
    lastStartGameEnum = CurrentStateGameOrMainMenu();
    GameManager::Instance()->SetStateGame(StateGameEnum::Menu);
    RecolourQuality();
    RecolourVolumes();
    RecolourLanguage();
}

void ScreenPopupSetting::OnHide() {
    // The manager may already be gone when the popup hides at shutdown.
    if (GameManager::IsAwake()) GameManager::Instance()->SetStateGame(lastStartGameEnum);
}

void ScreenPopupSetting::LayOutPanels() {
    // One flag drives all three panels, so the two language layouts are never switched on
    // together: with ads on, the offer and panelLanguage show; with ads off, only
    // panelSecondLanguage.
    const bool ads = !DataManager::Instance()->IsAdsDisabled();
    if (GameObject* p = noAdsPanel.get()) p->SetActive(ads);
    if (GameObject* p = panelLanguage.get()) p->SetActive(ads);
    if (GameObject* p = panelSecondLanguage.get()) p->SetActive(!ads);
}

void ScreenPopupSetting::RecolourQuality() {
    // Each button is compared on its own, so choosing High after Low also turns the Low button
    // back to offColor.
    const QualityLevel q = DataManager::Instance()->GetCurrentData().QualityLevel;
    Colour(lowGraphicsButton, q == QualityLevel::Low ? onColor : offColor);
    Colour(normalGraphicsButton, q == QualityLevel::Normal ? onColor : offColor);
    Colour(highGraphicsButton, q == QualityLevel::High ? onColor : offColor);
}

void ScreenPopupSetting::RecolourLanguage() {
    // Every language other than Russian lights the English buttons. Both layouts' pairs are
    // coloured, including the hidden one, so LayOutPanels can swap them without recolouring.
    const bool russian = DataManager::Instance()->GetCurrentData().TypeLanguage == TypeLanguageEnum::Russian;
    for (const Ref<Button>* b : {&russianButton, &russianSecondButton})
        Colour(*b, russian ? onColor : offColor);
    for (const Ref<Button>* b : {&englishButton, &englishSecondButton})
        Colour(*b, russian ? offColor : onColor);
}

void ScreenPopupSetting::RecolourVolumes() {
    DataManager* data = DataManager::Instance();
    // Any value above 0 counts as on: 0.3 gets onColor just as 1 does.
    Colour(settingSoundButton, data->SoundValue() > 0 ? onColor : offColor);
    Colour(settingMusicButton, data->MusicValue() > 0 ? onColor : offColor);
}

void ScreenPopupSetting::OnPress(const std::string& widget) {
    DataManager* data = DataManager::Instance();
    if (widget == "settingCloseButton") return Close();
    // Ties each button name to its level. A further quality needs a row here, a registered field
    // and a line in RecolourQuality.
    const struct {
        const char* name;
        QualityLevel level;
    } qualities[] = {{"lowGraphicsButton", QualityLevel::Low},
                     {"normalGraphicsButton", QualityLevel::Normal},
                     {"highGraphicsButton", QualityLevel::High}};
    for (const auto& q : qualities)
        if (widget == q.name) {
            PlayClip(buttonClickAudioClip);
            data->SetQuality(q.level);
            return RecolourQuality();
        }
    if (widget == "settingSoundButton") {
        // The click is requested before the value changes, so it starts under the old setting.
        PlayClip(buttonClickAudioClip);
        // A switch, not a slider: 0.4 becomes 0 and the next press gives 1, as the earlier volume
        // is not remembered.
        data->SetSoundValue(data->SoundValue() > 0 ? 0.0f : 1.0f, true);
        return RecolourVolumes();
    }
    if (widget == "settingMusicButton") {
        PlayClip(buttonClickAudioClip);
        data->SetMusicValue(data->MusicValue() > 0 ? 0.0f : 1.0f, true);
        return RecolourVolumes();
    }
    // The language buttons make no click sound.
    if (widget == "russianButton" || widget == "russianSecondButton") {
        // The profile has to hold the new language before RecolourLanguage reads it.
        data->SetLanguage(TypeLanguageEnum::Russian, true);
        return RecolourLanguage();
    }
    if (widget == "englishButton" || widget == "englishSecondButton") {
        data->SetLanguage(TypeLanguageEnum::English, true);
        return RecolourLanguage();
    }
    if (widget == "buyNoAdsButton") {
        // Once bought, the panels are laid out again at once; a failed or cancelled
        // purchase leaves them as they are.
        ShopManager* shop = ShopManager::TryInstance();
        // Without a shop or a known product the press does nothing, not even click.
        if (!shop || noAdsProductId.empty()) return;
        PlayClip(buttonClickAudioClip);
        // The answer to a purchase can come after the popup is destroyed, so the callback holds a
        // Ref and checks it before touching the panels.
        Ref<ScreenPopupSetting> self(this);
        shop->BuyProductID(noAdsProductId, [self](bool success, const PurchaseInfo*) {
            if (ScreenPopupSetting* s = self.get(); s && success) s->LayOutPanels();
        });
        return;
    }
    if (widget == "moreGameButton") {
        PlayClip(buttonClickAudioClip);
        Device::OpenURL(moreGameGPlayUrl);
        return;
    }
    if (widget == "privatePolicyButton") {
        PlayClip(buttonClickAudioClip);
        Device::OpenURL(privacyUrl);
        return;
    }
    if (widget == "rateUsButton") {
        PlayClip(buttonClickAudioClip);
        // Opens without closing this popup, so the state saved in OnShow stays in use until the
        // popup itself hides.
        GUIController::Instance()->ShowScreen<ScreenRateUs>();
        return;
    }
}

bool ScreenPopupSetting::OnBack() {
    Close();
    return true;
}

void ScreenPopupSetting::Close() {
    PlayClip(buttonClickAudioClip);
    // Restoring the game state is left to OnHide, so the close button and the back key need no
    // code of their own for it.
    GUIController::Instance()->HideScreen<ScreenPopupSetting>();
}

}  // namespace game
