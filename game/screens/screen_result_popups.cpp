#include "game/screens/screen_result_popups.h"

#include <fmt/format.h>

#include "game/analytics/game_analytic.h"
#include "game/core/game_manager.h"
#include "game/core/open_level.h"
#include "game/level/controller_levels.h"
#include "game/level/play_state.h"
#include "game/localisation/text_source.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_bottom_bar.h"
#include "game/screens/screen_popup_setting.h"
#include "game/screens/screen_select_level.h"
#include "game/screens/screen_top_bar.h"
#include "game/store/admob_controller.h"
#include "game/store/rewarded_ads.h"
#include "game/tips/situational_tips_controller.h"
#include "game/util/string_parser.h"
#include "game/util/toast.h"
#include "platform/device.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(ScreenPopupWin) {
    t.Field("nextButton", &ScreenPopupWin::nextButton);
    t.Field("restartButton", &ScreenPopupWin::restartButton);
    t.Field("selecetLevelButton", &ScreenPopupWin::selecetLevelButton);
    t.Field("doubleRewardButton", &ScreenPopupWin::doubleRewardButton);
    t.Field("doubleRewardAnimator", &ScreenPopupWin::doubleRewardAnimator);
    t.Field("descriptionText", &ScreenPopupWin::descriptionText);
    t.Field("countEnergyText", &ScreenPopupWin::countEnergyText);
    t.Field("keyLevelComplited", &ScreenPopupWin::keyLevelComplited);
    t.Field("keyLastLevel", &ScreenPopupWin::keyLastLevel);
    t.Field("buttonClickAudioClip", &ScreenPopupWin::buttonClickAudioClip);
    t.Field("openScreenAudioClip", &ScreenPopupWin::openScreenAudioClip);
    t.Field("keyNoVideo", &ScreenPopupWin::keyNoVideo);
}

ENGINE_REGISTER(ScreenPopupFail) {
    t.Field("closeButton", &ScreenPopupFail::closeButton);
    t.Field("resetTimeButton", &ScreenPopupFail::resetTimeButton);
    t.Field("selectLevelButton", &ScreenPopupFail::selectLevelButton);
    t.Field("settingButton", &ScreenPopupFail::settingButton);
    t.Field("descriptionText", &ScreenPopupFail::descriptionText);
    t.Field("keyFailCar", &ScreenPopupFail::keyFailCar);
    t.Field("keyFailPeople", &ScreenPopupFail::keyFailPeople);
    t.Field("buttonClickAudioClip", &ScreenPopupFail::buttonClickAudioClip);
    t.Field("openScreenAudioClip", &ScreenPopupFail::openScreenAudioClip);
}

ENGINE_REGISTER(ScreenSkipLevel) {
    t.Field("closeButton", &ScreenSkipLevel::closeButton);
    t.Field("adsButton", &ScreenSkipLevel::adsButton);
    t.Field("titleText", &ScreenSkipLevel::titleText);
    t.Field("descriptionText", &ScreenSkipLevel::descriptionText);
    t.Field("buttonClickAudioClip", &ScreenSkipLevel::buttonClickAudioClip);
}

namespace {

std::string TextOf(const std::string& key) {
    return DLocalizationManager::Instance()->GetLocalText(key);
}

int CurrentLevelId() {
    return GameManager::Instance()->CurrentIdLevel();
}

}  // namespace

// The level selection covers the game: the top bar's title and its level buttons go.
void OpenLevelSelection() {
    GUIController* gui = GUIController::Instance();
    if (auto* bar = gui->FoundScreen<ScreenTopBar>()) bar->HideSelectLevel(true);
    gui->ShowScreen<ScreenSelectLevel>();
}

// ============================================================================
// WIN
// ============================================================================

void ScreenPopupWin::OnShow() {
    ControllerLevels* levels = SceneControllerLevels();
    const int id = CurrentLevelId();
    idNextLevel = levels ? levels->GetNextLevels(id) : -1;
    DataManager* data = DataManager::Instance();
    if (idNextLevel != -1) data->LevelCompleted(idNextLevel);
    if (TextMeshProUGUI* d = descriptionText.get())
        d->text = TextOf(idNextLevel == -1 ? keyLastLevel : keyLevelComplited);
    if (Button* n = nextButton.get()) n->interactable = idNextLevel != -1;
    const LevelInfo* info = levels ? levels->GetLevelInfo(id) : nullptr;
    countEnergy = info ? info->rewardEnergy : 0;
    data->AddEnergy(countEnergy);
    if (TextMeshProUGUI* c = countEnergyText.get()) c->text = fmt::format("+{}", countEnergy);
    if (Button* d = doubleRewardButton.get()) d->interactable = true;
    if (Animator* a = doubleRewardAnimator.get()) a->set_enabled(true);
    PlayClip(openScreenAudioClip);
    if (id % 5 == 0) Device::RequestRateUsDialog();
}

void ScreenPopupWin::OnPress(const std::string& widget) {
    if (widget == "nextButton") return NextLevel();
    if (widget == "restartButton") return Restart();
    if (widget == "selecetLevelButton") return OpenChooseLevel();
    if (widget == "doubleRewardButton") return DoubleReward();
}

void ScreenPopupWin::NextLevel() {
    GameManager* gm = GameManager::Instance();
    gm->ShowAds();
    PlayClip(buttonClickAudioClip);
    if (idNextLevel == -1) return;
    OpenLevel(idNextLevel, LevelEntry::ThroughLoading);
    GUIController::Instance()->HideScreen<ScreenPopupWin>();
}

