/*
 * Runs the bar under a level, whose video and tactical panels take turns on the screen. Button
 * presses arrive by name: pausing and resuming slide the panels past each other and switch the
 * game mode, while rewinding and resetting start a coroutine that locks buttons until the clock is
 * back at zero. The time controller's event drives the clock label and both sliders. The tutorial
 * tips reuse the same moves as the action behind a tip, after setting the tutorial's next step.
 * Callbacks that may run late hold a Ref to the bar and test it.
 */
#include "game/screens/screen_bottom_bar.h"

#include <fmt/format.h>

#include <algorithm>

#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/play_state.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_game.h"
#include "game/time/controller_time.h"
#include "game/time/timer_behaviour.h"
#include "game/tips/situational_tips_controller.h"
#include "platform/tween.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_RECORD(TimerGUI) {
    t.Field("timerLabel", &TimerGUI::timerLabel);
}

ENGINE_REGISTER(ScreenBottomBar) {
    t.Field("panelVideoTransform", &ScreenBottomBar::panelVideoTransform);
    t.Field("displayVideoPosition", &ScreenBottomBar::displayVideoPosition);
    t.Field("sliderVideoTimer", &ScreenBottomBar::sliderVideoTimer);
    t.Field("pauseButton", &ScreenBottomBar::pauseButton);
    t.Field("resetButton", &ScreenBottomBar::resetButton);
    t.Field("panelTacticalTransform", &ScreenBottomBar::panelTacticalTransform);
    t.Field("displayTacticalPosition", &ScreenBottomBar::displayTacticalPosition);
    t.Field("sliderTacticalTimer", &ScreenBottomBar::sliderTacticalTimer);
    t.Field("tacticalTimer", &ScreenBottomBar::tacticalTimer);
    t.Field("rewindTimeButton", &ScreenBottomBar::rewindTimeButton);
    t.Field("resumeButton", &ScreenBottomBar::resumeButton);
    t.Field("buttonClickAudioClip", &ScreenBottomBar::buttonClickAudioClip);
}

// ============================================================================
// CLOCK
// ============================================================================

std::string TimerGUI::Format(float time) {
    // Whole seconds, as a time span counts them; hours are not shown.
    const long total = time > 0 ? static_cast<long>(time) : 0;
    // The fraction is cut, not rounded: 75.9 shows as "01:15". Minutes wrap at the hour, so 3661
    // seconds show as "01:01", and zero or a negative time as "00:00".
    return fmt::format("{:02d}:{:02d}", (total / 60) % 60, total % 60);
}

void TimerGUI::ShowTime(const std::string& time) {
    if (TextMeshProUGUI* l = timerLabel.get()) l->text = time;
}

void TimerGUI::ShowTime(float time) {
    ShowTime(Format(time));
}

// ============================================================================
// LIFE
// ============================================================================

namespace {

// The hiding place of a panel: the target's x at a fixed height far below, so panels move straight
// up and down.
Vector3 Below(const Transform& target) {
    return {target.position().x, -1000.0f, 0};
}

SituationalTipsController& Tips() {
    // Dereferences the instance directly, so the tips controller must exist before anything here
    // asks for a tip.
    return *SituationalTipsController::Instance();
}

}  // namespace

void ScreenBottomBar::OnLoaded() {
    // The level opens with the pause button in view and the reset button hidden, neither of them
    // usable until EnableStartButtons().
    ActivateResetButton(false);
    SetInteractable(pauseButton, false);
    SetInteractable(resetButton, false);
}

void ScreenBottomBar::Start() {
    if (Transform* panel = panelVideoTransform.get())
        if (Transform* at = displayVideoPosition.get()) panel->SetPosition(at->position());
    if (Transform* panel = panelTacticalTransform.get())
        if (Transform* at = displayVideoPosition.get()) panel->SetPosition(Below(*at));
    if (ControllerTime* time = LiveTimeController()) {
        // The handler captures the bare pointer, so it must be removed before the bar goes;
        // OnDestroy() does that.
        timerSubscription =
            time->TimerAction.Add([this](float now, float length) { ChangeTime(now, length); });
        // Remembers which controller was subscribed to, so that the handler is removed from that
        // one and not from whichever is live at the end.
        timerSource = Ref<Component>(time);
    }
}

