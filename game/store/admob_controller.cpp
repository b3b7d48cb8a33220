#include "game/store/admob_controller.h"

namespace game {

ENGINE_REGISTER(AdmobController) {
    t.Field("incentivizedAvailable", &AdmobController::incentivizedAvailable);
}

bool AdmobController::IsAdsDisabledForPlayer() {
    return false;
}

void AdmobController::ShowInterstitial(float delay) {
    ++interstitialRequests;
    engine::Debug::LogFormat("ADS: interstitial requested, delay {}", delay);
}

}  // namespace game
