// Sections: hand-over to the main thread | rewarded videos | start-up and frame
// step | interstitials and rules | banner | fake panel.
#include "game/store/admob_controller.h"

#include "game/profile/data_manager.h"
#include "game/store/banner_zone.h"
#include "game/store/fake_ads_panel.h"
#include "game/util/application_ext.h"
#include "platform/log.h"
#include "platform/sound.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_RECORD(AdmobController::Rule) {
    t.Field("adsEvent", &AdmobController::Rule::adsEvent);
    t.Field("skip", &AdmobController::Rule::skip);
    t.Field("rate", &AdmobController::Rule::rate);
    t.Field("delay", &AdmobController::Rule::delay);
    // ShowEvent takes a remainder by `rate` and subtracts `skip` from the call count, so a rate
    // below 1 or a negative skip has no meaning there.
    t.Check([](const AdmobController::Rule& r, CheckContext& ctx) {
        if (r.rate < 1) ctx.Problem("rate", "must be at least 1");
        if (r.skip < 0) ctx.Problem("skip", "cannot be negative");
    });
}

ENGINE_REGISTER(AdmobController) {
    t.Field("isEnabled", &AdmobController::isEnabled);
    t.Field("needAppId", &AdmobController::needAppId);
    t.Field("needRewardId", &AdmobController::needRewardId);
    t.Field("isManualBannerSchedule", &AdmobController::isManualBannerSchedule);
    t.Field("bannerIdAndroid", &AdmobController::bannerIdAndroid);
    t.Field("interIdAndroid", &AdmobController::interIdAndroid);
    t.Field("rewardIdAndroid", &AdmobController::rewardIdAndroid);
    t.Field("bannerIdIos", &AdmobController::bannerIdIos);
    t.Field("interIdIos", &AdmobController::interIdIos);
    t.Field("rewardIdIos", &AdmobController::rewardIdIos);
    t.Field("testDevices", &AdmobController::testDevices);
    t.Field("rules", &AdmobController::rules);
}

// ============================================================================
// HAND-OVER TO THE MAIN THREAD
// ============================================================================

namespace {

// The wait before the delayed slot runs; it spaces out the retries after a failed rewarded load.
constexpr float kDelayedSeconds = 5.0f;
// In milliseconds; BannerSchedule divides by 1000, which gives one load every 60 seconds.
constexpr float kBannerPeriodMs = 60000.0f;

// Shared by the whole process, so the rewarded handlers can fill it without holding a controller.
// `actions` is a queue that keeps every entry, while `delayed` is a single slot in which a later
// action replaces the earlier one.
struct HandOver {
    std::mutex mutex;
    std::vector<std::function<void()>> actions;
    std::function<void()> delayed;
    // Either slot holds something (read without the lock every frame).
    std::atomic<bool> filled{false};
};

HandOver& Slots() {
    static HandOver h;
    return h;
}

// Swaps the queue out under the lock and lets the caller run it unlocked. An action may therefore
// append another one without blocking on the mutex; the new one waits for the next frame.
std::vector<std::function<void()>> TakeActions() {
    std::vector<std::function<void()>> out;
    std::lock_guard<std::mutex> lock(Slots().mutex);
    out.swap(Slots().actions);
    // The flag covers both slots, so it must stay set while a delayed action is still waiting.
    Slots().filled = static_cast<bool>(Slots().delayed);
    return out;
}

std::function<void()> TakeDelayed() {
    std::lock_guard<std::mutex> lock(Slots().mutex);
    std::function<void()> out = std::move(Slots().delayed);
    // A moved-from std::function is left in an unspecified state; the assignment makes it truly
    // empty, which HasDelayed relies on.
    Slots().delayed = nullptr;
    Slots().filled = !Slots().actions.empty();
    return out;
}

// `filled` cannot tell which of the two slots is in use, so this looks at the delayed one under
// the lock.
bool HasDelayed() {
    std::lock_guard<std::mutex> lock(Slots().mutex);
    return static_cast<bool>(Slots().delayed);
}

// Whether an advertisement is up, for the network (and so the engine) it was set in.
struct Showing {
    bool on = false;
    std::weak_ptr<adnet::Core> network;
};
Showing g_showing;

// A flag left over from an earlier engine does not count: its network either has expired, so that
// lock() gives null, or differs from the current one.
bool ShowingHere() {
    return g_showing.on && Engine::HasCurrent() && g_showing.network.lock() == LocalAdNetwork::Get().core();
}

}  // namespace

