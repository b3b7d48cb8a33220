// Where screens ask for a rewarded video before the rewarded-video facade
// exists: one replaceable function. The default asks the ad controller whether
// a video is available and, when it is, counts it as watched at once (as the
// development build's stand-in panel would when finished); otherwise it runs
// nothing, as a failed video does. The store module points it at the facade.
#pragma once

#include <functional>

namespace game::rewarded_video {

// Shows a rewarded video; `onSuccess` runs once it was watched to the end.
extern std::function<void(std::function<void()> onSuccess)> ShowRewardedVideo;

// Puts the default back.
void ResetToDefault();

}  // namespace game::rewarded_video
