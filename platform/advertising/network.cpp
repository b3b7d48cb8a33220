// The local ad network: settings, the worker thread, loads, the panel and the
// banner.
//
// Requests may come from any thread; they wait in an inbox that the main thread
// takes every frame, where their answers are timed by the engine's real time
// and decided by the seeded generator, so a run with the same settings and
// input gives the same ads. The events themselves are raised on the worker.
// At the end of every frame the main thread waits (briefly, bounded) for the
// worker to finish what it was handed, so that the answers of one frame are
// all in by the next.
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <thread>

#include <fmt/format.h>

#include "platform/advertising.h"
#include "platform/log.h"
#include "platform/settings_list.h"
#include "platform/storage.h"
#include "platform/ui.h"

namespace engine {

namespace {

// Upper limits, in seconds, that SetKey accepts: the first for latency, the second for video,
// interstitial and skip.
constexpr double kMaxLatency = 600.0;
constexpr double kMaxSeconds = 3600.0;
// How long the end of a frame waits for the worker at most.
constexpr double kFrameWaitSeconds = 0.25;

// The function-local static is built on first use. A network copies these settings in its
// constructor, so a later change reaches only networks made afterwards.
AdNetworkSettings& LaunchSettingsStore() {
    static AdNetworkSettings s;
    return s;
}

// A load takes a unit from Idle to Loading and its answer to Loaded or back to Idle; opening the
// panel makes it Showing and closing it Idle. Only a Loaded unit may open a panel, which is why
// one load gives one showing. Banners never become Showing, as their Show only clears a flag.
enum Status : int { Idle = 0, Loading = 1, Loaded = 2, Showing = 3 };

// Both settings readers end here, so the command line and the JSON file accept the same keys and
// ranges. A field of s is written only after its value has passed.
bool SetKey(const std::string& key, double value, AdNetworkSettings& s, std::string& error) {
    // Both limits are allowed. NaN fails the comparisons and is refused like a value out of range.
    auto inRange = [&](double lo, double hi) {
        if (value >= lo && value <= hi) return true;
        error =
            "the value of " + key + " must lie between " + std::to_string(lo) + " and " + std::to_string(hi);
        return false;
    };
    if (key == "fill") {
        if (!inRange(0, 1)) return false;
        s.fill = value;
    } else if (key == "fail") {
        if (!inRange(0, 1)) return false;
        s.fail = value;
    } else if (key == "latency") {
        if (!inRange(0, kMaxLatency)) return false;
        s.latency = value;
    } else if (key == "video") {
        if (!inRange(0, kMaxSeconds)) return false;
        s.videoSeconds = value;
    } else if (key == "interstitial") {
        if (!inRange(0, kMaxSeconds)) return false;
        s.interstitialSeconds = value;
    } else if (key == "skip") {
        if (!inRange(0, kMaxSeconds)) return false;
        s.skipAfter = value;
    } else if (key == "banner") {
        // The range test comes first, so only values that fit an int are cast. 50.5 is refused
        // because it casts to 50.
        if (!inRange(0, 1000) || value != static_cast<int>(value)) {
            error = "the value of banner must be a whole number of pixels up to 1000";
            return false;
        }
        s.bannerHeight = static_cast<int>(value);
    } else if (key == "seed") {
        // The limit is 2^53: up to there a double holds every whole number exactly, so the seed
        // arrives unchanged.
        if (!inRange(0, 9007199254740992.0) ||
            value != static_cast<double>(static_cast<std::uint64_t>(value))) {
            error = "the seed must be a whole number";
            return false;
        }
        s.seed = static_cast<std::uint64_t>(value);
    } else {
        error = "unknown ad setting '" + key + "'";
        return false;
    }
    return true;
}

}  // namespace

// ============================================================================
// CORE
// ============================================================================

namespace adnet {

// Shared by the ad object, the inboxes, the timed list and posted callbacks, so a callback can
// still run after its ad object is gone. The status and flags are atomic because ad objects touch
// them from any thread while the main thread works on them.
struct UnitState {
    AdKind kind = AdKind::Interstitial;
    std::string unitId;  // kept for the network's own bookkeeping, never logged
    AdEvents events;
    std::atomic<int> status{Idle};
    // Unlike status, this stays true through later loads and failures, which keeps a banner on
    // screen while its next ad is fetched.
    std::atomic<bool> everLoaded{false};
    std::atomic<bool> hidden{false};
    std::atomic<bool> destroyed{false};
    // Weak, because the core's inboxes and timed list own units and a strong link back would form
    // a cycle. Once the core is gone, requests through this link do nothing.
    std::weak_ptr<Core> core;
};

// The meeting point of the calling threads, the main thread and the worker. The mutex guards the
// settings, inboxes, banner list, counters and work queue. Post takes the mutex itself, so it must
// not be called with it held.
struct Core {
    std::mutex mutex;
    AdNetworkSettings settings;
    std::uint64_t rngState = 0;
    // From any thread: units asking to load or to show.
    std::vector<std::shared_ptr<UnitState>> loadInbox, showInbox;
    // Main thread only: answers waiting for their time.
    struct Timed {
        // Measured on the real-time clock: a load taken up at 10.0 with a latency of 0.5 is due at
        // 10.5.
        double due;
        std::shared_ptr<UnitState> unit;
    };
    std::vector<Timed> timed;
    std::vector<std::weak_ptr<UnitState>> banners;
    // Indexed by the value of AdKind, so a new kind needs a larger array here and in panels.
    int loads[3] = {0, 0, 0};
    int panels[3] = {0, 0, 0};
    std::atomic<bool> initialized{false};
    std::atomic<float> bannerHeight{50.0f};
    // Something waits in an inbox; the worker was handed work this frame.
    std::atomic<bool> inboxed{false};
    std::atomic<bool> posted{false};
    // Changes whenever what the banner shows may have changed.
    std::atomic<int> bannerVersion{0};

