/*
 * Routes the menu's buttons to the level, the other screens and the test events, and keeps the
 * next level's card and the energy display up to date. The card and the play button both ask the
 * profile for GetLastLevel, which is what keeps them in agreement. The card is filled whenever the
 * screen is shown or the language changes, while the energy display is updated every frame.
 */
#include "game/screens/screen_menu.h"

#include "game/analytics/game_analytic.h"
#include "game/core/open_level.h"
#include "game/level/play_state.h"
#include "game/localisation/text_source.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_popup_setting.h"
#include "game/screens/screen_select_level.h"
#include "game/screens/screen_top_bar.h"
#include "game/store/shop_screens.h"
#include "game/util/application_ext.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(ScreenMenu) {
    t.Field("startGameButton", &ScreenMenu::startGameButton);
    t.Field("chooseLevelButton", &ScreenMenu::chooseLevelButton);
    t.Field("openSettingButton", &ScreenMenu::openSettingButton);
    t.Field("openShopButton", &ScreenMenu::openShopButton);
    t.Field("energyViewer", &ScreenMenu::energyViewer);
    t.Field("energyPanel", &ScreenMenu::energyPanel);
    t.Field("buttonClickAudioClip", &ScreenMenu::buttonClickAudioClip);
    t.Field("b0", &ScreenMenu::b0);
    t.Field("levelPicture", &ScreenMenu::levelPicture);
    t.Field("levelNameText", &ScreenMenu::levelNameText);
}

void ScreenMenu::OnLoaded() {
    // The test button is a development aid only.
    if (Button* b = b0.get()) b->gameObject().SetActive(ApplicationExt::IsDevelopment());
}

void ScreenMenu::Start() {
    energyViewer.Init();
    // Paired with language.Stop() in OnDestroy, so that no language change reaches a destroyed
    // menu.
    language.Listen(this);
}

void ScreenMenu::Update() {
    energyViewer.UpdateEnergy();
    // One energy display at a time: the top bar's stands elsewhere and would show
    // this one through its shade.
    if (GameObject* panel = energyPanel.get()) {
        // Without a controller or a top bar, covered is false and the panel stays visible.
        GUIController* gui = GUIController::TryInstance();
        const ScreenTopBar* bar = gui ? gui->FoundScreen<ScreenTopBar>() : nullptr;
        const bool covered = bar && bar->IsShowed();
        // Equal values mean the panel is in the wrong state: active (true) while covered (true)
        // has to go off, inactive (false) while uncovered (false) has to come on. Otherwise
        // SetActive is not called, which spares a call every frame.
        if (panel->activeSelf() == covered) panel->SetActive(!covered);
    }
}

void ScreenMenu::OnDestroy() {
    energyViewer.OnDestroy();
    language.Stop();
    GUIScreen::OnDestroy();
}

// Filled at each showing, as the last level may have changed since the one before.
void ScreenMenu::OnShow() {
    ShowNextLevel();
}

void ScreenMenu::ShowNextLevel() {
    ControllerLevels* levels = SceneControllerLevels();
    // A missing controller or level leaves info null; the picture is then hidden and the name
    // emptied, so no earlier level's card stays behind.
    const LevelInfo* info = levels ? levels->GetLevelInfo(DataManager::Instance()->GetLastLevel()) : nullptr;
    if (LevelPictureView* picture = levelPicture.get()) {
        picture->gameObject().SetActive(info != nullptr);
        if (info) picture->Show(*info);
    }
    if (TextMeshProUGUI* name = levelNameText.get())
        name->text =
            info ? DLocalizationManager::Instance()->GetLocalText(info->keyNameLevel) : std::string();
}

void ScreenMenu::OnLanguageChange(TypeLanguageEnum) {
    ShowNextLevel();
}

void ScreenMenu::OnPress(const std::string& widget) {
    if (widget == "startGameButton") return StartGame();
    if (widget == "chooseLevelButton") return ChooseLevel();
    if (widget == "openSettingButton") return OpenSetting();
    if (widget == "openShopButton") return OpenShop();
    if (widget == "b0") return SendTestEvents();
}

void ScreenMenu::StartGame() {
    PlayClip(buttonClickAudioClip);
    // Read again at the press rather than taken from the card.
    OpenLevel(DataManager::Instance()->GetLastLevel(), LevelEntry::ThroughLoading);
}

void ScreenMenu::ChooseLevel() {
    PlayClip(buttonClickAudioClip);
    GUIController* gui = GUIController::Instance();
    gui->ShowScreen<ScreenSelectLevel>();
    // The bar is told to hide its level selection entry before it is shown. Once it is up, Update
    // hides the menu's own energy panel.
    if (auto* bar = gui->FoundScreen<ScreenTopBar>()) bar->HideSelectLevel(true);
    gui->ShowScreen<ScreenTopBar>();
}

void ScreenMenu::OpenSetting() {
    PlayClip(buttonClickAudioClip);
    GUIController::Instance()->ShowScreen<ScreenPopupSetting>();
}

void ScreenMenu::OpenShop() {
    PlayClip(buttonClickAudioClip);
    GUIController::Instance()->ShowScreen<ScreenShop>();
}

void ScreenMenu::SendTestEvents() {
    PlayClip(buttonClickAudioClip);
    GameAnalytic::SendTestEvents();
}

}  // namespace game
