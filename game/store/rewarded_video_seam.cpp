#include "game/store/rewarded_video_seam.h"

#include "game/store/admob_controller.h"
#include "platform/log.h"

namespace game::rewarded_video {

namespace {
void Default(std::function<void()> onSuccess) {
    bool available = AdmobController::IsAwake() && AdmobController::Instance()->IncentivizedAvailable();
    engine::Debug::Log(available ? "ADS: rewarded video watched" : "ADS: no rewarded video available");
    if (available && onSuccess) onSuccess();
}
}  // namespace

std::function<void(std::function<void()> onSuccess)> ShowRewardedVideo = Default;

void ResetToDefault() {
    ShowRewardedVideo = Default;
}

}  // namespace game::rewarded_video