void AdmobController::AppendHandleRewardAdsAction(std::function<void()> action) {
    if (!action) return;
    std::lock_guard<std::mutex> lock(Slots().mutex);
    Slots().actions.push_back(std::move(action));
    Slots().filled = true;
}

// Replaces whatever was waiting; an empty action clears the slot.
void AdmobController::SetHandleRewardAdsActionDelayed(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(Slots().mutex);
    Slots().delayed = std::move(action);
    Slots().filled = static_cast<bool>(Slots().delayed) || !Slots().actions.empty();
}

// The ad handlers hold this queue through a shared pointer, so a late event can still push after
// the controller is gone; the action is then simply not run.
void AdmobController::MainThreadQueue::Push(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(mutex);
    actions.push_back(std::move(action));
    filled = true;
}

std::vector<std::function<void()>> AdmobController::MainThreadQueue::Take() {
    std::vector<std::function<void()>> out;
    // Avoids the lock in the usual empty frame. A push that just misses this test is picked up in
    // the next frame.
    if (!filled) return out;
    std::lock_guard<std::mutex> lock(mutex);
    out.swap(actions);
    filled = false;
    return out;
}

// ============================================================================
// REWARDED VIDEOS
// ============================================================================

namespace {

// The set-up belongs to one network; a new engine's network starts it afresh.
struct RewardState {
    std::mutex mutex;
    std::weak_ptr<adnet::Core> network;
    bool inited = false;
    std::string rewardId;
    std::function<AdRequest()> getAdRequest;
    AdmobController::ResultCallback callback;
    // Atomic because ad events reset it from their own handlers while the main thread counts it
    // up.
    std::atomic<int> attempts{0};
    std::atomic<bool> wasRewarded{false};
};

RewardState& Reward() {
    static RewardState r;
    return r;
}

// Compares the network stored at set-up with the current one; the weak pointer lets the old
// network die without being kept alive by this state.
bool RewardBelongsToCurrentNetwork() {
    RewardState& r = Reward();
    if (!r.inited || !Engine::HasCurrent()) return false;
    return r.network.lock() == LocalAdNetwork::Get().core();
}

}  // namespace

// Forgets the set-up and drops all handed-over actions, so that callbacks of an old network do not
// run in a new engine. It locks the reward state first and the hand-over second; code that needs
// both locks must keep that order.
void AdmobController::AdmobReward::Reset() {
    RewardState& r = Reward();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.inited = false;
    r.network.reset();
    r.callback = nullptr;
    r.getAdRequest = nullptr;
    r.attempts = 0;
    r.wasRewarded = false;
    std::lock_guard<std::mutex> slots(Slots().mutex);
    Slots().actions.clear();
    Slots().delayed = nullptr;
    Slots().filled = false;
}

void AdmobController::AdmobReward::Init(const std::string& rewardId,
                                        std::function<AdRequest()> getAdRequest) {
    // Repeated calls on the same network do nothing, so the handlers below are not added twice. A
    // different `rewardId` is likewise ignored until Reset.
    if (RewardBelongsToCurrentNetwork()) return;
    // Must come before the lock below, since Reset takes the same non-recursive mutex.
    Reset();
    RewardState& r = Reward();
    LocalAdNetwork& network = LocalAdNetwork::Get();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.inited = true;
        r.network = network.core();
        r.rewardId = rewardId;
        r.getAdRequest = std::move(getAdRequest);
    }
    AdEvents& e = network.RewardedVideo().events();
    e.OnAdLoaded.Add([] { Reward().attempts = 0; });
    e.OnAdFailedToLoad.Add([](const std::string& message) {
        AppendHandleRewardAdsAction(
            [message] { Debug::LogWarning("REWARDED VIDEO LOADING FAIL: " + message); });
        // Retries after the delay instead of at once. As the slot holds one action, several
        // failures during the wait still lead to one retry.
        SetHandleRewardAdsActionDelayed([] { RequestRewardBasedVideo(); });
    });
    // Cleared at the start of each video, so a reward from the previous one cannot make this one's
    // early closing look like a success.
    e.OnAdStarted.Add([] { Reward().wasRewarded = false; });
    e.OnAdRewarded.Add([](const AdReward&) {
        AppendHandleRewardAdsAction([] {
            RewardState& s = Reward();
            if (!s.callback) return;
            // Set in the queued action rather than in the handler. The closing action queued after
            // it then sees the flag and does not report Skipped on top of Finished.
            s.wasRewarded = true;
            // Calls a copy, because the callback may itself start another video through ShowReward
            // and so replace the stored one while it runs.
            ResultCallback cb = s.callback;
            cb(ShowResult::Finished);
            RequestRewardBasedVideo();
        });
    });
    e.OnAdClosed.Add([] {
        AppendHandleRewardAdsAction([] {
            RewardState& s = Reward();
            // Closing counts as Skipped when no reward came first. After a reward the next video
            // has already been requested, so nothing more is done here.
            if (s.wasRewarded || !s.callback) return;
            ResultCallback cb = s.callback;
            cb(ShowResult::Skipped);
            RequestRewardBasedVideo();
        });
    });
    r.attempts = 0;
    // Comes after all handlers are attached, so the outcome of the first load is not missed.
    RequestRewardBasedVideo();
}