    // The worker; none where the engine wants no service threads.
    std::condition_variable wake, idle;
    std::deque<std::function<void()>> work;
    // True while a callty runs outside the lock; the queue can then be empty although the work is
    // not done.
    bool busy = false;
    bool stop = false;
    std::thread worker;

    // Callbacks run in the order they were posted, on the worker or, without one, in WaitIdle. The
    // posted flag tells OnFrameEnd that there is something to wait for.
    void Post(std::function<void()> fn) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            work.push_back(std::move(fn));
        }
        posted = true;
        wake.notify_one();
    }

    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || !work.empty(); });
            // A stop alone does not end the loop while callbacks are queued; the destructor
            // empties the queue to end it early.
            if (work.empty() && stop) return;
            std::function<void()> fn = std::move(work.front());
            work.pop_front();
            busy = true;
            // The callback runs unlocked because a handler may call LoadAd or Show, which lock
            // this same non-recursive mutex; holding it here would deadlock.
            lock.unlock();
            fn();
            lock.lock();
            busy = false;
            if (work.empty()) idle.notify_all();
        }
    }

    // splitmix64: the same sequence on every platform.
    double Roll() {
        std::uint64_t z = (rngState += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        // The top 53 bits divided by 2^53 give a value from 0 up to but not including 1. A test
        // "roll < chance" therefore never succeeds for chance 0 and always does for chance 1.
        return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
    }
};

}  // namespace adnet

namespace {

// Only queues the request; OnAfterUpdate takes it up on the main thread. The flag is raised after
// the push and under the lock, so whoever sees it and then locks finds the unit.
void AskToLoad(const std::shared_ptr<adnet::UnitState>& u) {
    auto core = u->core.lock();
    if (!core || u->destroyed) return;
    std::lock_guard<std::mutex> lock(core->mutex);
    core->loadInbox.push_back(u);
    core->inboxed = true;
}

// Whether the panel may open is decided later, in OnAfterUpdate, because the panel belongs to the
// main thread.
void AskToShow(const std::shared_ptr<adnet::UnitState>& u) {
    auto core = u->core.lock();
    if (!core || u->destroyed) return;
    std::lock_guard<std::mutex> lock(core->mutex);
    core->showInbox.push_back(u);
    core->inboxed = true;
}

// What a banner shows may have changed.
void Touch(const std::shared_ptr<adnet::UnitState>& u) {
    if (auto core = u->core.lock()) ++core->bannerVersion;
}

std::shared_ptr<adnet::UnitState> NewUnit(AdKind kind, std::string unitId) {
    auto u = std::make_shared<adnet::UnitState>();
    u->kind = kind;
    u->unitId = std::move(unitId);
    // Without a current engine the link stays empty: the ad object can still be used, but its
    // requests go nowhere.
    if (Engine::HasCurrent()) u->core = LocalAdNetwork::Get().core();
    return u;
}

}  // namespace

