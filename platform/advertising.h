// Advertising: a banner, interstitials and rewarded videos from an ad network,
// with its callbacks delivered from the network's own worker thread.
//
// `LocalAdNetwork` stands where a phone's ad network would be. Loads answer
// after a latency of real time, filled or not, or failing, by the configured
// chances (`--ads fill=0.7,fail=0.1`, or a settings file); decisions come from a
// seeded generator, so a run can be repeated. Every ad event (loaded, failed,
// opening, started, rewarded, closed) is raised on the worker thread, as a
// phone's network does: handlers must hand game work over to the main thread.
// An engine made without service threads (a page, the checking tools) raises
// them on the main thread at the end of the frame instead, in the same order.
// A shown interstitial or video covers the game with the network's panel: a
// countdown of real time, a close button once it has run out and a skip
// button; the game draws the panel from `panel()` and forwards the presses. A
// video watched to its end is rewarded, then closed; skipped, it is only
// closed. The banner's place and pixel height are read from `banner()`. Ad unit
// identifiers and test devices are never written to the log.
//
// Sections: requests and sizes | ad events | ad objects | settings | the network.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect.h"
#include "platform/scene.h"

namespace engine {

namespace adnet {
struct Core;
struct UnitState;
}  // namespace adnet

// ============================================================================
// REQUESTS AND SIZES
// ============================================================================

struct AdRequest {
    // Devices that get test ads ("SIMULATOR" for an emulator, or 32 hexadecimal digits).
    std::vector<std::string> testDevices;
};

class AdRequestBuilder {
public:
    AdRequestBuilder& AddTestDevice(std::string id) {
        request_.testDevices.push_back(std::move(id));
        return *this;
    }
    AdRequest Build() const { return request_; }

private:
    AdRequest request_;
};

ENGINE_ENUM(AdPosition, Top = 0, Bottom = 1)

// The anchored adaptive size: the full screen width, a height the network picks.
struct AdSize {
    bool fullWidth = true;
    static AdSize AnchoredAdaptiveFullWidth() { return AdSize{}; }
};

struct AdReward {
    std::string type = "coins";
    double amount = 1;
};

// ============================================================================
// AD EVENTS
// ============================================================================

// A callback list that may be raised from any thread; handlers run on the raising
// thread. Handlers added or removed while it is raised count from the next raise.
template <class... A>
class AdEvent {
public:
    using Handler = std::function<void(A...)>;
    int Add(Handler h) {
        std::lock_guard<std::mutex> lock(mutex_);
        handlers_.push_back({++next_, std::make_shared<Handler>(std::move(h))});
        return next_;
    }
    void Remove(int id) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
            if (it->first == id) {
                handlers_.erase(it);
                return;
            }
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        handlers_.clear();
    }
    size_t size() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return handlers_.size();
    }
    void operator()(A... args) const {
        std::vector<std::shared_ptr<Handler>> snapshot;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto& h : handlers_)
                snapshot.push_back(h.second);
        }
        for (auto& h : snapshot)
            (*h)(args...);
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, std::shared_ptr<Handler>>> handlers_;
    int next_ = 0;
};

// ============================================================================
// AD OBJECTS
// ============================================================================

ENGINE_ENUM(AdKind, Banner = 0, Interstitial = 1, RewardedVideo = 2)

// The events every ad object has. `OnAdFailedToLoad` carries the network's message.
struct AdEvents {
    AdEvent<> OnAdLoaded;
    AdEvent<const std::string&> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<> OnAdStarted;
    AdEvent<const AdReward&> OnAdRewarded;
    AdEvent<> OnAdClosed;
    AdEvent<> OnAdLeavingApplication;
};

