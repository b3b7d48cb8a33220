// A frame longer than the rate allows (a time scale above 1 can make one) would
// carry a step past the target and set the value swinging; every step is
// therefore held at the target. At ordinary frame times this never acts.
#include "game/util/smooth_changers.h"

#include <algorithm>
#include <cmath>

#include "platform/scene.h"

namespace game {

namespace {

float Sign(float x) {
    return x >= 0 ? 1.0f : -1.0f;
}

}  // namespace

bool SmoothFloatChanger::UpdateValue() {
    if (newValue == curValue) return false;
    curValue += Sign(newValue - curValue) * 0.005f;
    if (std::fabs(curValue - newValue) < 0.005f) curValue = newValue;
    return true;
}

bool SmoothFloatChanger::UpdateValue(float speed) {
    if (newValue == curValue) return false;
    const float gap = newValue - curValue;
    const float step = Sign(gap) * engine::Time::deltaTime() * std::fabs(gap) * speed;
    if (std::fabs(step) >= std::fabs(gap) && Sign(step) == Sign(gap))
        curValue = newValue;
    else
        curValue += step;
    return true;
}

bool SmoothInt64Changer::UpdateValue() {
    if (newValue == curValue) return false;
    // The exact gap; it may not fit 64 bits when the two values are far apart.
    const __int128 gap = static_cast<__int128>(newValue) - static_cast<__int128>(curValue);
    const float d = static_cast<float>(gap);
    const float step = Sign(d) * std::max(engine::Time::deltaTime() * std::fabs(d) * 3.0f, 1.0f);
    const __int128 magnitude = gap < 0 ? -gap : gap;
    if (std::fabs(step) >= static_cast<float>(magnitude))
        curValue = newValue;
    else
        curValue = static_cast<std::int64_t>(static_cast<__int128>(curValue) + static_cast<__int128>(step));
    const __int128 left = static_cast<__int128>(newValue) - static_cast<__int128>(curValue);
    if (left > -2 && left < 2) curValue = newValue;
    return true;
}

bool SmoothTimeDateChanger::UpdateValue() {
    if (newValue == curValue) return false;
    const float s = static_cast<float>(engine::SecondsBetween(newValue, curValue));
    const float step = Sign(s) * std::max(std::fabs(s) * engine::Time::deltaTime(), 1.0f);
    if (std::fabs(step) >= std::fabs(s))
        curValue = newValue;
    else
        curValue = curValue.AddSeconds(step);
    if (std::fabs(engine::SecondsBetween(newValue, curValue)) < 2) curValue = newValue;
    return true;
}

}  // namespace game