// ============================================================================
// SETTINGS
// ============================================================================

bool ParseAdSettings(std::string_view text, AdNetworkSettings& out, std::string& error) {
    // Works on a copy, so a bad pair leaves out untouched, and keys that are not named keep their
    // values. "fill=0.7,fail=0.1" changes two fields; a repeated key takes its last value.
    AdNetworkSettings s = out;
    if (text.empty()) {
        error = "an empty ad setting";
        return false;
    }
    for (std::string_view view : SplitSettingsList(text)) {
        const std::string part(view);
        size_t eq = part.find('=');
        // Refuses a part without "=", without a key ("=1") or without a value ("fill=").
        if (eq == std::string::npos || eq == 0 || eq + 1 == part.size()) {
            error = "expected key=value, found '" + part + "'";
            return false;
        }
        std::string key = part.substr(0, eq), value = part.substr(eq + 1);
        char* end = nullptr;
        double v = std::strtod(value.c_str(), &end);
        // strtod alone would also take signs, exponents, hexadecimal and "inf", so the characters
        // are limited to digits and points. The end test catches "1.2.3", where parsing stops at
        // the second point.
        if (!end || *end != '\0' || value.find_first_not_of("0123456789.") != std::string::npos) {
            error = "the value of " + key + " is not a number: '" + value + "'";
            return false;
        }
        if (!SetKey(key, v, s, error)) return false;
    }
    out = s;
    return true;
}

bool ReadAdSettingsFile(const std::string& path, AdNetworkSettings& out, std::string& error) {
    auto doc = Storage::ReadJsonFile(path, &error);
    if (!doc) {
        error = path + ": " + error;
        return false;
    }
    if (!doc->is_object()) {
        error = path + ": the settings must be one JSON object";
        return false;
    }
    // All or nothing, as in ParseAdSettings: out changes only once every key has passed.
    AdNetworkSettings s = out;
    for (auto it = doc->begin(); it != doc->end(); ++it) {
        // A quoted number such as "15" is refused too; negative numbers get past this test but
        // fail the range in SetKey.
        if (!it.value().is_number()) {
            error = path + ": the value of " + it.key() + " is not a number";
            return false;
        }
        if (!SetKey(it.key(), it.value().get<double>(), s, error)) {
            error = path + ": " + error;
            return false;
        }
    }
    out = s;
    return true;
}

void SetLaunchAdSettings(const AdNetworkSettings& settings) {
    LaunchSettingsStore() = settings;
}

const AdNetworkSettings& LaunchAdSettings() {
    return LaunchSettingsStore();
}

// ============================================================================
// AD OBJECTS
// ============================================================================

InterstitialAd::InterstitialAd(std::string adUnitId)
    : state_(NewUnit(AdKind::Interstitial, std::move(adUnitId))) {}
InterstitialAd::~InterstitialAd() {
    Destroy();
}
void InterstitialAd::LoadAd(const AdRequest&) {
    AskToLoad(state_);
}
// Turns false again once a further load is taken up, until that load is answered.
bool InterstitialAd::IsLoaded() const {
    return state_->status == Loaded;
}
void InterstitialAd::Show() {
    AskToShow(state_);
}
void InterstitialAd::Destroy() {
    // From here on new requests are refused, and OnAfterUpdate drops those still waiting.
    state_->destroyed = true;
    state_->events.OnAdLoaded.Clear();
    state_->events.OnAdFailedToLoad.Clear();
    state_->events.OnAdOpening.Clear();
    state_->events.OnAdClosed.Clear();
}
AdEvents& InterstitialAd::events() {
    return state_->events;
}

