// Owns the level timer, the timeline recorder and the recording settings.
#pragma once

#include <memory>

#include "platform/scene.h"

namespace game {

struct TimeConfig {
    ENGINE_RECORD(TimeConfig);
    int keyframe = 5;
    int speedRevers = 1;
};

class ControllerTime : public engine::Component {
    ENGINE_COMPONENT(ControllerTime, engine::Component)
public:
    void Init(std::shared_ptr<TimeConfig> config, bool needSaveDataTime);
    void SetTimerLevel(float newTimeLevel) { timeLevel = newTimeLevel; }
    const TimeConfig* Config() const { return timeConfig.get(); }
    float TimeLevel() const { return timeLevel; }

private:
    std::shared_ptr<TimeConfig> timeConfig;
    float timeLevel = 0;
};

}  // namespace game
