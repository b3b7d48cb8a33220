// The advertising controller: banners, interstitials and rewarded videos.
#pragma once

#include "game/core/singleton.h"

namespace game {

class AdmobController : public Singleton<AdmobController> {
    ENGINE_COMPONENT(AdmobController, Singleton<AdmobController>)
public:
    // Whether the player has removed advertising.
    static bool IsAdsDisabledForPlayer();
    // Shows an interstitial after `delay` seconds.
    void ShowInterstitial(float delay);
    bool IncentivizedAvailable() const { return incentivizedAvailable; }
    int InterstitialRequests() const { return interstitialRequests; }

    bool incentivizedAvailable = false;

private:
    int interstitialRequests = 0;
};

}  // namespace game
