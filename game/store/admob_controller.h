// The advertising controller: a banner at the bottom of the screen,
// interstitials paced by the game and by rules, and rewarded videos. One
// controller lives for the whole run (the first survives scene loads; later
// ones remove themselves); it is switched off for good when the player removes
// advertising, while rewarded videos stay available.
//
// The ad network raises its events on its own thread. No game work runs
// there: every handler only queues an action that the controller's frame step
// runs on the main thread (the rewarded-video reward and close, a load failure's
// retry five seconds later, and also the banner's and interstitials' events,
// which set the banner zone and request the next ad).
//
// Development builds show a fake advertisement panel ("AdCanvas") that stops
// time and sound while it is up; rewarded videos there always count as
// available. While the network's own panel covers the game, time and sound are
// stopped the same way.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "game/core/enums.h"
#include "game/core/singleton.h"
#include "platform/advertising.h"

namespace game {

class FakeAdsPanel;

class AdmobController : public Singleton<AdmobController> {
    ENGINE_COMPONENT(AdmobController, Singleton<AdmobController>)
public:
    ENGINE_NESTED_ENUM(AdsEvent, SceneAndPopup = 0)

    struct Rule {
        ENGINE_RECORD(Rule);
        AdsEvent adsEvent = AdsEvent::SceneAndPopup;
        // Calls ignored at first.
        int skip = 0;
        // Show on every rate-th counted call (at least 1).
        int rate = 1;
        // Seconds before showing.
        float delay = 0;
    };

    using ResultCallback = std::function<void(ShowResult)>;

    // The rewarded-video part.
    class AdmobReward {
    public:
        // Sets rewarded videos up once per network (later calls do nothing).
        static void Init(const std::string& rewardId, std::function<engine::AdRequest()> getAdRequest);
        // Shows a loaded video; false when none is loaded.
        static bool ShowReward(ResultCallback callback);
        // True in development builds; otherwise whether a video is loaded.
        static bool IncentivizedAvailable();
        static int attemptsToLoadRewardBasedVideo();
        static bool wasCurrentVideoRewarded();
        // Forgets the set-up (a new engine gets a new network).
        static void Reset();

    private:
        static void RequestRewardBasedVideo();
    };

    // ---- Configuration. ----
    bool isEnabled = true;
    bool needAppId = true;
    bool needRewardId = true;
    bool isManualBannerSchedule = false;
    std::string bannerIdAndroid, interIdAndroid, rewardIdAndroid;
    std::string bannerIdIos, interIdIos, rewardIdIos;
    // Devices registered for test ads with every request.
    std::vector<std::string> testDevices;
    std::vector<Rule> rules;

    // ---- Operations. ----
    // Shows an interstitial after `time` seconds (at once when 0 or less).
    void Show(float time);
    // Counts a call for the event's rule and shows an interstitial when the rule says so.
    void ShowEvent(AdsEvent adsEvent);
    // Switches advertising off: no more interstitials or banner, banner height 0.
    void RemoveAds();
    // With true requests the first interstitial and the banner; with false removes advertising.
    void Init(bool need);
    // Rewarded videos are configured and one can be shown.
    bool IncentivizedAvailable() const;
    // The banner zone's height; setting it (pixels) goes to the banner zone and
    // OnSetAdBannerHeight.
    float AdBannerHeight() const;
    void SetAdBannerHeight(float pixels);
    bool IsBannerVisible() const { return m_isBannerVisible; }
    void SetBannerVisible(bool visible);
    // Shows the fake panel with a message and optional actions.
    void ShowFakeAd(const std::string& message, std::function<void()> finishAction = nullptr,
                    std::function<void()> cancelAction = nullptr,
                    std::function<void()> skippAction = nullptr);

    // A fake or network advertisement is on screen: time and sound stop while it is.
    static bool isShowing();
    static void SetShowing(bool showing);

    // Starts a rewarded video with a result callback; false when none can be shown.
    std::function<bool(ResultCallback)> RewardAdsOperator;

    // Work for the main thread's next frame step, from any thread (appended in order).
    static void AppendHandleRewardAdsAction(std::function<void()> action);
    // Work for the main thread 5 seconds after it is handed over (one slot).
    static void SetHandleRewardAdsActionDelayed(std::function<void()> action);

    // Raised with the banner height in pixels whenever the controller sets it.
    engine::Event<float> OnSetAdBannerHeight;

    // ---- State, for tests and screens. ----
    bool Inited() const { return inited; }
    bool IsBannerLoaded() const { return isBannerLoaded; }
    bool HasInterstitial() const { return static_cast<bool>(interstitial); }
    bool HasBanner() const { return static_cast<bool>(banner); }
    int ShowCount(AdsEvent adsEvent) const;
    FakeAdsPanel* FakePanel() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine StartRoutine();
    engine::Routine ShowAfter(float seconds);
    engine::Routine BannerSchedule(float periodMs);
    engine::Routine RunDelayed();
    void ShowNow();
    void RequestInterstitial();
    void RequestBanner(float periodMs);
    engine::AdRequest MakeRequest() const;

    std::string bannerId, interId, rewardId;
    bool inited = false;
    bool isBannerLoaded = false;
    bool m_isBannerVisible = true;
    bool started = false;
    std::unique_ptr<engine::InterstitialAd> interstitial;
    int interstitialClosedHandler = 0;
    std::unique_ptr<engine::BannerView> banner;
    std::map<AdsEvent, Rule> rulesIndex;
    std::map<AdsEvent, int> showCount;
    engine::RoutineHandle RewardAdsActionDelayedRoutine;
    engine::Ref<FakeAdsPanel> fakePanel;
    int panelHandler = 0;
    // Banner and interstitial events waiting for the main thread; shared with the
    // handlers, which may outlive the controller on the network's thread.
    struct MainThreadQueue {
        std::mutex mutex;
        std::vector<std::function<void()>> actions;
        std::atomic<bool> filled{false};
        void Push(std::function<void()> action);
        std::vector<std::function<void()>> Take();
    };
    std::shared_ptr<MainThreadQueue> mainQueue = std::make_shared<MainThreadQueue>();
};

}  // namespace game
