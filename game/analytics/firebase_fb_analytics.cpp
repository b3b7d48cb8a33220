/*
 * Awake claims the engine's single slot for the first component, and Start goes on only for the
 * component in that slot. From there the work continues in callbacks: one when the social SDK has
 * finished initialising, one when its screen covers or uncovers the game, and one on a worker
 * thread with the dependency status.
 */
#include "game/analytics/firebase_fb_analytics.h"

#include "platform/analytics.h"
#include "platform/log.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(FirebaseFBAnalytics) {}

// Returns the slot itself, not a copy, so Awake can fill it through the reference.
Ref<FirebaseFBAnalytics>& FirebaseFBAnalytics::instance() {
    struct First {
        Ref<FirebaseFBAnalytics> client;
    };
    return EngineLocal<First>().client;
}

void FirebaseFBAnalytics::Awake() {
    Ref<FirebaseFBAnalytics>& first = instance();
    if (first && first.get() != this) {
        Destroy(&gameObject());
        return;
    }
    // The root is marked, not this object, so a component placed deeper in a hierarchy is kept
    // together with its parents.
    DontDestroyOnLoad(&transform().root()->gameObject());
    first = Ref<FirebaseFBAnalytics>(this);
}

void FirebaseFBAnalytics::Start() {
    if (instance().get() != this) return;
    AnalyticsService& service = AnalyticsService::Get();
    SocialAppSdk& social = service.social();
    if (social.IsInitialized()) {
        social.ActivateApp();
    } else {
        social.Init(
            [] {
                SocialAppSdk& sdk = AnalyticsService::Get().social();
                if (sdk.IsInitialized())
                    sdk.ActivateApp();
                else
                    Debug::Log("Failed to Initialize the social network SDK");
            },
            // While the SDK covers the game with its own screen, time stands still.
            [](bool isGameShown) { Time::SetTimeScale(isGameShown ? 1.0f : 0.0f); });
    }
    // The answer comes on the service's worker thread: it only logs the ping.
    AnalyticsService* owner = &service;
    // The callback uses the captured service pointer and no member of this component, so it does
    // not need the component to be alive when the answer comes. The service must be.
    service.app().CheckAndFixDependenciesAsync([owner](DependencyStatus status) {
        if (status == DependencyStatus::Available)
            owner->app().LogEvent("Analytics_Ping");
        else
            owner->LogFromWorker(LogLevel::Error,
                                 "Could not resolve all analytics dependencies: " + ToString(status));
    });
}

}  // namespace game