// A full-screen ad between two parts of the game. One load gives one showing.
// Made on the main thread (it joins the current engine's network), then usable
// from any thread.
class InterstitialAd {
public:
    explicit InterstitialAd(std::string adUnitId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    // Opens the network's panel when loaded; otherwise does nothing.
    void Show();
    // Forgets every handler; nothing is raised for this ad any more.
    void Destroy();
    AdEvents& events();

private:
    std::shared_ptr<adnet::UnitState> state_;
};

// A strip at the top or bottom of the screen. Shown once loaded unless hidden.
// Made on the main thread, then usable from any thread.
class BannerView {
public:
    BannerView(std::string adUnitId, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void Destroy();
    // The banner's height in screen pixels (the adaptive height for the current window).
    float GetHeightInPixels() const;
    AdEvents& events();

private:
    std::shared_ptr<adnet::UnitState> state_;
};

// The network's one rewarded-video object (LocalAdNetwork::RewardedVideo()).
// Usable from any thread.
class RewardBasedVideoAd {
public:
    void LoadAd(const AdRequest& request, const std::string& adUnitId);
    bool IsLoaded() const;
    // Opens the network's panel when a video is loaded; otherwise does nothing.
    void Show();
    AdEvents& events();

private:
    friend class LocalAdNetwork;
    std::shared_ptr<adnet::UnitState> state_;
};

// ============================================================================
// SETTINGS
// ============================================================================

struct AdNetworkSettings {
    // Chance that a load finds an ad (0..1); otherwise it fails with "No fill".
    double fill = 1.0;
    // Chance that a load fails with a network error (0..1), tried before the fill.
    double fail = 0.0;
    // Seconds of real time before a load answers.
    double latency = 0.5;
    // Seconds a rewarded video runs, and an interstitial counts down.
    double videoSeconds = 15.0;
    double interstitialSeconds = 5.0;
    // Seconds before an interstitial may be skipped (a video may be skipped at once).
    double skipAfter = 2.0;
    // The banner's height in pixels; 0 picks the adaptive height for the window.
    int bannerHeight = 0;
    // Seed of the generator behind fill and failures.
    std::uint64_t seed = 1;
};

// Reads "key=value" pairs separated by commas: fill, fail, latency, video,
// interstitial, skip, banner, seed. False with `error` filled on anything else.
bool ParseAdSettings(std::string_view text, AdNetworkSettings& out, std::string& error);
// Reads a JSON settings file with the same keys ("video": 15, ...).
bool ReadAdSettingsFile(const std::string& path, AdNetworkSettings& out, std::string& error);
void SetLaunchAdSettings(const AdNetworkSettings& settings);
const AdNetworkSettings& LaunchAdSettings();

// ============================================================================
// THE NETWORK
// ============================================================================

class LocalAdNetwork : public EngineSystem {
public:
    // The current engine's network.
    static LocalAdNetwork& Get();

    LocalAdNetwork();
    ~LocalAdNetwork() override;

    void Configure(const AdNetworkSettings& settings);
    AdNetworkSettings settings() const;

    // Starts the network; `completion` is called from the worker thread.
    void Initialize(std::function<void()> completion);
    // Starts the adapter of another network that fills through this one.
    void InitializeMediation(const std::string& networkName);
    bool initialized() const;

    RewardBasedVideoAd& RewardedVideo() { return rewarded_; }

    // The full-screen panel of a shown interstitial or video.
    struct Panel {
        AdKind kind = AdKind::Interstitial;
        double duration = 0;
        double elapsed = 0;
        double skipAfter = 0;
        double secondsLeft() const { return duration > elapsed ? duration - elapsed : 0; }
        bool finished() const { return elapsed >= duration; }
        bool canClose() const { return finished(); }
        bool canSkip() const { return !finished() && elapsed >= skipAfter; }
    };
    const std::optional<Panel>& panel() const { return panel_; }
    // The close button (once the countdown has run out) and the skip button.
    void PressClose();
    void PressSkip();
    // Raised on the main thread when the panel opens or closes.
    Event<> panelChanged;

    struct BannerState {
        bool visible = false;
        float heightPixels = 0;
        AdPosition position = AdPosition::Bottom;
    };
    // The banner on screen (the newest banner view that has loaded and is not hidden).
    BannerState banner() const;
    // The adaptive banner height for the current window, in pixels.
    float AdaptiveBannerHeight() const;
    // Changes whenever what banner() answers may have changed.
    int BannerVersion() const;

    // Counters for tests: loads asked for and panels opened, by kind.
    int LoadsRequested(AdKind kind) const;
    int PanelsShown(AdKind kind) const;
    // Waits until the worker has run everything handed to it; false after `seconds`.
    bool WaitIdle(double seconds = 2.0);

    void OnAfterUpdate() override;
    void OnFrameEnd() override;

    // Internal: the state ad objects share with the network.
    const std::shared_ptr<adnet::Core>& core() const { return core_; }

private:
    void OpenPanel(AdKind kind, std::shared_ptr<adnet::UnitState> unit);
    void ClosePanel();

    std::shared_ptr<adnet::Core> core_;
    RewardBasedVideoAd rewarded_;
    std::optional<Panel> panel_;
    std::shared_ptr<adnet::UnitState> panelUnit_;
    bool rewardSent_ = false;
};

}  // namespace engine
