// The timeline recorder. While the level plays forward it is fed every physics
// step and, every keyframe + 1 steps, has every registered object push a
// keyframe and notes the level timer's value. A rewind walks back one keyframe
// interval at a time (keyframe + 1 rewind steps each, speedRevers steps per
// rendered frame), popping keyframes and blending the timer and every object
// between their two newest keyframes, until only the first keyframe is left
// and the timer shows 0. Nothing is persisted.
#pragma once

#include <functional>
#include <vector>

#include "platform/scene.h"

namespace engine {
class StateReader;
class StateWriter;
}  // namespace engine

namespace game {

class BasicObjectGame;
class ControllerTime;

class SaveDataTimeLineObject {
public:
    // `owner` holds the level timer that the recorder moves during a rewind.
    explicit SaveDataTimeLineObject(ControllerTime* owner);

    // The highest cadence and rewind speed the recorder takes; larger ones are clamped.
    static constexpr int kMaxKeyframe = 600;
    static constexpr int kMaxSpeedRevers = 100;

    void Init(int keyframe, int speedRevers);
    // Registers an object once; later registrations of the same object do nothing.
    void AddObject(BasicObjectGame* objectGame);
    // One physics step of forward play with the timer's current value.
    void UpdateData(float currentTime);
    // The frame-by-frame rewind to the first keyframe; its first pass runs when it is
    // started. It stops early on the first later frame that finds the mode VideoMode.
    // `finishRevers` (may be empty) runs when it ends.
    engine::Routine ReversToStartEnumerator(std::function<void()> finishRevers);

    const std::vector<engine::Ref<BasicObjectGame>>& Objects() const { return dataTimeLineObject; }
    const std::vector<float>& TimeLine() const { return timeLine; }
    int FrameCounter() const { return frameCounter; }
    int ReverseCounter() const { return reverseCounter; }
    bool FirstRun() const { return firstRun; }
    int Keyframe() const { return keyframe; }
    int SpeedRevers() const { return speedRevers; }
    bool IsInitialised() const { return initialised; }

    // For a scene snapshot taken in forward play (the timeline's length and the counters;
    // each object keeps its own record). LoadState drops the keyframe times recorded
    // since, or repeats the newest one up to the length then.
    void SaveState(engine::StateWriter& w) const;
    void LoadState(engine::StateReader& r);

private:
    void Record(float currentTime);
    void RestoreData();
    void Revers();

    ControllerTime* owner_;
    std::vector<engine::Ref<BasicObjectGame>> dataTimeLineObject;
    std::vector<float> timeLine{0.0f};
    bool firstRun = true;
    bool initialised = false;
    int frameCounter = 0;
    int reverseCounter = 0;
    int keyframe = 5;
    int speedRevers = 1;
};

}  // namespace game