void ScreenPopupWin::Restart() {
    GameManager* gm = GameManager::Instance();
    gm->ShowAds();
    PlayClip(buttonClickAudioClip);
    gm->StartGame(StateGameEnum::Menu, true);
}

void ScreenPopupWin::OpenChooseLevel() {
    GameManager::Instance()->ShowAds();
    PlayClip(buttonClickAudioClip);
    OpenLevelSelection();
    GUIController::Instance()->HideScreen<ScreenPopupWin>();
}

void ScreenPopupWin::DoubleReward() {
    PlayClip(buttonClickAudioClip);
    AdmobController* ads = AdmobController::TryInstance();
    RewardedAds* video = RewardedAds::Instance();
    if (ads && video && ads->IncentivizedAvailable()) {
        Ref<ScreenPopupWin> self(this);
        video->ShowRewardedVideo(nullptr, [self] {
            if (ScreenPopupWin* s = self.get()) s->Double();
        });
        GameAnalytic::Ads("double", CurrentLevelId());
        return;
    }
    ToastMessage::ShowCustom(TextOf(video && !video->msgError.empty() ? video->msgError : keyNoVideo));
}

void ScreenPopupWin::Double() {
    DataManager::Instance()->AddEnergy(countEnergy);
    if (TextMeshProUGUI* c = countEnergyText.get()) c->text = fmt::format("+{}", 2 * countEnergy);
    if (Button* d = doubleRewardButton.get()) d->interactable = false;
    if (Animator* a = doubleRewardAnimator.get()) a->set_enabled(false);
}

// ============================================================================
// FAIL
// ============================================================================

void ScreenPopupFail::Init(TypeFailEnum typeFail, const std::string& keyNameObject) {
    TextMeshProUGUI* d = descriptionText.get();
    if (!d) return;
    if (typeFail == TypeFailEnum::PeopleDamage)
        d->text = StringParser::Format(TextOf(keyFailPeople), {TextOf(keyNameObject)});
    else if (typeFail == TypeFailEnum::CarDamage)
        d->text = TextOf(keyFailCar);
}

bool ScreenPopupFail::OnBack() {
    return PressIfUsable(closeButton);
}

void ScreenPopupFail::OnShow() {
    PlayClip(openScreenAudioClip);
    GameAnalytic::Fail(CurrentLevelId(), DataManager::Instance()->Energy());
}

void ScreenPopupFail::EndEffect() {
    if (SituationalTipsController::Instance()->IdTutor >= 20) ShowTips();
}

void ScreenPopupFail::OnPress(const std::string& widget) {
    GUIController* gui = GUIController::Instance();
    if (widget == "closeButton") {
        PlayClip(buttonClickAudioClip);
        gui->HideScreen<ScreenPopupFail>();
    } else if (widget == "resetTimeButton") {
        ResetTime();
    } else if (widget == "selectLevelButton") {
        GameManager::Instance()->ShowAds();
        PlayClip(buttonClickAudioClip);
        OpenLevelSelection();
        gui->HideScreen<ScreenPopupFail>();
    } else if (widget == "settingButton") {
        PlayClip(buttonClickAudioClip);
        gui->ShowScreen<ScreenPopupSetting>();
        gui->HideScreen<ScreenPopupFail>();
    }
}

void ScreenPopupFail::ResetTime() {
    PlayClip(buttonClickAudioClip);
    GUIController* gui = GUIController::Instance();
    gui->HideScreen<ScreenPopupFail>();
    if (auto* bar = gui->FoundScreen<ScreenBottomBar>()) bar->ResetToFail();
}

void ScreenPopupFail::ShowTips() {
    int id = 0;
    const AddSituationalTips* tip = DueTip(id, false);
    if (!tip || id != 20) return;
    Ref<ScreenPopupFail> self(this);
    SituationalTipsController::Instance()->ShowTip(
        *tip,
        [self] {
            SituationalTipsController::Instance()->IdTutor = 21;
            if (ScreenPopupFail* s = self.get()) s->ResetTime();
        },
        nullptr);
}

// ============================================================================
// SKIP
// ============================================================================

void ScreenSkipLevel::Init(TypeFailEnum type, const std::string& objectGameKeyNameObject) {
    typeFail = type;
    keyNameObject = objectGameKeyNameObject;
    initialised = true;
}

void ScreenSkipLevel::OnPress(const std::string& widget) {
    if (widget == "adsButton") return SkipLevel();
    if (widget != "closeButton") return;
    ClosePopup();
    if (!initialised) return;
    GUIController* gui = GUIController::Instance();
    if (auto* fail = gui->FoundScreen<ScreenPopupFail>()) {
        fail->Init(typeFail, keyNameObject);
        gui->ShowScreen(fail, false);
    }
}

bool ScreenSkipLevel::OnBack() {
    return PressIfUsable(closeButton);
}

void ScreenSkipLevel::ClosePopup() {
    PlayClip(buttonClickAudioClip);
    GUIController::Instance()->HideScreen<ScreenSkipLevel>();
    GameManager::Instance()->ResetFailLevel();
}

void ScreenSkipLevel::SkipLevel() {
    PlayClip(buttonClickAudioClip);
    if (RewardedAds* video = RewardedAds::Instance())
        video->ShowRewardedVideo(nullptr, [] {
            GameManager::Instance()->SkipLevel();
            GUIController::Instance()->HideScreen<ScreenSkipLevel>();
        });
    GameAnalytic::Ads("skip", CurrentLevelId());
}

}  // namespace game
