/*
 * Moves a time up or down to needTimer and reports it through callbacks. Init sets direction and
 * bounds, UpdateTimer advances until the end, and Revers pulls the time back towards a keyframe
 * time set beforehand.
 */
#include "game/time/timer_behaviour.h"

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/snapshot.h"

namespace game {

TimerBehaviour::TimerBehaviour(std::function<void(float)> timerAction, std::function<void(bool)> timerEnd)
    : TimerEnd(std::move(timerEnd)), TimerAction(std::move(timerAction)) {}

void TimerBehaviour::Init(float timer, bool backTimer) {
    isBackTimer = backTimer;
    timerEnd = false;
    if (isBackTimer) {
        needTimer = 0;
        currentTime = timer;
    } else {
        needTimer = timer;
        currentTime = 0;
    }
    if (TimerAction) TimerAction(timer);
}

void TimerBehaviour::UpdateTimer() {
    UpdateTimer(engine::Time::deltaTime());
}

void TimerBehaviour::UpdateTimer(float frameSeconds) {
    if (timerEnd) return;
    // The tick that finds the time past its end clamps it, so the overshoot of the
    // last frame never shows; the end callback runs before the final time callback.
    bool running = isBackTimer ? currentTime >= needTimer : currentTime <= needTimer;
    // With needTimer 1 and ticks of 0.4 the time goes 0.4, 0.8, 1.2; the fourth tick finds 1.2
    // past the end, sets 1 and raises the end.
    if (running) {
        currentTime += isBackTimer ? -frameSeconds : frameSeconds;
    } else {
        timerEnd = true;
        currentTime = needTimer;
        if (TimerEnd) TimerEnd(true);
    }
    InformTime();
}

void TimerBehaviour::Revers(float interpolation) {
    // Interpolation 1 keeps the time and 0 jumps to the keyframe: keyframe 2, time 4 and 0.5 give
    // 3. A keyframe time of zero or less sets 0 at once.
    if (lastCurrentTime > 0)
        currentTime = engine::Mathf::Lerp(lastCurrentTime, currentTime, interpolation);
    else
        currentTime = 0;
    InformTime();
}

void TimerBehaviour::TimeEnd() {
    if (TimerEnd) TimerEnd(false);
    timerEnd = true;
}

void TimerBehaviour::InformTime() {
    if (TimerAction) TimerAction(currentTime);
}

void TimerBehaviour::SaveState(engine::StateWriter& w) const {
    w.Put(currentTime);
    w.Put(lastCurrentTime);
    w.Put(needTimer);
    w.Put(timerEnd);
    w.Put(isBackTimer);
}

// Reads in SaveState's order and calls neither callback.
void TimerBehaviour::LoadState(engine::StateReader& r) {
    r.Get(currentTime);
    r.Get(lastCurrentTime);
    r.Get(needTimer);
    r.Get(timerEnd);
    r.Get(isBackTimer);
}

}  // namespace game