void AdmobController::AdmobReward::RequestRewardBasedVideo() {
    if (!RewardBelongsToCurrentNetwork()) return;
    RewardState& r = Reward();
    // Counts requests since the last successful load: the first request makes it 1, a retry after
    // one failure 2, and OnAdLoaded puts it back to 0.
    ++r.attempts;
    AdRequest request = r.getAdRequest ? r.getAdRequest() : AdRequest{};
    LocalAdNetwork::Get().RewardedVideo().LoadAd(request, r.rewardId);
}

bool AdmobController::AdmobReward::ShowReward(ResultCallback callback) {
    if (!RewardBelongsToCurrentNetwork()) return false;
    // Stored before Show, so that events raised by the video find the new callback. When the
    // result is false no video was started, and this call does not invoke the callback.
    Reward().callback = std::move(callback);
    RewardBasedVideoAd& video = LocalAdNetwork::Get().RewardedVideo();
    if (!video.IsLoaded()) return false;
    video.Show();
    return true;
}

bool AdmobController::AdmobReward::IncentivizedAvailable() {
    // Development builds report a video as available even when none is loaded; ShowReward still
    // requires a loaded one.
    if (ApplicationExt::IsDevelopment()) return true;
    return RewardBelongsToCurrentNetwork() && LocalAdNetwork::Get().RewardedVideo().IsLoaded();
}

int AdmobController::AdmobReward::attemptsToLoadRewardBasedVideo() {
    return Reward().attempts;
}

bool AdmobController::AdmobReward::wasCurrentVideoRewarded() {
    return Reward().wasRewarded;
}

bool AdmobController::IncentivizedAvailable() const {
    return needRewardId && !rewardId.empty() && AdmobReward::IncentivizedAvailable();
}

// ============================================================================
// START-UP AND FRAME STEP
// ============================================================================

void AdmobController::Awake() {
    if (Transform* child = transform().Find("AdCanvas"))
        if (FakeAdsPanel* panel = child->gameObject().GetComponentInChildren<FakeAdsPanel>(true)) {
            fakePanel = Ref<FakeAdsPanel>(panel);
            SetShowing(false);
            panel->SetShown(false);
        }
    // A callable placeholder that answers "not shown" until StartRoutine has decided whether
    // rewarded videos are set up.
    RewardAdsOperator = [](ResultCallback) { return false; };
}

void AdmobController::Start() {
    StartCoroutine(StartRoutine());
}

