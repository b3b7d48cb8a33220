// Owns the level timer, the timeline recorder and the recording settings.
// Every rendered frame it ticks the timer, and every physics step it feeds the
// recorder, both only while the level plays forward; the timer's end wins the
// level. Reached as Quenrith::Instance()->ControllerTime().
#pragma once

#include <functional>
#include <memory>

#include "game/time/save_data_time_line_object.h"
#include "game/time/timer_behaviour.h"
#include "platform/scene.h"

namespace game {

class BasicObjectGame;

struct TimeConfig {
    ENGINE_RECORD(TimeConfig);
    // One keyframe every keyframe + 1 physics steps; each interval rewinds in as many steps.
    int keyframe = 5;
    // Rewind steps per rendered frame; also the pedestrians' backwards walking factor.
    int speedRevers = 1;
};

class ControllerTime : public engine::Component {
    ENGINE_COMPONENT(ControllerTime, engine::Component)
public:
    // Stores the config; with `needSaveDataTime`, creates the recorder once.
    void Init(std::shared_ptr<TimeConfig> config, bool needSaveDataTime);
    // A new forward timer over the level's duration (seconds).
    void SetTimerLevel(float newTimeLevel);
    // The timer's shown time; 0 without a timer.
    float CurrentTime() const { return timer ? timer->CurrentTime() : 0.0f; }
    const TimeConfig* Config() const { return timeConfig.get(); }
    float TimeLevel() const { return timeLevel; }
    TimerBehaviour* Timer() const { return timer.get(); }
    SaveDataTimeLineObject* Recorder() const { return saveDataTimeLineObject.get(); }

    void AddListenerObject(BasicObjectGame* objectGame);
    // The time the timer is rewound towards.
    void UpdateTimer(float time);
    void ReversTimer(float interpolation);
    // Rewinds the recording to its start frame by frame, then has the level reset
    // (its death panel leaves). `finishRevers` runs when the rewind ends.
    void RewindTimeToStart(std::function<void()> finishRevers = nullptr);
    void RewindTime() {}
    // Whether a rewind routine is running.
    bool IsRewinding() const { return rewindRoutine.running(); }

    // Raised on every timer change with (current time, level duration).
    engine::Event<float, float> TimerAction;

    void Update() override;
    void FixedUpdate() override;

private:
    void InformListenerTimeChange(float time);
    void InformListenerTimeEnd(bool isEndTimer);

    std::unique_ptr<SaveDataTimeLineObject> saveDataTimeLineObject;
    std::shared_ptr<TimeConfig> timeConfig;
    std::unique_ptr<TimerBehaviour> timer;
    float timeLevel = 0;
    engine::RoutineHandle rewindRoutine;
};

}  // namespace game