void ScreenBottomBar::OnDestroy() {
    // If the controller has gone first, the reference gives null and there is nothing to remove.
    if (auto* time = dynamic_cast<ControllerTime*>(timerSource.get()))
        time->TimerAction.Remove(timerSubscription);
    timerSource.reset();
    GUIScreen::OnDestroy();
}

void ScreenBottomBar::OnShow() {
    ChangeTime(0, 0);
}

void ScreenBottomBar::SetInteractable(const Ref<Button>& b, bool on) {
    if (Button* button = b.get()) button->interactable = on;
}

void ScreenBottomBar::ActivateResetButton(bool isActivate) {
    // The two buttons exclude each other: showing one hides the other.
    if (Button* r = resetButton.get()) r->gameObject().SetActive(isActivate);
    if (Button* p = pauseButton.get()) p->gameObject().SetActive(!isActivate);
}

void ScreenBottomBar::EnableStartButtons() {
    SetInteractable(pauseButton, true);
    SetInteractable(resetButton, true);
}

void ScreenBottomBar::ChangeTime(float currentTime, float levelTime) {
    tacticalTimer.ShowTime(currentTime);
    // A length of zero is replaced by one, so OnShow()'s call with 0 and 0 gives 0 and not a
    // division by zero. At 30 of 120 seconds the share is 0.25, and a time past the end stays at
    // 1.
    float share = std::clamp(currentTime / (levelTime == 0 ? 1.0f : levelTime), 0.0f, 1.0f);
    // Set without notification, so that the clock moving the slider is not taken for a player's
    // input.
    if (Slider* s = sliderVideoTimer.get()) s->SetValueWithoutNotify(share);
    if (Slider* s = sliderTacticalTimer.get()) s->SetValueWithoutNotify(share);
}

// ============================================================================
// BUTTONS
// ============================================================================

void ScreenBottomBar::OnPress(const std::string& widget) {
    // The names are those of the registered button fields. Any other name is ignored.
    if (widget == "pauseButton") return PauseMove();
    if (widget == "resumeButton") return ResumeMove();
    if (widget == "rewindTimeButton") return RewindTime();
    if (widget == "resetButton") return ResetToFail();
}

void ScreenBottomBar::Slide(Transform* going, Transform* coming, Transform* target,
                            std::function<void()> arrived) {
    // Without a target nothing moves and the callback is not called. With a target but no incoming
    // panel it is called at once, as there is no slide to wait for.
    if (!target) return;
    if (going) Tween::Move(*going, Below(*target), kSlide).SetTarget(going);
    if (coming) {
        Tweener t = Tween::Move(*coming, target->position(), kSlide).SetTarget(coming);
        if (arrived) t.OnComplete(std::move(arrived));
    } else if (arrived) {
        arrived();
    }
}

void ScreenBottomBar::PauseMove() {
    PlayClip(buttonClickAudioClip);
    Ref<ScreenBottomBar> self(this);
    // The tip waits until the tactical panel has arrived, while the game mode below changes
    // straight away. The bar may be destroyed during the slide, so self is tested before anything
    // else.
    Slide(panelVideoTransform.get(), panelTacticalTransform.get(), displayTacticalPosition.get(), [self] {
        if (self && Tips().IdTutor == 21) self->ShowTips();
    });
    if (ControllerGameMode* mode = LiveGameModeController()) mode->SetGameMode(GameModeEnum::TacticalMode);
}

void ScreenBottomBar::ResumeMove() {
    PlayClip(buttonClickAudioClip);
    Slide(panelTacticalTransform.get(), panelVideoTransform.get(), displayVideoPosition.get(), nullptr);
    // The mode is switched before StartLevel(), so the level starts in video mode.
    if (ControllerGameMode* mode = LiveGameModeController()) mode->SetGameMode(GameModeEnum::VideoMode);
    if (ControllerLevels* levels = LiveLevelController()) levels->StartLevel();
}