Routine AdmobController::StartRoutine() {
    AdmobController* live = Instance();
    // A duplicate removes its own object before `started` is set, so its Update and OnDestroy
    // leave the network and the queues alone.
    if (live != this) {
        Destroy(&gameObject());
        co_return;
    }
    started = true;
    // Applies to the root of the hierarchy, so the controller and everything beside it under that
    // root survive a scene change.
    DontDestroyOnLoad(&transform().root()->gameObject());
    co_await NextFrame{};
    rulesIndex.clear();
    showCount.clear();
    // The first rule listed for an event wins; later ones for the same event are ignored. Each
    // event's counter starts at 0.
    for (const Rule& r : rules)
        if (!rulesIndex.count(r.adsEvent)) {
            rulesIndex[r.adsEvent] = r;
            showCount[r.adsEvent] = 0;
        }
    bannerId = bannerIdAndroid;
    interId = interIdAndroid;
    rewardId = rewardIdAndroid;
    LocalAdNetwork& network = LocalAdNetwork::Get();
    if (needAppId) network.Initialize([] {});
    network.InitializeMediation("mediation");
    // The network's panel stands for the phone leaving the game: time and sound stop.
    panelHandler = network.panelChanged.Add([] { SetShowing(LocalAdNetwork::Get().panel().has_value()); });
    if (!needRewardId || rewardId.empty()) {
        RewardAdsOperator = [](ResultCallback) { return false; };
    } else {
        AdmobReward::Init(rewardId, [this] { return MakeRequest(); });
        RewardAdsOperator = [](ResultCallback callback) {
            return AdmobReward::ShowReward(std::move(callback));
        };
    }
    // Checked after the rewarded set-up on purpose of order: disabled ads stop the banner and
    // interstitials, while rewarded videos remain usable.
    if (DataManager::Instance()->IsAdsDisabled())
        isEnabled = false;
    else
        Init(true);
}

void AdmobController::OnDestroy() {
    // A controller that never started has no handler to remove, and without a current engine there
    // is no network to remove it from.
    if (!started || !Engine::HasCurrent()) return;
    if (LocalAdNetwork* network = Engine::Current().FindSystem<LocalAdNetwork>())
        network->panelChanged.Remove(panelHandler);
    if (interstitial) interstitial->Destroy();
    if (banner) banner->Destroy();
}

void AdmobController::Update() {
    if (!started) return;
    // Queued actions run in the order they arrived.
    if (Slots().filled)
        for (auto& action : TakeActions())
            action();
    // Interstitial and banner events arrive here, after the rewarded actions of the same frame.
    // Actions pushed while this loop runs wait for the next frame.
    for (auto& action : mainQueue->Take())
        action();
    // One wait at a time: while RunDelayed is running, a newly set delayed action does not start a
    // second one.
    if (Slots().filled && HasDelayed() && !RewardAdsActionDelayedRoutine.running())
        RewardAdsActionDelayedRoutine = StartCoroutine(RunDelayed());
}

Routine AdmobController::RunDelayed() {
    co_await Seconds{kDelayedSeconds};
    // The slot is read after the wait, not before. An action set at second 0 and replaced at
    // second 3 therefore runs in its replaced form at second 5.
    std::function<void()> action = TakeDelayed();
    // Cleared before the action runs, so that Update can start a new wait if the action leads to
    // another delayed one.
    RewardAdsActionDelayedRoutine = RoutineHandle();
    if (action) action();
}

AdRequest AdmobController::MakeRequest() const {
    AdRequestBuilder b;
    b.AddTestDevice("SIMULATOR");
    for (const std::string& d : testDevices)
        b.AddTestDevice(d);
    return b.Build();
}

void AdmobController::Init(bool need) {
    if (!need) {
        RemoveAds();
        return;
    }
    // The interstitial is requested ahead of need, since ShowNow can only show one that has
    // finished loading.
    inited = true;
    RequestInterstitial();
    RequestBanner(kBannerPeriodMs);
}

// ============================================================================
// INTERSTITIALS AND RULES
// ============================================================================

void AdmobController::RequestInterstitial() {
    if (!isEnabled) return;
    // Each request uses a new ad object, so the previous one is released first.
    if (interstitial) interstitial->Destroy();
    interstitial = std::make_unique<InterstitialAd>(interId);
    AdEvents& e = interstitial->events();
    // The handler needs its own id to remove itself, but Add returns that id only after the
    // handler has been built. The shared box is captured empty and filled by the assignment below.
    std::shared_ptr<int> openingHandler = std::make_shared<int>(0);
    // Used by the queued actions to recognise the ad. They compare it with the current one before
    // touching it, so an event of a replaced ad is dropped without following the old pointer.
    InterstitialAd* ad = interstitial.get();
    std::shared_ptr<MainThreadQueue> queue = mainQueue;
    // Handlers run on the network's thread; what they change is changed on ours, in
    // the frame step, where the controller is known to be alive.
    *openingHandler = e.OnAdOpening.Add([this, queue, ad, openingHandler] {
        queue->Push([this, ad, openingHandler] {
            if (interstitial.get() == ad) ad->events().OnAdOpening.Remove(*openingHandler);
        });
    });
    interstitialClosedHandler = e.OnAdClosed.Add([this, queue, ad] {
        queue->Push([this, ad] {
            if (!isEnabled || interstitial.get() != ad) return;
            ad->events().OnAdClosed.Remove(interstitialClosedHandler);
            // Loads the next interstitial once this one is closed. It runs from Update, so the old
            // ad is not destroyed in the middle of its own event.
            RequestInterstitial();
        });
    });
    interstitial->LoadAd(MakeRequest());
}

