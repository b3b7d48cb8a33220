// The local ad network: loads by fill and failure, events on the worker
// thread (or, without service threads, on the main one, alike), the full-screen
// panel's countdown, close and skip, and the banner.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/advertising.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "storage/temp_dir.h"
#include "store/quick_ads.h"
#include "store/service_forms.h"

using namespace engine;

namespace {

// Notes the events of one ad object with the thread each came on.
class Recorder {
public:
    // The handlers hold `this` and are not taken off again, so the recorder must stay at one
    // address and no event may be raised after it is gone.
    explicit Recorder(AdEvents& e) {
        e.OnAdLoaded.Add([this] { Note("loaded"); });
        e.OnAdFailedToLoad.Add([this](const std::string& m) { Note("failed: " + m); });
        e.OnAdOpening.Add([this] { Note("opening"); });
        e.OnAdStarted.Add([this] { Note("started"); });
        e.OnAdRewarded.Add([this](const AdReward&) { Note("rewarded"); });
        e.OnAdClosed.Add([this] { Note("closed"); });
    }
    // Returns a copy made under the lock, so the caller can compare it while the worker may still
    // be adding events.
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    // Whether every event came on the network's worker, or with none on the main thread.
    bool AllWhereTheNetworkRaisesThem(bool worker) {
        // With `worker` true an event on the main thread fails the check; with it false, one on
        // another thread does. An empty list also gives false, so a test in which nothing was
        // raised cannot pass.
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto id : threads_)
            if ((id == main_) == worker) return false;
        return !threads_.empty();
    }
    // Forgets the names only. The threads of earlier events stay and are still covered by the
    // thread check.
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
    }

private:
    // Runs on whichever thread raises the event, which is why the identifier is taken here and
    // both lists change under one lock.
    void Note(std::string what) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(what));
        threads_.push_back(std::this_thread::get_id());
    }
    std::mutex mutex_;
    std::vector<std::string> events_;
    std::vector<std::thread::id> threads_;
    // Taken at construction, so a recorder has to be built on the main thread.
    std::thread::id main_ = std::this_thread::get_id();
};

using storetest::QuickAds;

// Members are built before the constructor's body: first the data folder, then the engine, and
// only then is the network configured. They go in the reverse order, so the engine is gone before
// its folder is removed.
class AdNetworkTest : public storetest::ServiceFormTest {
protected:
    AdNetworkTest() {
        UiScreen::SetSize(1280, 720);
        LocalAdNetwork::Get().Configure(QuickAds());
    }
    ~AdNetworkTest() override { UiScreen::SetSize(1920, 1080); }
    testsupport::TempDataFolder data;
    Engine engine{Config()};
};

QUEN_BOTH_SERVICE_FORMS(AdNetworkTest);

}  // namespace

TEST_P(AdNetworkTest, ALoadAnswersAfterTheLatencyOnTheWorkerThreadOrAtTheFramesEnd) {
    InterstitialAd ad("unit-inter");
    Recorder r(ad.events());
    ad.LoadAd(AdRequest{});
    engine.RunFrames(3);  // 0.05 s
    EXPECT_TRUE(r.Events().empty());
    EXPECT_FALSE(ad.IsLoaded());
    // About 0.15 s have now passed since the request, against 0.05 s at the first check, so the
    // latency must lie between the two.
    engine.RunSeconds(0.1);
    EXPECT_EQ(r.Events(), std::vector<std::string>{"loaded"});
    EXPECT_TRUE(ad.IsLoaded());
    EXPECT_TRUE(r.AllWhereTheNetworkRaisesThem(Threads()));
    EXPECT_EQ(LocalAdNetwork::Get().LoadsRequested(AdKind::Interstitial), 1);
}

