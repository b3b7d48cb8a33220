/*
 * Keeps the level title in step with the current level and language, and turns button taps into
 * other screens or a rewarded skip. Text and visibility of the title are handled apart: Init
 * writes the text and switches the label off, ShowTitle switches it on. The isHideTitle flag links
 * the rest: while HideSelectLevel has set it, SetLocalization writes nothing, so a language change
 * cannot put text back while the level selection is open.
 */
#include "game/screens/screen_top_bar.h"

#include "game/analytics/game_analytic.h"
#include "game/core/game_manager.h"
#include "game/level/controller_levels.h"
#include "game/level/play_state.h"
#include "game/localisation/text_source.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_popup_setting.h"
#include "game/screens/screen_select_level.h"
#include "game/store/rewarded_ads.h"
#include "game/store/shop_screens.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(ScreenTopBar) {
    t.Field("energyViewer", &ScreenTopBar::energyViewer);
    t.Field("openSettingButton", &ScreenTopBar::openSettingButton);
    t.Field("openShopButton", &ScreenTopBar::openShopButton);
    t.Field("chooseLevelButton", &ScreenTopBar::chooseLevelButton);
    t.Field("skipLevelButton", &ScreenTopBar::skipLevelButton);
    t.Field("panelChooseLevelButton", &ScreenTopBar::panelChooseLevelButton);
    t.Field("titleText", &ScreenTopBar::titleText);
    t.Field("buttonClickAudioClip", &ScreenTopBar::buttonClickAudioClip);
}

void ScreenTopBar::Start() {
    energyViewer.Init();
    language.Listen(this);
}

void ScreenTopBar::Update() {
    energyViewer.UpdateEnergy();
}

void ScreenTopBar::OnDestroy() {
    energyViewer.OnDestroy();
    // Ends the language subscription so that a later language change does not reach a destroyed
    // screen.
    language.Stop();
    GUIScreen::OnDestroy();
}

void ScreenTopBar::Init() {
    SetLocalization();
    if (TextMeshProUGUI* t = titleText.get()) t->gameObject().SetActive(false);
}

void ScreenTopBar::ShowTitle() {
    if (TextMeshProUGUI* t = titleText.get()) t->gameObject().SetActive(true);
}

// Passing false brings the buttons back and lifts the flag, but writes no text: the title stays
// empty until the next SetLocalization.
void ScreenTopBar::HideSelectLevel(bool isHide) {
    isHideTitle = isHide;
    if (RectTransform* p = panelChooseLevelButton.get()) p->gameObject().SetActive(!isHide);
    if (Button* b = skipLevelButton.get()) b->gameObject().SetActive(!isHide);
    if (isHide)
        if (TextMeshProUGUI* t = titleText.get()) t->text.clear();
}

void ScreenTopBar::SetLocalization() {
    TextMeshProUGUI* t = titleText.get();
    if (!t || isHideTitle) return;
    ControllerLevels* levels = SceneControllerLevels();
    // Without a level controller or a current level the title becomes empty instead of keeping the
    // previous level's name.
    const LevelInfo* info = levels ? levels->CurrentLevelInfo() : nullptr;
    t->text = info ? DLocalizationManager::Instance()->GetLocalText(info->keyNameLevel) : std::string();
}

void ScreenTopBar::OnLanguageChange(TypeLanguageEnum) {
    SetLocalization();
}

void ScreenTopBar::OnPress(const std::string& widget) {
    if (widget == "openSettingButton") return OpenSetting();
    if (widget == "openShopButton") return OpenShop();
    if (widget == "chooseLevelButton") return OpenChooseLevel();
    if (widget == "skipLevelButton") return SkipLevel();
}

void ScreenTopBar::OpenSetting() {
    PlayClip(buttonClickAudioClip);
    GUIController::Instance()->ShowScreen<ScreenPopupSetting>();
}

void ScreenTopBar::OpenShop() {
    PlayClip(buttonClickAudioClip);
    GUIController::Instance()->ShowScreen<ScreenShop>();
}

void ScreenTopBar::OpenChooseLevel() {
    GameManager::Instance()->ShowAds();
    PlayClip(buttonClickAudioClip);
    // Set before the selection opens, so the bar's own level buttons and title are already gone
    // when it appears.
    HideSelectLevel(true);
    GUIController::Instance()->ShowScreen<ScreenSelectLevel>();
}

void ScreenTopBar::SkipLevel() {
    if (RewardedAds* ads = RewardedAds::Instance())
        ads->ShowRewardedVideo(nullptr, [] { GameManager::Instance()->SkipLevel(); });
    // Sent as soon as the skip is requested, outside the reward callback, so it does not tell
    // whether the level was really skipped.
    GameAnalytic::Ads("skip", GameManager::Instance()->CurrentIdLevel());
}

}  // namespace game