BannerView::BannerView(std::string adUnitId, AdSize, AdPosition)
    : state_(NewUnit(AdKind::Banner, std::move(adUnitId))) {
    if (auto core = state_->core.lock()) {
        std::lock_guard<std::mutex> lock(core->mutex);
        // Appended, so the list runs from oldest to newest, an order banner() relies on. The list
        // holds weak pointers and does not keep a banner alive.
        core->banners.push_back(state_);
    }
}
BannerView::~BannerView() {
    Destroy();
}
void BannerView::LoadAd(const AdRequest&) {
    AskToLoad(state_);
}
void BannerView::Show() {
    // No panel and no request is involved: banner() reads the flag, and the raised version tells
    // pollers to ask again.
    state_->hidden = false;
    Touch(state_);
}
void BannerView::Hide() {
    state_->hidden = true;
    Touch(state_);
}
void BannerView::Destroy() {
    state_->destroyed = true;
    Touch(state_);
    state_->events.OnAdLoaded.Clear();
    state_->events.OnAdFailedToLoad.Clear();
}
float BannerView::GetHeightInPixels() const {
    auto core = state_->core.lock();
    return core ? core->bannerHeight.load() : 0.0f;
}
AdEvents& BannerView::events() {
    return state_->events;
}

void RewardBasedVideoAd::LoadAd(const AdRequest&, const std::string& adUnitId) {
    if (!state_) return;
    {
        // This block must end before AskToLoad, which locks the same mutex.
        auto core = state_->core.lock();
        if (!core) return;
        std::lock_guard<std::mutex> lock(core->mutex);
        state_->unitId = adUnitId;
    }
    AskToLoad(state_);
}
bool RewardBasedVideoAd::IsLoaded() const {
    return state_ && state_->status == Loaded;
}
void RewardBasedVideoAd::Show() {
    if (state_) AskToShow(state_);
}
AdEvents& RewardBasedVideoAd::events() {
    return state_->events;
}

// ============================================================================
// THE NETWORK
// ============================================================================

LocalAdNetwork& LocalAdNetwork::Get() {
    return Engine::Current().System<LocalAdNetwork>();
}

LocalAdNetwork::LocalAdNetwork() : core_(std::make_shared<adnet::Core>()) {
    core_->settings = LaunchAdSettings();
    core_->rngState = core_->settings.seed;
    // Started after the settings and seed are in place. The thread holds a plain pointer to the
    // core, which is sound because the destructor joins it before letting the core go.
    if (ServiceThreadsWanted()) core_->worker = std::thread([core = core_.get()] { core->Run(); });
    // Built by hand rather than with NewUnit, which would ask the engine for this network while it
    // is still being constructed.
    rewarded_.state_ = std::make_shared<adnet::UnitState>();
    rewarded_.state_->kind = AdKind::RewardedVideo;
    rewarded_.state_->core = core_;
}

LocalAdNetwork::~LocalAdNetwork() {
    {
        std::lock_guard<std::mutex> lock(core_->mutex);
        core_->stop = true;
        // Callbacks not yet started are dropped; one already running is finished before the join
        // returns.
        core_->work.clear();
    }
    core_->wake.notify_all();
    if (core_->worker.joinable()) core_->worker.join();
}

void LocalAdNetwork::Configure(const AdNetworkSettings& settings) {
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->settings = settings;
    // Restarts the generator, so configuring the same seed again repeats the same rolls.
    core_->rngState = settings.seed;
}

AdNetworkSettings LocalAdNetwork::settings() const {
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->settings;
}

void LocalAdNetwork::Initialize(std::function<void()> completion) {
    // Set before the completion is posted, so the completion already sees the network as
    // initialized.
    core_->initialized = true;
    Debug::Log("Ads: the network is starting");
    if (completion) core_->Post(std::move(completion));
}

void LocalAdNetwork::InitializeMediation(const std::string& networkName) {
    Debug::Log("Ads: mediation adapter " + networkName + " started");
}

bool LocalAdNetwork::initialized() const {
    return core_->initialized;
}

float LocalAdNetwork::AdaptiveBannerHeight() const {
    {
        std::lock_guard<std::mutex> lock(core_->mutex);
        if (core_->settings.bannerHeight > 0) return static_cast<float>(core_->settings.bannerHeight);
    }
    // As the anchored adaptive size: about 15% of the width, between 50 and 90, and
    // never more than 15% of the height.
    const float w = static_cast<float>(UiScreen::width()), h = static_cast<float>(UiScreen::height());
    // A window 400 wide and 800 high gives 60. At 800 by 360 the width gives 120, cut to 90, and
    // the height then limits it to 54.
    float px = std::clamp(w * 0.15f, 50.0f, 90.0f);
    // The height limit itself never drops below 32, so a window 100 high still gets 32 rather than
    // 15.
    px = std::min(px, std::max(h * 0.15f, 32.0f));
    return std::round(px);
}

