// Values that roll towards a target a little every frame, so that a counter on
// screen runs to its new value instead of jumping. The owner calls UpdateValue
// once per frame and redraws only when it returns true. Steps use the frame
// time (`Time::deltaTime()`); nothing allocates.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace game {

// Moves 0.005 per call, or by a share of the remaining gap with UpdateValue(speed).
class SmoothFloatChanger {
public:
    void Init(float newValue) { curValue = this->newValue = newValue; }
    void SetNewValue(float newValue) { this->newValue = newValue; }
    float CurValue() const { return curValue; }
    // A constant step of 0.005, snapping when within 0.005 of the target.
    bool UpdateValue();
    // A step of frame time × remaining gap × speed; no snapping.
    bool UpdateValue(float speed);

private:
    float curValue = 0;
    float newValue = 0;
};

// Closes about three times the remaining gap per second, at least 1 per frame, and
// snaps when within 1.
class SmoothInt64Changer {
public:
    void Init(std::int64_t newValue) { curValue = this->newValue = newValue; }
    void SetNewValue(std::int64_t newValue) { this->newValue = newValue; }
    std::int64_t CurValue() const { return curValue; }
    bool UpdateValue();

private:
    std::int64_t curValue = 0;
    std::int64_t newValue = 0;
};

// Closes the remaining gap at its own size per second, at least one second per
// frame, and snaps when within two seconds.
class SmoothTimeDateChanger {
public:
    void Init(engine::DateTime newValue) { curValue = this->newValue = newValue; }
    void SetNewValue(engine::DateTime newValue) { this->newValue = newValue; }
    engine::DateTime CurValue() const { return curValue; }
    bool UpdateValue();

private:
    engine::DateTime curValue;
    engine::DateTime newValue;
};

}  // namespace game
