// The three popups that end a level:
//  - ScreenPopupWin, after a won or skipped level: opens the next level in the
//    profile and pays the level's reward at every showing, offers to double the
//    reward for a rewarded video, and leads on to the next level, a restart or
//    the level selection;
//  - ScreenPopupFail, after a failure: says what went wrong and offers to rewind
//    and try again, another level or the settings;
//  - ScreenSkipLevel, in place of the fail popup from the sixth failure in a row
//    when a video is available: skip the level for a rewarded video.
#pragma once

#include <string>

#include "game/core/enums.h"
#include "game/screens/gui_screen.h"
#include "platform/animation.h"

namespace game {

// Opens the level selection over the level (the top bar's own button for it goes).
void OpenLevelSelection();

class ScreenPopupWin : public GUIScreen {
    ENGINE_COMPONENT(ScreenPopupWin, GUIScreen)
public:
    int IdNextLevel() const { return idNextLevel; }
    int CountEnergy() const { return countEnergy; }
    // The video was watched to the end: the reward once more, shown doubled.
    void Double();

    // ---- Layout. ----
    engine::Ref<engine::Button> nextButton;
    engine::Ref<engine::Button> restartButton;
    engine::Ref<engine::Button> selecetLevelButton;
    engine::Ref<engine::Button> doubleRewardButton;  // optional
    engine::Ref<engine::Animator> doubleRewardAnimator;
    engine::Ref<engine::TextMeshProUGUI> descriptionText;
    engine::Ref<engine::TextMeshProUGUI> countEnergyText;
    std::string keyLevelComplited = "Reward_text";
    std::string keyLastLevel = "End_text";
    std::string buttonClickAudioClip;
    std::string openScreenAudioClip;
    // The toast when no video is ready (the rewarded-video facade's error key).
    std::string keyNoVideo = "toast_video_error";

protected:
    void OnShow() override;
    void OnPress(const std::string& widget) override;

private:
    void NextLevel();
    void Restart();
    void OpenChooseLevel();
    void DoubleReward();
    int idNextLevel = -1;
    int countEnergy = 0;
};

class ScreenPopupFail : public GUIScreen {
    ENGINE_COMPONENT(ScreenPopupFail, GUIScreen)
public:
    // The message: the victim's name in "Death_text" for a person, "CarCrash_text" for a
    // car; for None the message stays as it was.
    void Init(TypeFailEnum typeFail, const std::string& keyNameObject);
    void ShowTips() override;
    // The back key presses the close button.
    bool OnBack() override;

    // ---- Layout. ----
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> resetTimeButton;
    engine::Ref<engine::Button> selectLevelButton;
    engine::Ref<engine::Button> settingButton;
    engine::Ref<engine::TextMeshProUGUI> descriptionText;
    std::string keyFailCar = "CarCrash_text";
    std::string keyFailPeople = "Death_text";
    std::string buttonClickAudioClip;
    std::string openScreenAudioClip;

protected:
    void OnShow() override;
    void EndEffect() override;
    void OnPress(const std::string& widget) override;

private:
    void ResetTime();
};

class ScreenSkipLevel : public GUIScreen {
    ENGINE_COMPONENT(ScreenSkipLevel, GUIScreen)
public:
    // Remembers the failure for the close button, which shows the fail popup with it.
    void Init(TypeFailEnum typeFail, const std::string& objectGameKeyNameObject);
    // Hides the popup; the failure series of the level starts again.
    void ClosePopup();
    // The back key presses the close button.
    bool OnBack() override;

    // ---- Layout. ----
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> adsButton;
    engine::Ref<engine::TextMeshProUGUI> titleText;
    engine::Ref<engine::TextMeshProUGUI> descriptionText;
    std::string buttonClickAudioClip;

protected:
    void OnPress(const std::string& widget) override;

private:
    void SkipLevel();
    TypeFailEnum typeFail = TypeFailEnum::None;
    std::string keyNameObject;
    bool initialised = false;
};

}  // namespace game