LocalAdNetwork::BannerState LocalAdNetwork::banner() const {
    BannerState b;
    std::lock_guard<std::mutex> lock(core_->mutex);
    // Walks from the newest view back, skipping those gone, destroyed or never loaded. The first
    // one left decides alone: if it is hidden, an older banner does not take its place.
    for (auto it = core_->banners.rbegin(); it != core_->banners.rend(); ++it) {
        auto u = it->lock();
        if (!u || u->destroyed || !u->everLoaded) continue;
        b.visible = !u->hidden;
        b.heightPixels = core_->bannerHeight;
        return b;
    }
    return b;
}

int LocalAdNetwork::LoadsRequested(AdKind kind) const {
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->loads[static_cast<int>(kind)];
}

int LocalAdNetwork::PanelsShown(AdKind kind) const {
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->panels[static_cast<int>(kind)];
}

bool LocalAdNetwork::WaitIdle(double seconds) {
    if (!core_->worker.joinable()) {
        // Without a worker (a page, the checking tools) the callbacks posted this frame
        // run here, at the frame's end, where the worker's would have been handed over.
        for (;;) {
            std::function<void()> fn;
            {
                // The lock covers only the removal, so a callback may post more work, which this
                // loop then runs as well. The time limit is not applied here.
                std::lock_guard<std::mutex> lock(core_->mutex);
                if (core_->work.empty()) return true;
                fn = std::move(core_->work.front());
                core_->work.pop_front();
            }
            fn();
        }
    }
    std::unique_lock<std::mutex> lock(core_->mutex);
    // Both conditions are needed, since a callback being run has already left the queue. The
    // result is false when the time runs out first.
    return core_->idle.wait_for(lock, std::chrono::duration<double>(seconds),
                                [this] { return core_->work.empty() && !core_->busy; });
}

int LocalAdNetwork::BannerVersion() const {
    return core_->bannerVersion;
}