TEST_P(AdNetworkTest, FillAndFailureDecideTheLoads) {
    struct Case {
        const char* name;
        double fill, fail;
        const char* first;
    };
    // The last case has both chances at 1 and expects the error, so a failure wins over a fill.
    const Case cases[] = {
        {"always filled", 1.0, 0.0, "loaded"},
        {"never filled", 0.0, 0.0, "failed: No fill"},
        {"always failing", 1.0, 1.0, "failed: Network error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdNetworkSettings s = QuickAds();
        s.fill = c.fill;
        s.fail = c.fail;
        LocalAdNetwork::Get().Configure(s);
        InterstitialAd ad("unit");
        Recorder r(ad.events());
        ad.LoadAd(AdRequest{});
        engine.RunSeconds(0.2);
        EXPECT_EQ(r.Events(), std::vector<std::string>{c.first});
        EXPECT_EQ(ad.IsLoaded(), std::string(c.first) == "loaded");
    }
}

TEST_P(AdNetworkTest, TheSameSeedGivesTheSameAdsAndTheChancesHold) {
    // Plays 400 loads in an engine of its own and turns them into one letter for each ad, in the
    // order of the requests: L loaded, N no fill, E another answer, ? no answer within 0.2 s.
    // Equal strings therefore mean that two runs agreed load by load. The engine is declared
    // first, so the ads and recorders are destroyed before it.
    auto run = [](std::uint64_t seed) {
        Engine e(Config());
        AdNetworkSettings s = QuickAds();
        s.fill = 0.7;
        s.fail = 0.1;
        s.seed = seed;
        LocalAdNetwork::Get().Configure(s);
        std::vector<std::unique_ptr<InterstitialAd>> ads;
        // Held by pointer because a recorder cannot be moved when the vector grows: it owns a
        // mutex, and its handlers keep its address.
        std::vector<std::unique_ptr<Recorder>> recorders;
        for (int i = 0; i < 400; ++i) {
            ads.push_back(std::make_unique<InterstitialAd>("unit"));
            recorders.push_back(std::make_unique<Recorder>(ads.back()->events()));
            ads.back()->LoadAd(AdRequest{});
        }
        e.RunSeconds(0.2);
        std::string outcome;
        for (auto& r : recorders) {
            auto ev = r->Events();
            outcome += ev.empty() ? '?' : ev[0] == "loaded" ? 'L' : ev[0] == "failed: No fill" ? 'N' : 'E';
        }
        return outcome;
    };
    const std::string a = run(7), b = run(7), c = run(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // 400 × 0.63 is 252, so 213 to 291 loads pass; about 40 errors are expected and 21 to 59 pass.
    // The seed is fixed, so a run does not pass or fail by luck.
    const auto loaded = std::count(a.begin(), a.end(), 'L');
    const auto errors = std::count(a.begin(), a.end(), 'E');
    EXPECT_EQ(std::count(a.begin(), a.end(), '?'), 0);
    // 0.9 × 0.7 of the loads fill, 0.1 fail with an error.
    EXPECT_GT(loaded, 400 * 0.63 - 40);
    EXPECT_LT(loaded, 400 * 0.63 + 40);
    EXPECT_GT(errors, 20);
    EXPECT_LT(errors, 60);
}

TEST_P(AdNetworkTest, AnInterstitialCountsDownBeforeItCanBeClosed) {
    LocalAdNetwork& network = LocalAdNetwork::Get();
    InterstitialAd ad("unit");
    Recorder r(ad.events());
    ad.LoadAd(AdRequest{});
    engine.RunSeconds(0.2);
    // Drops "loaded", so that the list compared at the end holds the showing alone.
    r.Clear();
    int changes = 0;
    network.panelChanged.Add([&] { ++changes; });
    ad.Show();
    engine.RunFrames(1);
    ASSERT_TRUE(network.panel().has_value());
    EXPECT_EQ(network.panel()->kind, AdKind::Interstitial);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(network.panel()->canClose());
    EXPECT_FALSE(network.panel()->canSkip());
    network.PressClose();
    network.PressSkip();
    EXPECT_TRUE(network.panel().has_value()) << "neither button works at first";
    // The countdown has two stages: after about 1 s the ad can be skipped while time is still
    // left, and after about 2.1 s it can be closed.
    engine.RunSeconds(1.0);
    EXPECT_TRUE(network.panel()->canSkip());
    EXPECT_GT(network.panel()->secondsLeft(), 0.0);
    engine.RunSeconds(1.1);
    EXPECT_TRUE(network.panel()->canClose());
    EXPECT_DOUBLE_EQ(network.panel()->secondsLeft(), 0.0);
    network.PressClose();
    EXPECT_FALSE(network.panel().has_value());
    // One change for the opening and one for the closing; the running countdown raises none.
    EXPECT_EQ(changes, 2);
    // The panel goes as soon as close is pressed, but its event may come from the worker or at the
    // frame's end, so a frame is run before the list is read.
    engine.RunFrames(1);
    EXPECT_EQ(r.Events(), (std::vector<std::string>{"opening", "closed"}));
    EXPECT_TRUE(r.AllWhereTheNetworkRaisesThem(Threads()));
    EXPECT_FALSE(ad.IsLoaded()) << "one load gives one showing";
    ad.Show();
    engine.RunFrames(1);
    EXPECT_FALSE(network.panel().has_value());
}

TEST_P(AdNetworkTest, AVideoWatchedToTheEndIsRewardedThenClosed) {
    LocalAdNetwork& network = LocalAdNetwork::Get();
    // The network hands out this video by reference, whereas the tests create interstitials
    // themselves; the unit is therefore given with the load.
    RewardBasedVideoAd& video = network.RewardedVideo();
    Recorder r(video.events());
    video.LoadAd(AdRequest{}, "unit-video");
    engine.RunSeconds(0.2);
    ASSERT_TRUE(video.IsLoaded());
    video.Show();
    // Stops short of the video's end, so no reward may have come yet.
    engine.RunSeconds(2.0);
    EXPECT_EQ(r.Events(), (std::vector<std::string>{"loaded", "opening", "started"}));
    // Time stopped by the game does not stop the video.
    Time::SetTimeScale(0);
    // With the scale at 0 game time stands still, so the rest of the countdown has to run on real
    // frame time: 2.0 s and 1.1 s together pass the end.
    engine.RunSeconds(1.1);
    // Put back before the checks, because a failed ASSERT leaves the test at once and would leave
    // time stopped.
    Time::SetTimeScale(1);
    // The reward comes when the video ends, not when the player closes the panel: "closed" is not
    // in the list yet.
    EXPECT_EQ(r.Events().back(), "rewarded");
    ASSERT_TRUE(network.panel()->canClose());
    network.PressClose();
    engine.RunFrames(1);
    EXPECT_EQ(r.Events(), (std::vector<std::string>{"loaded", "opening", "started", "rewarded", "closed"}));
    EXPECT_TRUE(r.AllWhereTheNetworkRaisesThem(Threads()));
}

TEST_P(AdNetworkTest, ASkippedVideoIsOnlyClosed) {
    LocalAdNetwork& network = LocalAdNetwork::Get();
    RewardBasedVideoAd& video = network.RewardedVideo();
    Recorder r(video.events());
    video.LoadAd(AdRequest{}, "unit-video");
    engine.RunSeconds(0.2);
    video.Show();
    engine.RunSeconds(0.5);
    ASSERT_TRUE(network.panel()->canSkip());
    network.PressSkip();
    // Runs on past the video's full length, so a reward that came late after the skip would be
    // noticed.
    engine.RunSeconds(3);
    EXPECT_EQ(r.Events(), (std::vector<std::string>{"loaded", "opening", "started", "closed"}));
    EXPECT_EQ(network.PanelsShown(AdKind::RewardedVideo), 1);
}

TEST_P(AdNetworkTest, NothingIsShownWithoutALoadedAdOrOverAnotherAd) {
    LocalAdNetwork& network = LocalAdNetwork::Get();
    InterstitialAd first("unit"), second("unit");
    Recorder r1(first.events()), r2(second.events());
    first.Show();
    engine.RunFrames(1);
    EXPECT_FALSE(network.panel().has_value());
    first.LoadAd(AdRequest{});
    second.LoadAd(AdRequest{});
    engine.RunSeconds(0.2);
    first.Show();
    // Asked for straight after the first. It opens nothing and does not use up its load: r2 still
    // holds only "loaded".
    second.Show();
    engine.RunFrames(1);
    EXPECT_EQ(network.PanelsShown(AdKind::Interstitial), 1);
    EXPECT_EQ(r2.Events(), std::vector<std::string>{"loaded"});
    EXPECT_TRUE(second.IsLoaded()) << "kept for a later showing";
}

TEST_P(AdNetworkTest, TheBannerShowsOnceLoadedAtTheAdaptiveHeight) {
    struct Case {
        int width, height, setting;
        float expected;
    };
    // A setting of 0 leaves the height to the screen size. The last case shows that a set height
    // wins: 64 on the same 1280x720 screen that otherwise gives 90.
    const Case cases[] = {
        {1280, 720, 0, 90}, {720, 1280, 0, 90}, {320, 480, 0, 50}, {400, 200, 0, 32}, {1280, 720, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Engine e(Config());
        UiScreen::SetSize(c.width, c.height);
        AdNetworkSettings s = QuickAds();
        s.bannerHeight = c.setting;
        LocalAdNetwork& network = LocalAdNetwork::Get();
        network.Configure(s);
        BannerView banner("unit-banner", AdSize::AnchoredAdaptiveFullWidth(), AdPosition::Bottom);
        Recorder r(banner.events());
        EXPECT_FALSE(network.banner().visible);
        banner.LoadAd(AdRequest{});
        e.RunSeconds(0.2);
        // Show has not been called: a loaded banner becomes visible by itself, unlike an
        // interstitial.
        EXPECT_TRUE(network.banner().visible);
        EXPECT_FLOAT_EQ(network.banner().heightPixels, c.expected);
        EXPECT_FLOAT_EQ(banner.GetHeightInPixels(), c.expected);
        banner.Hide();
        EXPECT_FALSE(network.banner().visible);
        // Hiding keeps the loaded ad, so the banner is back at once with no new load and no frame
        // run.
        banner.Show();
        EXPECT_TRUE(network.banner().visible);
        banner.Destroy();
        EXPECT_FALSE(network.banner().visible);
    }
}

TEST_P(AdNetworkTest, SettingsComeFromTheCommandLineTextOrAFile) {
    struct Case {
        const char* text;
        bool ok;
        double fill, fail;
    };
    // A refused text changes nothing, so fill 1 and fail 0 are the defaults. "fill=0.7," shows
    // this: its first pair is valid, yet fill stays 1 because of the trailing comma.
    const Case cases[] = {
        {"fill=0.7,fail=0.1", true, 0.7, 0.1}, {"fail=1", true, 1.0, 1.0},    {"fill=1.5", false, 1.0, 0.0},
        {"fill=-0.1", false, 1.0, 0.0},        {"fill", false, 1.0, 0.0},     {"fill=0.7,", false, 1.0, 0.0},
        {"colour=red", false, 1.0, 0.0},       {"fill=abc", false, 1.0, 0.0}, {"seed=1.5", false, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AdNetworkSettings s;
        std::string error;
        EXPECT_EQ(ParseAdSettings(c.text, s, error), c.ok);
        EXPECT_EQ(error.empty(), c.ok);
        EXPECT_DOUBLE_EQ(s.fill, c.fill);
        EXPECT_DOUBLE_EQ(s.fail, c.fail);
    }
    // The file's names are shorter than the fields: "video" sets videoSeconds and "banner" sets
    // bannerHeight.
    testsupport::Put(data.File("ads.json"), R"({"fill": 0.5, "video": 30, "banner": 60})");
    AdNetworkSettings s;
    std::string error;
    ASSERT_TRUE(ReadAdSettingsFile(data.File("ads.json"), s, error)) << error;
    EXPECT_DOUBLE_EQ(s.fill, 0.5);
    EXPECT_DOUBLE_EQ(s.videoSeconds, 30);
    EXPECT_EQ(s.bannerHeight, 60);
    testsupport::Put(data.File("bad.json"), R"({"fill": "lots"})");
    EXPECT_FALSE(ReadAdSettingsFile(data.File("bad.json"), s, error));
    // The message has to name the setting at fault.
    EXPECT_NE(error.find("fill"), std::string::npos);
    EXPECT_FALSE(ReadAdSettingsFile(data.File("missing.json"), s, error));
}

TEST_P(AdNetworkTest, UnitIdentifiersAndTestDevicesNeverReachTheLog) {
    LogCapture log;
    AdNetworkSettings s = QuickAds();
    // An even chance, so that the rounds below can log both loads and failures.
    s.fill = 0.5;
    LocalAdNetwork& network = LocalAdNetwork::Get();
    network.Configure(s);
    network.Initialize(nullptr);
    AdRequest request = AdRequestBuilder().AddTestDevice("0123456789ABCDEF0123456789ABCDEF").Build();
    InterstitialAd ad("ca-app-pub-secret/inter");
    BannerView banner("ca-app-pub-secret/banner", AdSize{}, AdPosition::Bottom);
    // Each round asks for all three kinds of ad. If the interstitial loaded, 2.2 s let its
    // countdown finish and the close clears the screen for the next round; if not, showing and
    // closing have nothing to act on.
    for (int i = 0; i < 6; ++i) {
        ad.LoadAd(request);
        banner.LoadAd(request);
        network.RewardedVideo().LoadAd(request, "ca-app-pub-secret/video");
        engine.RunSeconds(0.2);
        ad.Show();
        engine.RunSeconds(2.2);
        network.PressClose();
    }
    // Without this an empty capture would pass the loop below with nothing checked.
    ASSERT_FALSE(log.lines().empty());
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.text.find("ca-app-pub"), std::string::npos) << line.text;
        // Looks for half of the 32-character identifier, so a shortened one would be caught as
        // well.
        EXPECT_EQ(line.text.find("0123456789ABCDEF"), std::string::npos) << line.text;
    }
}

TEST_P(AdNetworkTest, AnAdDestroyedBeforeItsAnswerHearsNothing) {
    auto ad = std::make_unique<InterstitialAd>("unit");
    // Atomic because the handler could run on the network's worker thread while the test reads the
    // count here.
    std::atomic<int> heard{0};
    ad->events().OnAdLoaded.Add([&] { ++heard; });
    ad->LoadAd(AdRequest{});
    // Destroyed while its load is under way; the 0.3 s that follow leave ample time for the answer
    // to arrive.
    ad.reset();
    engine.RunSeconds(0.3);
    EXPECT_EQ(heard, 0);
}
