/*
 * Stands in for a video by running the success action at once when the ad controller reports one
 * available; without a controller it counts as unavailable.
 */
#include "game/store/rewarded_video_seam.h"

#include "game/store/admob_controller.h"
#include "platform/log.h"

namespace game::rewarded_video {

Hook<void(std::function<void()> onSuccess)> ShowRewardedVideo{[](std::function<void()> onSuccess) {
    AdmobController* ads = AdmobController::TryInstance();
    bool available = ads && ads->IncentivizedAvailable();
    engine::Debug::Log(available ? "ADS: rewarded video watched" : "ADS: no rewarded video available");
    if (available && onSuccess) onSuccess();
}};

}  // namespace game::rewarded_video
