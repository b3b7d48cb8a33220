// The ad controller and the rewarded-video facade on the local network:
// pacing, interstitials, the banner and its zone, rewarded videos handed over
// from the network's thread, the fake panel of development builds, and the
// removal of advertising.
#include <gtest/gtest.h>

#include <thread>

#include "game/screens/gui_controller.h"
#include "game/store/admob_controller.h"
#include "game/store/banner_zone.h"
#include "game/store/fake_ads_panel.h"
#include "game/store/rewarded_ads.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "store/store_fixture.h"

using namespace storetest;

namespace {

// Builds the ad objects by hand in a running game. `panel` and `rewarded` are set by
// MakeController and belong to that game's objects, so it has to be called again after a restart.
class AdsTest : public StoreGameTest {
protected:
    // The scene's controller and facade, as the scenes configure them.
    AdmobController* MakeController(std::vector<AdmobController::Rule> rules = {}) {
        GameObject* go = GameObject::Create("AdmobController");
        GameObject* canvas = GameObject::CreateWith<RectTransform>("AdCanvas", &go->transform());
        canvas->AddComponent<Canvas>();
        GameObject* panelGo = GameObject::CreateWith<RectTransform>("Panel", &canvas->transform());
        panel = panelGo->AddComponent<FakeAdsPanel>();
        // The identifiers and rules are filled in straight after the component is added and before
        // a frame runs, so the controller finds them when its start goes on to ask for ads.
        auto* c = go->AddComponent<AdmobController>();
        c->bannerIdAndroid = "unit/banner";
        c->interIdAndroid = "unit/inter";
        c->rewardIdAndroid = "unit/reward";
        c->rules = std::move(rules);
        GameObject* facade = GameObject::Create("RewardedAds");
        rewarded = facade->AddComponent<RewardedAds>();
        rewarded->msgError = "toast_video_error";
        rewarded->msgSkipped = "toast_video_skipped";
        return c;
    }
    // Starts the game with a controller and lets the first ads load (none fill with `fill` 0).
    AdmobController* StartWithAds(GameSetup setup = {}, std::vector<AdmobController::Rule> rules = {},
                                  double fill = 1) {
        // Replaces whatever ad settings the caller put in `setup`; only `fill` can be chosen. They
        // go in before Start, and the 0.3 s afterwards cover the controller's start and the
        // latency of the first loads.
        setup.ads = QuickAds();
        setup.ads.fill = fill;
        Start(setup);
        AdmobController* c = MakeController(std::move(rules));
        engine->RunSeconds(0.3);
        return c;
    }
    LocalAdNetwork& Network() { return LocalAdNetwork::Get(); }
    // Lets the network's panel run out and closes it.
    void WatchAndClose() {
        // Outlasts the countdown of the quick video. A failed ASSERT leaves only this helper, and
        // the calling test goes on.
        engine->RunSeconds(3.2);
        ASSERT_TRUE(Network().panel().has_value());
        Network().PressClose();
        // The close is raised by the network, possibly on its own thread, and needs frames to
        // reach the main thread and the callbacks there.
        engine->RunFrames(3);
    }

    FakeAdsPanel* panel = nullptr;
    RewardedAds* rewarded = nullptr;
};

// Notes which callbacks ran, in what order and on which thread. The callbacks hold `this`, so a
// Results must outlive the request it was given to. There is no lock, because the callbacks are
// expected on the main thread.
struct Results {
    std::vector<std::string> seen;
    std::vector<std::thread::id> threads;
    RewardedAds::Action Note(const char* what) {
        return [this, what] {
            seen.push_back(what);
            threads.push_back(std::this_thread::get_id());
        };
    }
};

}  // namespace

