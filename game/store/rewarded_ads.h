// The one way screens offer a rewarded video: starts it, drops a second request
// while one is under way, turns its result into the caller's actions and tells
// the player with a toast when the video failed or was skipped. One per scene
// that offers videos; `Instance` never creates one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/core/enums.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace game {

class RewardedAds : public engine::Component {
    ENGINE_COMPONENT(RewardedAds, engine::Component)
public:
    ENGINE_NESTED_ENUM(AdsCase, MoreCoins = 0, DoubleCoins = 1, ExtraLife = 2, NotEnoughCoins = 3,
                       ShopUnlock = 4)

    struct AdsCaseSetup {
        ENGINE_RECORD(AdsCaseSetup);
        AdsCase id = AdsCase::MoreCoins;
    };

    using Action = std::function<void()>;

    // The scene's facade: the one found before, else the first live one; null without one.
    static RewardedAds* Instance();

    // Shows a rewarded video. `onAnyResult` runs first on every result, then
    // `onSuccess` (watched to the end), `onFailed` or `onSkipped`.
    void ShowRewardedVideo(Action onAnyResult, Action onSuccess, Action onFailed = nullptr,
                           Action onSkipped = nullptr);
    // With userAgreed, the same as ShowRewardedVideo(onAnyResult, onSuccess); otherwise nothing.
    void DirectCall(AdsCase adsCase, Action onAnyResult, Action onSuccess, bool userAgreed = true);

    bool VideoIsRequested() const { return videoIsRequested; }

    // Text keys of the toasts; empty for none.
    std::string msgSkipped;
    std::string msgError;
    std::vector<AdsCaseSetup> caseSettings;

    void Awake() override;
    void OnDestroy() override;

private:
    void OnResult(ShowResult result, const Action& onAnyResult, const Action& onSuccess,
                  const Action& onFailed, const Action& onSkipped);

    // The facade found last, per engine.
    static engine::Ref<RewardedAds>& m_instance();
    bool videoIsRequested = false;
};

}  // namespace game