void LocalAdNetwork::OnAfterUpdate() {
    // Done before the early return, so a resized window is noticed even while no ad is active.
    const float bannerPx = AdaptiveBannerHeight();
    if (bannerPx != core_->bannerHeight) {
        core_->bannerHeight = bannerPx;
        ++core_->bannerVersion;
    }
    // Most frames nothing is asked for and nothing falls due.
    if (!core_->inboxed && core_->timed.empty() && !panel_) return;
    // Cleared before the inboxes are taken. A request arriving in between is picked up now and
    // costs one empty pass later; clearing afterwards could lose its signal.
    core_->inboxed = false;
    const double now = Time::realtimeSinceStartup();
    std::vector<std::shared_ptr<adnet::UnitState>> loads, shows;
    AdNetworkSettings s;
    {
        std::lock_guard<std::mutex> lock(core_->mutex);
        // Swapping empties the inboxes under a short lock, and the units are then handled without
        // it, as Post and OpenPanel lock again.
        loads.swap(core_->loadInbox);
        shows.swap(core_->showInbox);
        s = core_->settings;
    }
    for (auto& u : loads) {
        if (u->destroyed) continue;
        {
            std::lock_guard<std::mutex> lock(core_->mutex);
            ++core_->loads[static_cast<int>(u->kind)];
        }
        // A banner keeps showing its last ad while the next one loads.
        if (u->status != Showing) u->status = Loading;
        // Every request gets its own answer, even for the same unit. With latency 0 it is due at
        // once and answered in this same pass.
        core_->timed.push_back({now + s.latency, u});
    }
    // Answers fall due in the order they were asked for.
    for (auto it = core_->timed.begin(); it != core_->timed.end();) {
        if (it->due > now) {
            ++it;
            continue;
        }
        std::shared_ptr<adnet::UnitState> u = it->unit;
        it = core_->timed.erase(it);
        if (u->destroyed) continue;
        // Both rolls are drawn for every answer, so changing one chance does not shift the random
        // sequence of later loads. With fail 0.1 and fill 0.7, rolls of 0.05 and 0.3 give a
        // network error, 0.5 and 0.8 no fill, 0.5 and 0.6 an ad.
        const double failRoll = core_->Roll(), fillRoll = core_->Roll();
        std::string message;
        if (failRoll < s.fail)
            message = "Network error";
        else if (fillRoll >= s.fill)
            message = "No fill";
        if (!message.empty()) {
            // Only a unit still Loading falls back. If two loads were pending and the first was
            // filled, the ad stays Loaded when the second fails.
            if (u->status == Loading) u->status = Idle;
            Debug::Log("Ads: a " + ToString(u->kind) + " load failed (" + message + ")");
            core_->Post([u, message] { u->events.OnAdFailedToLoad(message); });
        } else {
            if (u->status != Showing) u->status = Loaded;
            u->everLoaded = true;
            if (u->kind == AdKind::Banner) ++core_->bannerVersion;
            core_->Post([u] { u->events.OnAdLoaded(); });
        }
    }
    for (auto& u : shows) {
        if (u->destroyed) continue;
        // One panel at a time: of two shows in the same frame the second is refused. A refused
        // request is dropped, not kept for later.
        if (u->status != Loaded || panel_) {
            Debug::LogWarning("Ads: a " + ToString(u->kind) + " cannot be shown now");
            continue;
        }
        OpenPanel(u->kind, u);
    }
    if (panel_) {
        const double dt = Time::unscaledDeltaTime();
        // Unscaled time keeps the countdown running while game time is frozen. The sum stops at
        // the duration, and a negative step counts as zero.
        panel_->elapsed = std::min(panel_->duration, panel_->elapsed + (dt > 0 ? dt : 0));
        // The flag limits the reward to one per panel, as this test holds in every frame until the
        // panel is closed. A skipped video never gets here, because its panel is gone before it
        // finishes.
        if (panel_->kind == AdKind::RewardedVideo && panel_->finished() && !rewardSent_) {
            rewardSent_ = true;
            auto u = panelUnit_;
            core_->Post([u] { u->events.OnAdRewarded(AdReward{}); });
        }
    }
}

void LocalAdNetwork::OnFrameEnd() {
    // The exchange reads and clears the flag in one step, so frames without new callbacks do not
    // wait. Without a worker, this call is what runs the callbacks.
    if (core_->posted.exchange(false)) WaitIdle(kFrameWaitSeconds);
}

void LocalAdNetwork::OpenPanel(AdKind kind, std::shared_ptr<adnet::UnitState> unit) {
    AdNetworkSettings s = settings();
    Panel p;
    p.kind = kind;
    p.duration = kind == AdKind::RewardedVideo ? s.videoSeconds : s.interstitialSeconds;
    // With the default settings an interstitial can be skipped from 2 seconds until its countdown
    // ends at 5, and closed from then on.
    p.skipAfter = kind == AdKind::RewardedVideo ? 0.0 : s.skipAfter;
    panel_ = p;
    panelUnit_ = unit;
    rewardSent_ = false;
    // Leaving Loaded uses up the ad: another Show is refused until a new load has been answered.
    unit->status = Showing;
    {
        std::lock_guard<std::mutex> lock(core_->mutex);
        ++core_->panels[static_cast<int>(kind)];
    }
    const bool video = kind == AdKind::RewardedVideo;
    // Both events go into one callback, so no other callback can come between opening and started.
    core_->Post([unit, video] {
        unit->events.OnAdOpening();
        if (video) unit->events.OnAdStarted();
    });
    panelChanged();
}

void LocalAdNetwork::PressClose() {
    if (panel_ && panel_->canClose()) ClosePanel();
}

void LocalAdNetwork::PressSkip() {
    if (panel_ && panel_->canSkip()) ClosePanel();
}

void LocalAdNetwork::ClosePanel() {
    // Kept in a local because the member is reset before the closed event is posted.
    auto unit = panelUnit_;
    panel_.reset();
    panelUnit_.reset();
    if (unit) {
        unit->status = Idle;
        core_->Post([unit] { unit->events.OnAdClosed(); });
    }
    // Raised last, so handlers on the main thread already find panel() empty.
    panelChanged();
}

}  // namespace engine
