// Where screens ask for a rewarded video before the rewarded-video facade
// exists. The fallback asks the ad controller whether a video is available and,
// when it is, counts it as watched at once (as the development build's stand-in
// panel would when finished); otherwise it runs nothing, as a failed video does.
// The store module installs the facade over it.
#pragma once

#include <functional>

#include "game/core/hook.h"

namespace game::rewarded_video {

// Shows a rewarded video; the action runs once it was watched to the end.
extern Hook<void(std::function<void()> onSuccess)> ShowRewardedVideo;

}  // namespace game::rewarded_video