void ScreenBottomBar::RewindTime() {
    PlayClip(buttonClickAudioClip);
    if (ControllerTime* time = LiveTimeController()) time->RewindTimeToStart();
    Lock();
}

void ScreenBottomBar::ResetToFail() {
    // Set before the rewind because DisableButton() reads it when the clock reaches zero; it is
    // what tells a reset from a plain rewind.
    isResetToFail = true;
    RewindTime();
}

void ScreenBottomBar::Lock() {
    // An earlier wait is stopped first, so that only one coroutine is left to give the buttons
    // back.
    if (lock_.running()) StopCoroutine(lock_);
    lock_ = StartCoroutine(DisableButton());
}

Routine ScreenBottomBar::DisableButton() {
    SetInteractable(resumeButton, false);
    SetInteractable(rewindTimeButton, false);
    SetInteractable(resetButton, false);
    auto atStart = [] {
        ControllerTime* time = LiveTimeController();
        // With no controller or no timer there is nothing to wait for, and the buttons come back
        // instead of staying locked. Otherwise the clock must stand at exactly zero.
        return !time || !time->Timer() || time->CurrentTime() == 0.0f;
    };
    co_await Until(atStart);
    SetInteractable(resumeButton, true);
    SetInteractable(rewindTimeButton, true);
    SetInteractable(resetButton, true);
    // After a reset the bar also goes back to the tactical panel and swaps the reset button for
    // the pause button. The flag is cleared first, so the next plain rewind does not do the same.
    if (isResetToFail) {
        isResetToFail = false;
        PauseMove();
        ActivateResetButton(false);
    }
}

// ============================================================================
// TUTORIAL TIPS
// ============================================================================

void ScreenBottomBar::ShowTips() {
    int id = 0;
    // DueTip() writes the tip's number into id, which selects the action below; with no tip due
    // nothing happens.
    const AddSituationalTips* found = DueTip(id, true);
    if (!found) return;
    Ref<ScreenBottomBar> self(this);
    // Captures by reference, which holds because it is called only before this function returns.
    // The actions handed to it run later, so they capture self by value.
    auto onClick = [&](std::function<void()> action) { Tips().ShowTip(*found, std::move(action), nullptr); };
    // Builds the action for tips that simply resume. The step is advanced even if the bar is gone
    // by then, and before ResumeMove(), so whatever the resumed level asks for sees the new step.
    auto resumeAfter = [self](int next) {
        return [self, next] {
            Tips().IdTutor = next;
            if (self) self->ResumeMove();
        };
    };
    switch (id) {
        case 4:
            SetInteractable(resetButton, true);
            // Does the work of ResetToFail() itself, without the click sound, because the rewind
            // here needs a callback: the game screen's tips are shown once the clock is back at
            // the start.
            return onClick([self] {
                Tips().IdTutor = 5;
                if (ControllerTime* time = LiveTimeController())
                    time->RewindTimeToStart([] {
                        if (auto* game = GUIController::Instance()->FoundScreen<ScreenGame>())
                            game->ShowTips();
                    });
                if (!self) return;
                self->isResetToFail = true;
                self->Lock();
            });
        case 7:
            return onClick(resumeAfter(-5));
        case 21:
            return onClick(resumeAfter(22));
        case 26:
            return onClick(resumeAfter(27));
        case 23:
            // The pause button is usable only while this tip waits for its click; the action
            // disables it again after pausing.
            SetInteractable(pauseButton, true);
            return onClick([self] {
                // Set before PauseMove(), whose slide looks for step 21 on arrival: with 24 it
                // shows no tip of its own, and the game screen's ShowTips() below starts from the
                // new step.
                Tips().IdTutor = 24;
                if (!self) return;
                self->PauseMove();
                SetInteractable(self->pauseButton, false);
                if (auto* game = GUIController::Instance()->FoundScreen<ScreenGame>()) game->ShowTips();
            });
        default:
            return;
    }
}

}  // namespace game
