// The level timer: counts the level's duration up (or down) once per rendered
// frame while the recording plays forward, ends once when it has run out, and
// is eased back towards the recorded keyframe times during a rewind.
#pragma once

#include <functional>

namespace engine {
class StateReader;
class StateWriter;
}  // namespace engine

namespace game {

class TimerBehaviour {
public:
    // `timerAction` receives the time after every change; `timerEnd` is raised once,
    // true when the timer runs out, false when it is stopped by TimeEnd.
    TimerBehaviour(std::function<void(float)> timerAction, std::function<void(bool)> timerEnd);

    // Forward timer: 0 up to `timer` seconds; countdown (`isBackTimer`): `timer` down to 0.
    void Init(float timer, bool isBackTimer = false);
    // One tick of the frame's game time (Time::deltaTime()).
    void UpdateTimer();
    // One tick of `frameSeconds`.
    void UpdateTimer(float frameSeconds);
    // One rewind step: eases the shown time towards lastCurrentTime; interpolation in 0..1.
    void Revers(float interpolation);
    // The time to rewind towards (not the shown time).
    void SetCurrentTime(float time) { lastCurrentTime = time; }
    void TimeEnd();

    // Every field but the callbacks, for a scene snapshot.
    void SaveState(engine::StateWriter& w) const;
    void LoadState(engine::StateReader& r);

    float CurrentTime() const { return currentTime; }
    float LastCurrentTime() const { return lastCurrentTime; }
    float NeedTimer() const { return needTimer; }
    bool IsTimerEnd() const { return timerEnd; }
    bool IsBackTimer() const { return isBackTimer; }

    std::function<void(bool)> TimerEnd;
    std::function<void(float)> TimerAction;

private:
    void InformTime();

    float currentTime = 0;
    float lastCurrentTime = 0;
    float needTimer = 0;
    bool timerEnd = false;
    bool isBackTimer = false;
};

}  // namespace game