void AdmobController::Show(float time) {
    if (!isEnabled) {
        Debug::Log("ADS: Disabled.");
        return;
    }
    // A zero or negative time shows the ad within this call; a positive one goes through a
    // coroutine.
    if (time > 0)
        StartCoroutine(ShowAfter(time));
    else
        ShowNow();
}

Routine AdmobController::ShowAfter(float seconds) {
    co_await Seconds{seconds};
    ShowNow();
}

void AdmobController::ShowNow() {
    // The fake panel does not replace the real advertisement: the code goes on and also shows a
    // loaded interstitial.
    if (ApplicationExt::IsDevelopment()) ShowFakeAd("Interstitial");
    // A request that comes too early is dropped, not remembered; the next chance is the next call.
    if (!interstitial || !interstitial->IsLoaded()) {
        Debug::Log("ADS: Interstitial is null or not yet loaded.");
        return;
    }
    Debug::LogError("ADS: Interstitial starts.");
    interstitial->Show();
}

// Counts the call and shows an ad on every `rate`-th one after the first `skip`. With skip 2 and
// rate 3, calls 1 and 2 give n = -1 and 0 and are skipped, calls 3 and 4 give 1 and 2 and show
// nothing, call 5 gives 3 and shows, and the next is call 8.
void AdmobController::ShowEvent(AdsEvent adsEvent) {
    const std::string name = ToString(adsEvent);
    auto rule = rulesIndex.find(adsEvent);
    if (rule == rulesIndex.end()) {
        Debug::LogError("ADS: \"" + name + "\": Rule is not defined!");
        return;
    }
    const Rule& r = rule->second;
    // Counted before Show looks at `isEnabled`, so the counter also advances while ads are
    // disabled.
    const int count = ++showCount[adsEvent];
    const int n = count - r.skip;
    Debug::Log("ADS: \"" + name + "\": Counter = " + std::to_string(n) +
               ", Rate = " + std::to_string(r.rate) + ".");
    if (n <= 0) {
        Debug::Log("ADS: \"" + name + "\": " + std::to_string(count) + " call is skipped (first " +
                   std::to_string(r.skip) + " calls are skipped).");
        return;
    }
    // The first test keeps a zero rate from reaching the remainder, which would divide by zero.
    if (r.rate < 1 || n % r.rate != 0) return;
    Debug::Log("ADS: \"" + name + "\": Counter is multiple of " + std::to_string(r.rate) +
               ", so ADS is meant to be shown.");
    Show(r.delay);
}

// Includes the skipped calls, so this is the number of ShowEvent calls, not of ads shown. An event
// without a rule gives 0.
int AdmobController::ShowCount(AdsEvent adsEvent) const {
    auto it = showCount.find(adsEvent);
    return it == showCount.end() ? 0 : it->second;
}

void AdmobController::RemoveAds() {
    // Set before the height is given back, so that a banner load finishing later sees it and does
    // not claim the zone again. Rewarded videos do not depend on this flag.
    isEnabled = false;
    if (banner) banner->Hide();
    SetAdBannerHeight(0);
}

// ============================================================================
// BANNER
// ============================================================================

float AdmobController::AdBannerHeight() const {
    return UpdateBannerZone::Instance()->AdBannerHeight();
}

void AdmobController::SetAdBannerHeight(float pixels) {
    // Stored before the notification, so a listener that asks for the height gets the new value.
    UpdateBannerZone::Instance()->SetAdBannerHeight(pixels);
    OnSetAdBannerHeight(pixels);
}

