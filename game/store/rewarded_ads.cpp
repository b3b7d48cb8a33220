/*
 * Runs one rewarded-video request at a time and sends its result to the caller's actions.
 * ShowRewardedVideo hands a handler to the ad controller's operator; the handler passes the first
 * result to OnResult, which ends the request, shows any toast and picks the action. Development
 * builds go to the fake panel instead and bypass this path.
 */
#include "game/store/rewarded_ads.h"

#include "game/localisation/text_source.h"
#include "game/store/admob_controller.h"
#include "game/util/application_ext.h"
#include "game/util/toast.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_RECORD(RewardedAds::AdsCaseSetup) {
    t.Field("id", &RewardedAds::AdsCaseSetup::id);
}

ENGINE_REGISTER(RewardedAds) {
    t.Field("msgSkipped", &RewardedAds::msgSkipped);
    t.Field("msgError", &RewardedAds::msgError);
    t.Field("caseSettings", &RewardedAds::caseSettings);
}

Ref<RewardedAds>& RewardedAds::m_instance() {
    struct Found {
        Ref<RewardedAds> facade;
    };
    return EngineLocal<Found>().facade;
}

RewardedAds* RewardedAds::Instance() {
    Ref<RewardedAds>& found = m_instance();
    // The reference yields null once its object is gone, so a facade from an earlier scene leads
    // to a new search.
    if (RewardedAds* live = found.get()) return live;
    found = Ref<RewardedAds>(FindObjectOfType<RewardedAds>());
    return found.get();
}

void RewardedAds::Awake() {
    // The first live facade keeps the place; a later one does not replace it.
    if (!m_instance()) m_instance() = Ref<RewardedAds>(this);
}

void RewardedAds::OnDestroy() {
    // Only the registered facade clears the reference, so destroying another one leaves the
    // current one in place.
    if (m_instance().get() == this) m_instance().reset();
}

void RewardedAds::ShowRewardedVideo(Action onAnyResult, Action onSuccess, Action onFailed, Action onSkipped) {
    if (ApplicationExt::IsDevelopment()) {
        // On the fake panel the close button counts as success, cancel as failure and skip as
        // skipped.
        AdmobController::Instance()->ShowFakeAd("Incentivized", std::move(onSuccess), std::move(onFailed),
                                                std::move(onSkipped));
        return;
    }
    if (videoIsRequested) return;
    videoIsRequested = true;
    Ref<RewardedAds> self(this);
    // Copies of the handler share this flag through the pointer; a plain captured bool would be
    // separate in each copy.
    auto answered = std::make_shared<bool>(false);
    auto handler = [self, answered, onAnyResult, onSuccess, onFailed, onSkipped](ShowResult result) {
        // One result per request, whatever the network sends after it.
        if (*answered) return;
        *answered = true;
        // The scene that asked is gone: nobody is left to pay.
        if (RewardedAds* live = self.get())
            live->OnResult(result, onAnyResult, onSuccess, onFailed, onSkipped);
    };
    AdmobController* controller = AdmobController::Instance();
    // When no video can be started, the failure goes through the same handler, so videoIsRequested
    // is cleared and the next request is not dropped.
    if (!controller->RewardAdsOperator || !controller->RewardAdsOperator(handler))
        handler(ShowResult::Failed);
}

void RewardedAds::OnResult(ShowResult result, const Action& onAnyResult, const Action& onSuccess,
                           const Action& onFailed, const Action& onSkipped) {
    // Cleared before the callbacks run, so that one of them may request another video.
    videoIsRequested = false;
    if (onAnyResult) onAnyResult();
    switch (result) {
        case ShowResult::Failed:
            if (!msgError.empty())
                ToastMessage::ShowCustom(DLocalizationManager::Instance()->GetLocalText(msgError));
            if (onFailed) onFailed();
            break;
        case ShowResult::Skipped:
            if (!msgSkipped.empty())
                ToastMessage::ShowCustom(DLocalizationManager::Instance()->GetLocalText(msgSkipped));
            if (onSkipped) onSkipped();
            break;
        case ShowResult::Finished:
            if (onSuccess) onSuccess();
            break;
    }
}

void RewardedAds::DirectCall(AdsCase, Action onAnyResult, Action onSuccess, bool userAgreed) {
    // Failure and skip actions stay null here, but their toasts still appear.
    if (userAgreed) ShowRewardedVideo(std::move(onAnyResult), std::move(onSuccess));
}

}  // namespace game
