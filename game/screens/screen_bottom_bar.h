// The bottom bar: the controls of the recording. A video panel (playback
// position, pause; after a failure the reset button in the pause button's
// place) and a tactical panel (position, clock, rewind, resume) change places
// by sliding. Rewinding locks the rewind, reset and resume buttons until the
// timer is back at 0; a reset after a failure then lands in tactical mode with
// the pause button back.
#pragma once

#include <string>

#include "game/screens/gui_screen.h"

namespace game {

// The clock of the level time: "{0:D2}:{1:D2}", minutes within the hour and seconds.
class TimerGUI {
public:
    ENGINE_RECORD(TimerGUI);
    engine::Ref<engine::TextMeshProUGUI> timerLabel;
    // Writes the text unchanged.
    void ShowTime(const std::string& time);
    // Writes `time` seconds as "MM:SS" (75.4 is 01:15, 3725 is 02:05).
    void ShowTime(float time);
    static std::string Format(float time);
};

class ScreenBottomBar : public GUIScreen {
    ENGINE_COMPONENT(ScreenBottomBar, GUIScreen)
public:
    // Shows the reset button in the pause button's place, or the pause button again.
    void ActivateResetButton(bool isActivate);
    // The reset after a failure: rewind to the start, then tactical mode with the pause button back.
    void ResetToFail();
    // The clock shows `currentTime`; both sliders currentTime / levelTime (a levelTime of 0 counts as 1).
    void ChangeTime(float currentTime, float levelTime);
    // The pause and reset buttons become usable (the level was started from its briefing).
    void EnableStartButtons();
    void ShowTips() override;

    engine::Button* PauseButton() const { return pauseButton.get(); }
    engine::Button* ResetButton() const { return resetButton.get(); }
    bool IsResetToFail() const { return isResetToFail; }
    // Whether the button lock of a rewind is on.
    bool IsLocked() const { return lock_.running(); }

    // ---- Layout. ----
    engine::Ref<engine::Transform> panelVideoTransform;
    engine::Ref<engine::Transform> displayVideoPosition;
    engine::Ref<engine::Slider> sliderVideoTimer;
    engine::Ref<engine::Button> pauseButton;
    engine::Ref<engine::Button> resetButton;
    engine::Ref<engine::Transform> panelTacticalTransform;
    engine::Ref<engine::Transform> displayTacticalPosition;
    engine::Ref<engine::Slider> sliderTacticalTimer;
    TimerGUI tacticalTimer;
    engine::Ref<engine::Button> rewindTimeButton;
    engine::Ref<engine::Button> resumeButton;
    std::string buttonClickAudioClip;

    // Seconds a panel takes to slide.
    static constexpr float kSlide = 0.2f;

    void Start() override;
    void OnDestroy() override;

protected:
    void OnLoaded() override;
    void OnShow() override;
    void OnPress(const std::string& widget) override;

private:
    void PauseMove();
    void ResumeMove();
    void RewindTime();
    // Slides `going` below the screen and `coming` onto `target`; `arrived` runs when it is there.
    void Slide(engine::Transform* going, engine::Transform* coming, engine::Transform* target,
               std::function<void()> arrived);
    void Lock();
    engine::Routine DisableButton();
    static void SetInteractable(const engine::Ref<engine::Button>& b, bool on);

    bool isResetToFail = false;
    int timerSubscription = 0;
    engine::Ref<engine::Component> timerSource;
    engine::RoutineHandle lock_;
};

}  // namespace game
