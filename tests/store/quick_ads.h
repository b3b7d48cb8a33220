// Ad network settings for tests: ads answer within a tenth of a second, a video
// runs 3 s, an interstitial counts down 2 s and may be skipped after 1 s.
#pragma once

#include "platform/advertising.h"

namespace storetest {

inline engine::AdNetworkSettings QuickAds() {
    engine::AdNetworkSettings s;
    s.latency = 0.1;
    s.videoSeconds = 3;
    s.interstitialSeconds = 2;
    s.skipAfter = 1;
    return s;
}

}  // namespace storetest