TEST_F(AdsTest, RulesShowOnTheRateThCallAfterTheSkippedOnes) {
    struct Case {
        int skip, rate;
        std::vector<int> shownOn;
    };
    // The counter is the call's number less the skipped ones, and an ad is due when it is a
    // multiple of the rate. With skip 1 and rate 2, call 1 is skipped, calls 2 to 5 count 1 to 4,
    // and ads fall on calls 3 and 5. With skip 2 and rate 3, the counter reaches 3, 6 and 9 on
    // calls 5, 8 and 11.
    const Case cases[] = {
        {0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {1, 2, {3, 5, 7, 9, 11}},
        {2, 3, {5, 8, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("skip " + std::to_string(c.skip) + " rate " + std::to_string(c.rate));
        AdmobController::Rule rule;
        rule.skip = c.skip;
        rule.rate = c.rate;
        // Starts the game anew for each rule, so that the calls are counted from 1 again.
        AdmobController* ads = StartWithAds({}, {rule});
        std::vector<int> shown;
        for (int call = 1; call <= 11; ++call) {
            // A capture of its own for each call, so a line logged by an earlier call cannot be
            // taken for this one's. No frame is run in the loop, so the log tells when an ad is
            // due, not a panel.
            LogCapture log;
            ads->ShowEvent(AdmobController::AdsEvent::SceneAndPopup);
            if (log.Contains("Counter is multiple of")) shown.push_back(call);
            if (call <= c.skip)
                EXPECT_EQ(
                    log.Count("ADS: \"SceneAndPopup\": " + std::to_string(call) + " call is skipped (first " +
                              std::to_string(c.skip) + " calls are skipped)."),
                    1);
            else
                EXPECT_EQ(log.Count("ADS: \"SceneAndPopup\": Counter = " + std::to_string(call - c.skip) +
                                    ", Rate = " + std::to_string(c.rate) + "."),
                          1);
        }
        EXPECT_EQ(shown, c.shownOn);
        // Skipped calls are counted as well, so this is 11 whatever the rule.
        EXPECT_EQ(ads->ShowCount(AdmobController::AdsEvent::SceneAndPopup), 11);
    }
}

TEST_F(AdsTest, AnEventWithoutARuleShowsNothing) {
    AdmobController* ads = StartWithAds();
    LogCapture log;
    ads->ShowEvent(AdmobController::AdsEvent::SceneAndPopup);
    engine->RunFrames(2);
    // The event is reported as an error, not passed over in silence, so a scene with a rule left
    // out can be noticed.
    EXPECT_EQ(log.Count(LogLevel::Error, "ADS: \"SceneAndPopup\": Rule is not defined!"), 1);
    EXPECT_FALSE(Network().panel().has_value());
}

TEST_F(AdsTest, AnInterstitialStopsTimeAndSoundAndTheNextOneIsRequestedAfterIt) {
    AdmobController* ads = StartWithAds();
    ASSERT_TRUE(ads->Inited());
    EXPECT_EQ(Network().LoadsRequested(AdKind::Interstitial), 1);
    LogCapture log;
    ads->Show(0);
    engine->RunFrames(1);
    EXPECT_EQ(log.Count(LogLevel::Error, "ADS: Interstitial starts."), 1);
    ASSERT_TRUE(Network().panel().has_value());
    EXPECT_TRUE(AdmobController::isShowing());
    // Time and sound stay stopped as long as the ad is open. The panel's own countdown does not
    // depend on game time, so the 2.1 s below still bring it to its end.
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    EXPECT_FLOAT_EQ(SoundManager::Instance().masterVolume(), 0);
    engine->RunSeconds(2.1);
    Network().PressClose();
    engine->RunFrames(3);
    EXPECT_FALSE(AdmobController::isShowing());
    // Both have to come back with the close, or the game would stay frozen and silent after its
    // first ad.
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(SoundManager::Instance().masterVolume(), 1);
    EXPECT_EQ(Network().LoadsRequested(AdKind::Interstitial), 2)
        << "the next one is asked for after the close";
    // Asked for with a delay, it comes after that much game time.
    engine->RunSeconds(0.3);
    // The 0.3 s before this let the second interstitial load. With a delay of 1 s there is no
    // panel after 0.9 s, and there is one after 1.1 s.
    ads->Show(1.0f);
    engine->RunSeconds(0.9);
    EXPECT_FALSE(Network().panel().has_value());
    engine->RunSeconds(0.2);
    EXPECT_TRUE(Network().panel().has_value());
}

TEST_F(AdsTest, AnInterstitialThatHasNotLoadedIsOnlyLogged) {
    // With a fill of 0 the request is answered but brings no ad, so showing has nothing to open.
    AdmobController* ads = StartWithAds({}, {}, /*fill=*/0);
    LogCapture log;
    ads->Show(0);
    engine->RunFrames(1);
    EXPECT_EQ(log.Count("ADS: Interstitial is null or not yet loaded."), 1);
    EXPECT_FALSE(Network().panel().has_value());
    // If this were set without a panel, there would be no close to set it back.
    EXPECT_FALSE(AdmobController::isShowing());
}

TEST_F(AdsTest, TheBannerSetsTheZoneAndRemovingAdsGivesItBack) {
    AdmobController* ads = StartWithAds();
    ASSERT_TRUE(ads->IsBannerLoaded());
    EXPECT_TRUE(Network().banner().visible);
    EXPECT_FLOAT_EQ(UpdateBannerZone::Instance()->AdBannerHeight(), 90)
        << "no screen manager: pixels as they are";
    std::vector<float> announced;
    // Added after the banner has loaded, so the first 90 is not in the list. What is heard is 0
    // for the hiding, 90 for the showing and 0 for the removal.
    ads->OnSetAdBannerHeight.Add([&](float h) { announced.push_back(h); });
    ads->SetBannerVisible(false);
    EXPECT_FALSE(Network().banner().visible);
    EXPECT_FLOAT_EQ(UpdateBannerZone::Instance()->AdBannerHeight(), 0);
    ads->SetBannerVisible(true);
    EXPECT_TRUE(Network().banner().visible);
    EXPECT_FLOAT_EQ(UpdateBannerZone::Instance()->AdBannerHeight(), 90);
    ads->RemoveAds();
    EXPECT_FALSE(Network().banner().visible);
    EXPECT_FLOAT_EQ(UpdateBannerZone::Instance()->AdBannerHeight(), 0);
    EXPECT_EQ(announced, (std::vector<float>{0, 90, 0}));
    LogCapture log;
    // The interstitial had time to load before the removal, so it is the removal that stops it
    // here.
    ads->Show(0);
    engine->RunFrames(1);
    EXPECT_EQ(log.Count("ADS: Disabled."), 1);
    EXPECT_FALSE(Network().panel().has_value());
}

TEST_F(AdsTest, BuyingTheRemovalOfAdsEndsInterstitialsAndTheBannerNowAndAfterARestart) {
    StartWithAds();
    GameManager* gm = GameManager::Instance();
    // Shows that ads do appear through this path; without it the checks after the purchase could
    // pass for another reason.
    gm->ShowAds();
    engine->RunFrames(1);
    ASSERT_TRUE(Network().panel().has_value()) << "before the purchase an interstitial shows";
    // The panel has to be closed before the purchase, since the loop further down expects none to
    // be open.
    engine->RunSeconds(2.1);
    Network().PressClose();
    engine->RunSeconds(0.3);
    ASSERT_TRUE(Network().banner().visible);

    bool bought = false;
    // The callback only sets the flag; the purchase is settled by the Answer that follows, after
    // which the flag is checked.
    Shop()->BuyProductID(Entry(GameProductEnum::NoAds).productId,
                         [&](bool ok, const PurchaseInfo*) { bought = ok; });
    Answer(true);
    ASSERT_TRUE(bought);
    EXPECT_FALSE(Network().banner().visible);
    EXPECT_FLOAT_EQ(UpdateBannerZone::Instance()->AdBannerHeight(), 0);
    const int before = gm->CountAds();
    for (int i = 0; i < 3; ++i) {
        gm->ShowAds();
        // Half a second for each call, so that an ad opened a little later would still be seen.
        engine->RunSeconds(0.5);
        EXPECT_FALSE(Network().panel().has_value());
    }
    EXPECT_EQ(gm->CountAds(), before) << "the special offer's count stands still";

    // Brings the game up a second time with the same setup. The removal now has to come from what
    // was stored, since nothing in this second run buys it.
    Stop();
    Start(current);
    LogCapture log;
    MakeController();
    engine->RunSeconds(1);
    // Zero requests is stricter than nothing visible: the controller must know of the removal
    // before its first load, not hide the ads afterwards.
    EXPECT_EQ(Network().LoadsRequested(AdKind::Banner), 0);
    EXPECT_EQ(Network().LoadsRequested(AdKind::Interstitial), 0);
    EXPECT_FALSE(Network().banner().visible);
    GameManager::Instance()->ShowAds();
    engine->RunSeconds(0.5);
    EXPECT_FALSE(Network().panel().has_value());
    EXPECT_EQ(Network().PanelsShown(AdKind::Interstitial), 0);
}

TEST_F(AdsTest, WithAdsRemovedAtStartRewardedVideosStillPlay) {
    Start();
    // Done before the controller exists, so that it meets the removal at its very start. This is
    // why StartWithAds is not used and the network is configured by hand.
    Profile()->DisableAds();
    AdNetworkSettings s = QuickAds();
    Network().Configure(s);
    AdmobController* ads = MakeController();
    engine->RunSeconds(0.3);
    // The controller counts as disabled and holds neither banner nor interstitial, yet it still
    // loads rewarded videos, because the player asks for those.
    EXPECT_FALSE(ads->isEnabled);
    EXPECT_FALSE(ads->HasBanner());
    EXPECT_FALSE(ads->HasInterstitial());
    ASSERT_TRUE(ads->IncentivizedAvailable());
    Results r;
    rewarded->ShowRewardedVideo(r.Note("any"), r.Note("success"));
    engine->RunFrames(1);
    EXPECT_TRUE(Network().panel().has_value());
    WatchAndClose();
    EXPECT_EQ(r.seen, (std::vector<std::string>{"any", "success"}));
}

TEST_F(AdsTest, AVideoWatchedToTheEndPaysOnceOnTheMainThread) {
    StartWithAds();
    ASSERT_TRUE(AdmobController::Instance()->IncentivizedAvailable());
    // Takes 50 off first, so that a gain can be seen. The 60 checked at the end is 50 and one
    // payment of 10; a second payment would make it 70.
    Profile()->AddEnergy(-50);
    Results r;
    rewarded->ShowRewardedVideo(r.Note("any"), [&] {
        r.Note("success")();
        Profile()->AddEnergy(10);
    });
    engine->RunFrames(1);
    // The request stays open while the video plays and is over once the close has been handled, as
    // the later check shows.
    EXPECT_TRUE(rewarded->VideoIsRequested());
    WatchAndClose();
    // Leaves time for a late or repeated callback to show itself before the list is compared.
    engine->RunSeconds(5);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"any", "success"}));
    // The network may raise its events on a thread of its own, but these callbacks change the
    // profile, so they must have been handed over to the main thread first.
    for (auto id : r.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(Profile()->Energy(), 60);
    EXPECT_FALSE(rewarded->VideoIsRequested());
    EXPECT_TRUE(AdmobController::AdmobReward::wasCurrentVideoRewarded());
    EXPECT_EQ(Network().LoadsRequested(AdKind::RewardedVideo), 2) << "the next video is asked for";
}

TEST_F(AdsTest, ASkippedVideoCallsOnSkippedWithItsToastAndNeverOnSuccess) {
    StartWithAds();
    Results r;
    // Clears away any toast from the start, so that the one read below belongs to this video.
    TakeToast();
    rewarded->ShowRewardedVideo(r.Note("any"), r.Note("success"), r.Note("failed"), r.Note("skipped"));
    // Long enough for the skip to work and short of the video's end, where the reward would be
    // given.
    engine->RunSeconds(1.5);
    ASSERT_TRUE(Network().panel()->canSkip());
    Network().PressSkip();
    engine->RunFrames(3);
    // A skip is not a failure: "failed" was passed too and is not called. "any" runs first, as it
    // does for the other results.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"any", "skipped"}));
    EXPECT_EQ(TakeToast(), Tr("toast_video_skipped"));
    EXPECT_FALSE(AdmobController::AdmobReward::wasCurrentVideoRewarded());
}

TEST_F(AdsTest, TwoQuickRequestsStartOneVideoAndOnlyTheFirstHearsOfIt) {
    StartWithAds();
    Results first, second;
    rewarded->ShowRewardedVideo(first.Note("any"), first.Note("success"));
    // Comes before a frame has run, while the first request is still open. It is dropped whole:
    // not even its "any" runs, so a caller cannot count on hearing back.
    rewarded->ShowRewardedVideo(second.Note("any"), second.Note("success"));
    engine->RunFrames(1);
    WatchAndClose();
    EXPECT_EQ(first.seen, (std::vector<std::string>{"any", "success"}));
    EXPECT_TRUE(second.seen.empty());
    EXPECT_EQ(Network().PanelsShown(AdKind::RewardedVideo), 1);
}

TEST_F(AdsTest, WithNoVideoLoadedTheResultIsFailedAtOnceWithTheErrorToast) {
    AdmobController* ads = StartWithAds({}, {}, /*fill=*/0);
    EXPECT_FALSE(ads->IncentivizedAvailable());
    Results r;
    TakeToast();
    rewarded->ShowRewardedVideo(r.Note("any"), r.Note("success"), r.Note("failed"));
    // No frame has run since the request: with no video loaded the callbacks run inside the call
    // itself.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"any", "failed"}));
    EXPECT_EQ(TakeToast(), Tr("toast_video_error"));
    EXPECT_FALSE(rewarded->VideoIsRequested());
}

TEST_F(AdsTest, AFailedVideoLoadIsRetriedFiveSecondsAfterItReachesTheMainThread) {
    // Set up by hand because StartWithAds runs 0.3 s, which is too coarse for the timing checked
    // here. The fill of 0 has to be in place before the controller asks for its first video.
    Start();
    AdNetworkSettings never = QuickAds();
    never.fill = 0;
    Network().Configure(never);
    LogCapture log;
    MakeController();
    engine->RunFrames(1);  // the controller's start waits one frame, then asks for a video
    engine->RunFrames(1);
    ASSERT_EQ(Network().LoadsRequested(AdKind::RewardedVideo), 1);
    // The answer comes after the latency, reaches the main thread in the next frame,
    // and the retry follows five seconds of game time later.
    engine->RunSeconds(0.15);
    EXPECT_EQ(log.Count(LogLevel::Warning, "REWARDED VIDEO LOADING FAIL: No fill"), 1);
    // About 4.95 s after the request the retry is not due yet, since its five seconds run from the
    // arrival of the failure and not from the request. The next 0.3 s take it past that point.
    engine->RunSeconds(4.8);
    EXPECT_EQ(Network().LoadsRequested(AdKind::RewardedVideo), 1);
    engine->RunSeconds(0.3);
    EXPECT_EQ(Network().LoadsRequested(AdKind::RewardedVideo), 2);
    // Covers one more latency and one more wait of five seconds.
    engine->RunSeconds(5.2);
    EXPECT_EQ(Network().LoadsRequested(AdKind::RewardedVideo), 3) << "and again after each failure";
    // The first request counts as an attempt too, so this equals the number of loads asked for.
    EXPECT_EQ(AdmobController::AdmobReward::attemptsToLoadRewardBasedVideo(), 3);
}

TEST_F(AdsTest, DevelopmentBuildsShowTheFakePanelForVideos) {
    GameSetup s;
    s.development = true;
    // Nothing fills, so the network has no video to give, and whatever opens below must be the
    // fake panel.
    AdmobController* ads = StartWithAds(s, {}, /*fill=*/0);
    EXPECT_TRUE(ads->IncentivizedAvailable()) << "configured videos count as available without a loaded one";
    Results r;
    rewarded->ShowRewardedVideo(r.Note("any"), r.Note("success"), r.Note("failed"), r.Note("skipped"));
    // Checked with no frame run: the fake panel opens within the call.
    ASSERT_TRUE(panel->IsShown());
    EXPECT_TRUE(AdmobController::isShowing());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    // Closing the fake panel stands for a video watched to its end and runs the success action,
    // while PressSkip runs the skipped one. Time starts again either way.
    panel->PressClose();
    EXPECT_FALSE(panel->IsShown());
    EXPECT_FALSE(AdmobController::isShowing());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(r.seen, std::vector<std::string>{"success"}) << "the fake path runs only the chosen action";
    rewarded->ShowRewardedVideo(r.Note("any"), r.Note("success"), r.Note("failed"), r.Note("skipped"));
    panel->PressSkip();
    // The list is not cleared between the two showings, so only its newest entry is looked at.
    EXPECT_EQ(r.seen.back(), "skipped");
    // An interstitial in a development build opens the fake panel too.
    ads->Show(0);
    EXPECT_TRUE(panel->IsShown());
    panel->PressClose();
    EXPECT_FALSE(AdmobController::isShowing());
}

TEST_F(AdsTest, ASecondControllerRemovesItselfAndTheFirstStays) {
    AdmobController* first = StartWithAds();
    GameObject* other = GameObject::Create("AdmobController2");
    // Given no identifiers or rules. It has to find the first controller and leave by itself
    // within the frames that follow.
    other->AddComponent<AdmobController>();
    engine->RunFrames(3);
    EXPECT_EQ(AdmobController::Instance(), first);
    EXPECT_EQ(FindObjectsOfType<AdmobController>().size(), 1u);
    EXPECT_EQ(Network().LoadsRequested(AdKind::Banner), 1) << "the second asked for nothing";
}

TEST_F(AdsTest, TheBannerZoneGrowsByTheBannerPlusFifteenPercentInCanvasUnits) {
    Start();
    // A canvas 1920 pixels high whose rectangle is 1920 units high.
    UiScreen::SetSize(1080, 1920);
    // Screen and reference resolution are both 1080x1920, so one pixel is one canvas unit and the
    // expected numbers need no further scaling.
    GameObject* canvasGo = GameObject::CreateWith<RectTransform>("Canvas");
    canvasGo->AddComponent<Canvas>();
    auto* scaler = canvasGo->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    auto* gui = canvasGo->AddComponent<GUIController>();
    // The zone's height is worked out against this canvas rectangle; with no screen manager, as in
    // the banner test above, pixels are taken as they are.
    gui->CanvasRectTransform = Ref<RectTransform>(static_cast<RectTransform*>(&canvasGo->transform()));
    GameObject* containerGo = GameObject::CreateWith<RectTransform>("Container", &canvasGo->transform());
    auto* container = containerGo->AddComponent<LayoutElement>();
    auto* zone = containerGo->AddComponent<Bannerzone>();
    // A zone with a container sets that element's minimum height. The second zone, below, has none
    // and shrinks its own rectangle instead, which gives its negative sizeDelta.
    zone->bannerContainer = Ref<LayoutElement>(container);
    GameObject* rectGo = GameObject::CreateWith<RectTransform>("Safe", &canvasGo->transform());
    auto* rect = static_cast<RectTransform*>(&rectGo->transform());
    rect->SetSizeDelta({20, 0});
    rectGo->AddComponent<Bannerzone>();
    engine->RunFrames(2);

    struct Case {
        float pixels, container, sizeDeltaY;
    };
    // 100 pixels and 15 percent make 115, which is the container's height and, negated, the change
    // of the rectangle. 40 gives 46 in the same way, and 0 in between shows that both return
    // fully.
    for (const Case& c : {Case{100, 115, -115}, Case{0, 0, 0}, Case{40, 46, -46}}) {
        SCOPED_TRACE(c.pixels);
        UpdateBannerZone::Instance()->SetAdBannerHeight(c.pixels);
        EXPECT_NEAR(container->minHeight(), c.container, 1e-3);
        EXPECT_NEAR(rect->sizeDelta().y, c.sizeDeltaY, 1e-3);
        EXPECT_FLOAT_EQ(rect->sizeDelta().x, 20) << "the width is kept";
        EXPECT_FLOAT_EQ(zone->PercentSize, 15);
    }
    // A zone enabled later takes the current height at once.
    UpdateBannerZone::Instance()->SetAdBannerHeight(200);
    GameObject* late = GameObject::CreateWith<RectTransform>("Late", &canvasGo->transform());
    auto* lateElement = late->AddComponent<LayoutElement>();
    // Switched off before the zone is added, so that the zone is first enabled with its container
    // already set.
    late->SetActive(false);
    auto* lateZone = late->AddComponent<Bannerzone>();
    lateZone->bannerContainer = Ref<LayoutElement>(lateElement);
    late->SetActive(true);
    // 200 pixels and 15 percent, taken up on enabling, with no new announcement and no frame run.
    EXPECT_NEAR(lateElement->minHeight(), 230, 1e-3);
    UpdateBannerZone::Instance()->AddSafeAreaZone(12);
    EXPECT_FLOAT_EQ(UpdateBannerZone::Instance()->SizeSafeArea(), 12);
    // The destruction is carried out as the next frame runs, so the frame has to come before the
    // height changes again.
    Destroy(containerGo);
    engine->RunFrames(1);
    UpdateBannerZone::Instance()->SetAdBannerHeight(10);  // the destroyed zone has left the list
    UiScreen::SetSize(1280, 720);
}