void AdmobController::RequestBanner(float periodMs) {
    if (!isEnabled) {
        Debug::Log("ADS: Banner NOT REQUIRED (ads disabled).");
        return;
    }
    // The view and its handlers are created once; later requests load into the same view.
    if (!banner) {
        banner =
            std::make_unique<BannerView>(bannerId, AdSize::AnchoredAdaptiveFullWidth(), AdPosition::Bottom);
        BannerView* view = banner.get();
        std::shared_ptr<MainThreadQueue> queue = mainQueue;
        view->events().OnAdLoaded.Add([this, queue, view] {
            queue->Push([this, view] {
                // The event may be handled after the view has been replaced or released, so the
                // pointer is compared before it is used.
                if (banner.get() != view) return;
                // Advertising removed while the load was under way: the zone stays given back.
                if (m_isBannerVisible && isEnabled) SetAdBannerHeight(view->GetHeightInPixels());
                // Set even while the banner is hidden, so that SetBannerVisible can claim the zone
                // later without a new load.
                isBannerLoaded = true;
                Debug::Log("ADS: Banner LoadAd SUCCESS.");
            });
        });
        view->events().OnAdFailedToLoad.Add(
            [queue](const std::string&) { queue->Push([] { Debug::Log("ADS: Banner LoadAd FAILED."); }); });
        // Visibility may have been switched off before there was a view; the new one has to take
        // over that state.
        if (!m_isBannerVisible) view->Hide();
    }
    if (isManualBannerSchedule)
        StartCoroutine(BannerSchedule(periodMs));
    else
        banner->LoadAd(MakeRequest());
}

Routine AdmobController::BannerSchedule(float periodMs) {
    for (;;) {
        // Tested on every round, so the loop keeps running with ads disabled but loads nothing.
        // The first load happens at once, the wait comes after it.
        if (banner && isEnabled) banner->LoadAd(MakeRequest());
        co_await Seconds{periodMs / 1000.0f};
    }
}

void AdmobController::SetBannerVisible(bool visible) {
    if (visible == m_isBannerVisible) return;
    m_isBannerVisible = visible;
    // With ads disabled a request to show takes the other branch: the wish is recorded, but the
    // banner stays hidden and the height is 0.
    if (visible && isEnabled) {
        if (banner) banner->Show();
        // Before the first load no height is claimed here; the OnAdLoaded action does it once the
        // banner has arrived.
        if (isBannerLoaded && banner) SetAdBannerHeight(banner->GetHeightInPixels());
    } else {
        if (banner) banner->Hide();
        SetAdBannerHeight(0);
    }
}

// ============================================================================
// FAKE PANEL
// ============================================================================

bool AdmobController::isShowing() {
    return ShowingHere();
}

// Acts only on a change, so that closing a panel that was not up leaves a time scale
// someone else set (a pausing tip) alone.
void AdmobController::SetShowing(bool showing) {
    if (!Engine::HasCurrent() || showing == ShowingHere()) return;
    g_showing.on = showing;
    // Remembers which network the flag belongs to, so that it lapses with its engine.
    g_showing.network = LocalAdNetwork::Get().core();
    // Closing sets the time scale and the volume to 1, not to the values they had before the
    // advertisement.
    Time::SetTimeScale(showing ? 0.0f : 1.0f);
    SoundManager::Instance().SetMasterVolume(showing ? 0.0f : 1.0f);
}

FakeAdsPanel* AdmobController::FakePanel() const {
    return fakePanel.get();
}

void AdmobController::ShowFakeAd(const std::string& message, std::function<void()> finishAction,
                                 std::function<void()> cancelAction, std::function<void()> skippAction) {
    FakeAdsPanel* panel = fakePanel.get();
    // Without a panel none of the three callbacks is called, so a caller must not count on getting
    // an answer.
    if (!panel) {
        Debug::LogWarning("ADS: no fake advertisement panel (\"AdCanvas\") to show \"" + message + "\"");
        return;
    }
    SetShowing(true);
    // The closing handler keeps a Ref instead of the raw pointer, so it can test whether the panel
    // still exists. Time and sound are restored either way.
    Ref<FakeAdsPanel> ref(panel);
    panel->Init(message, std::move(finishAction), std::move(cancelAction), std::move(skippAction), [ref] {
        SetShowing(false);
        if (ref) ref->SetShown(false);
    });
    panel->SetShown(true);
}

}  // namespace game
