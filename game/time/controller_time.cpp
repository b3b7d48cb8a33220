#include "game/time/controller_time.h"

namespace game {

ENGINE_REGISTER_RECORD(TimeConfig) {
    t.Field("keyframe", &TimeConfig::keyframe);
    t.Field("speedRevers", &TimeConfig::speedRevers);
}

ENGINE_REGISTER(ControllerTime) {}

void ControllerTime::Init(std::shared_ptr<TimeConfig> config, bool) { timeConfig = std::move(config); }

}  // namespace game
