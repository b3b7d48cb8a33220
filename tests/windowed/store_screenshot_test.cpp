// The store's screens and the ad network's panels drawn for real: the shipped
// game played by the scenario driver in this process, rendered offscreen, and
// read back where the widgets are laid out, on the three window shapes and in
// both languages. With QUEN_SCREENSHOT_DIR set, every picture is also written
// there as a PNG to look at.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"
#include "game/screens/layout_check.h"
#include "game/screens/widget_lookup.h"
#include "game/store/rewarded_ads.h"
#include "game/store/shop_screens.h"
#include "game/util/application_ext.h"
#include "platform/advertising.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/purchasing.h"
#include "store/ad_taps.h"
#include "tests/driver/scenario.h"
#include "windowed/offscreen.h"
#include "windowed/support.h"

using namespace engine;
using namespace windowed_test;

namespace {

struct Shot {
    int width, height;
    const char* lang;
};

Rect RectOf(GameObject* go) {
    return go ? static_cast<RectTransform*>(&go->transform())->GetWorldRect() : Rect();
}

Color Hex(unsigned rgb) {
    return Color(((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, 1);
}

class StoreScreenshot : public ::testing::TestWithParam<Shot> {
protected:
    void SetUp() override {
        const Shot s = GetParam();
        std::string error;
        window = OpenOffscreenWindow(s.width, s.height, error);
        if (!window) GTEST_SKIP() << "no offscreen rendering here: " << error;
        // Short ads: every frame here is drawn by the software renderer.
        AdNetworkSettings ads;
        ads.latency = 0.1;
        ads.videoSeconds = 1;
        ads.interstitialSeconds = 1;
        ads.skipAfter = 0.4;
        SetLaunchAdSettings(ads);
        LocalStoreSettings store;
        store.language = s.lang;
        SetLaunchStoreSettings(store);
        game::ApplicationExt::SetDevelopmentForTests(false);
        scenario::Options o;
        o.width = s.width;
        o.height = s.height;
        o.lang = s.lang;
        o.fps = 20;  // few frames: each one is drawn
        d = std::make_unique<scenario::Driver>(o);
        ASSERT_TRUE(d->OpenLevel(2));
        // The intro and the title cover the top bar until the briefing has started the level.
        ASSERT_TRUE(d->StartLevel());
        d->YieldSeconds(0.2);
    }
    void TearDown() override {
        d.reset();
        window.reset();
        SetLaunchAdSettings({});
        SetLaunchStoreSettings({});
        game::ApplicationExt::SetDevelopmentForTests(std::nullopt);
    }
    // The picture now, kept as <name>_<shape>_<lang>.png when asked for; the screen on
    // top, when named, is checked as shown with the real font (texts fit, none runs
    // under another text or a button).
    PixelImage Capture(const std::string& name, const std::string& screen = "") {
        PixelImage img;
        EXPECT_TRUE(window->CaptureFrame(img));
        const Shot s = GetParam();
        const std::string shot =
            name + "_" + std::to_string(s.width) + "x" + std::to_string(s.height) + "_" + s.lang;
        if (const char* dir = std::getenv("QUEN_SCREENSHOT_DIR"))
            Png::Write(std::string(dir) + "/" + shot + ".png", img);
        if (!screen.empty()) {
            game::GUIScreen* shown = game::FindScreenByTypeName(screen);
            EXPECT_NE(shown, nullptr) << screen;
            if (shown)
                for (const ContentProblem& p : game::CheckShownLayout(shown->gameObject(), shot, s.lang))
                    ADD_FAILURE() << p.ToString();
        }
        return img;
    }
    void ExpectColour(const PixelImage& img, Vector2 at, Color colour, const std::string& what) {
        std::string why;
        EXPECT_TRUE(LooksLike(PatchAt(img, at), colour, &why)) << what << ": " << why;
    }

    std::unique_ptr<sdl::Platform> window;
    std::unique_ptr<scenario::Driver> d;
};

}  // namespace

// One run of the game per window shape and language (each frame here is drawn by the
// software renderer): every store screen and ad panel in turn.
TEST_P(StoreScreenshot, EveryStoreScreenAndAdPanelIsDrawnWhereItIsLaidOut) {
    // The shop: cards, prices, the no-ads card and the banner below it all.
    ASSERT_TRUE(d->Click("ScreenTopBar/openShopButton"));
    d->YieldSeconds(0.3);
    PixelImage img = Capture("shop", "ScreenShop");
    auto* shop = game::GUIController::Instance()->FoundScreen<game::ScreenShop>();
    ASSERT_NE(shop, nullptr);
    ASSERT_FALSE(shop->PanelsItems().empty());
    game::ShopItem* first = shop->PanelsItems()[0]->Items()[1].get();  // the smallest energy pack
    Rect card = RectOf(&first->gameObject());
    ASSERT_GT(card.width, 0);
    ExpectColour(img, {card.xMin() + card.width * 0.1f, card.yMax() - card.height * 0.1f}, Hex(0x24304a),
                 "the card");
    Rect price = RectOf(&first->buyItemButton->gameObject());
    ExpectColour(img, {price.xMin() + price.width * 0.08f, price.center().y}, Hex(0x2f9e5b),
                 "the price button");
    Rect noAds = RectOf(&shop->itemNoAds->gameObject());
    ExpectColour(img, {noAds.xMin() + noAds.width * 0.6f, noAds.yMax() - 6}, Hex(0x2e2a4d),
                 "the no-ads card");
    Rect strip = RectOf(storetest::AdWidget("Banner/strip"));
    ASSERT_GT(strip.height, 20);
    ExpectColour(img, {strip.xMin() + 4, strip.center().y}, Hex(0xf6f0dc), "the banner");
    EXPECT_LE(strip.yMax(), noAds.yMin() + 1) << "the shop keeps clear of the banner";
    Rect panelRect = RectOf(d->Widget("ScreenShop/Panel"));
    Rect bar = RectOf(d->Widget("ScreenTopBar/Bar"));
    ASSERT_GT(bar.height, 0);
    EXPECT_LE(panelRect.yMax(), bar.yMin() + 1) << "the shop keeps clear of the level's top bar";
    EXPECT_GE(panelRect.yMin(), strip.yMax() - 1) << "the shop's panel ends above the banner";

    // The store's confirmation over it, answered with cancel.
    Vector2 point;
    ASSERT_TRUE(game::TapPointOf(shop->PanelsItems()[0]->Items()[2]->buyItemButton->gameObject(), point));
    d->TapAt(point);
    d->YieldSeconds(0.3);
    ASSERT_TRUE(d->IsShown("ScreenPurchaseConfirmation"));
    img = Capture("confirmation", "ScreenPurchaseConfirmation");
    Rect buy = RectOf(d->Widget("ScreenPurchaseConfirmation/buyButton"));
    ExpectColour(img, {buy.xMin() + buy.width * 0.1f, buy.center().y}, Hex(0x2f9e5b), "the buy button");
    Rect panel = RectOf(d->Widget("ScreenPurchaseConfirmation/Panel"));
    ExpectColour(img, {panel.xMin() + 20, panel.center().y}, Hex(0xf4f5f7), "the store's light panel");
    ASSERT_TRUE(d->Click("ScreenPurchaseConfirmation/cancelButton"));

    // The second page with the endless-energy mark.
    ASSERT_TRUE(d->Click("ScreenShop/nextButton"));
    d->YieldSeconds(0.5);
    img = Capture("shop_page2", "ScreenShop");
    game::ShopItem* endless = shop->PanelsItems()[1]->Items()[1].get();
    Rect mark = RectOf(&endless->secondIconItem->gameObject());
    ASSERT_GT(mark.width, 0);
    ExpectColour(img, mark.center(), Hex(0xffd23f), "the infinity mark");
    ASSERT_TRUE(d->Click("ScreenShop/closeButton"));

    // The low-energy popup and the special offer.
    ASSERT_TRUE(game::DataManager::Instance()->SpendEnergy(97));
    auto* gui = game::GUIController::Instance();
    auto* low = gui->FoundScreen<game::ScreenPopupLowEnergy>();
    low->Init(2);
    gui->ShowScreen(low, false);
    d->YieldSeconds(0.3);
    img = Capture("low_energy", "ScreenPopupLowEnergy");
    Rect missing = RectOf(d->Widget("ScreenPopupLowEnergy/Missing"));
    ExpectColour(img, {missing.xMin() + 12, missing.center().y}, Hex(0x0c1118), "the missing-energy well");
    gui->HideScreen<game::ScreenPopupLowEnergy>();
    gui->ShowScreen<game::ScreenInApp>();
    d->YieldSeconds(0.3);
    img = Capture("offer", "ScreenInApp");
    Rect badge = RectOf(d->Widget("ScreenInApp/Badge"));
    ExpectColour(img, {badge.center().x, badge.yMin() + badge.height * 0.1f}, Hex(0xf2a93b),
                 "the offer's badge");
    ASSERT_TRUE(d->Click("ScreenInApp/closeButton"));

    // The network's interstitial: its countdown, then its close button.
    ASSERT_TRUE(d->Click("ScreenTopBar/chooseLevelButton"));
    d->YieldSeconds(0.5);
    ASSERT_TRUE(LocalAdNetwork::Get().panel().has_value());
    img = Capture("ad_panel");
    Rect creative = RectOf(storetest::AdWidget("Network/panel/Creative"));
    ExpectColour(img, {creative.xMin() + 10, creative.center().y}, Hex(0x2f9e5b), "the ad");
    Rect tag = RectOf(storetest::AdWidget("Network/panel/Tag"));
    Rect countdown = RectOf(storetest::AdWidget("Network/panel/countdownText"));
    EXPECT_GE(countdown.xMin(), tag.xMax()) << "the countdown keeps clear of the tag";
    EXPECT_LE(countdown.xMax(), static_cast<float>(GetParam().width)) << "the countdown stays in the window";
    EXPECT_TRUE(storetest::AdWidget("Network/panel/skipButton")->activeInHierarchy());
    EXPECT_FALSE(storetest::AdWidget("Network/panel/closeButton")->activeInHierarchy());
    d->YieldSeconds(0.7);
    img = Capture("ad_panel_done");
    Rect close = RectOf(storetest::AdWidget("Network/panel/closeButton"));
    ASSERT_GT(close.width, 0);
    ExpectColour(img, {close.center().x, close.yMin() + 6}, Hex(0xffffff), "the close button");
    ASSERT_TRUE(storetest::ClickAd(*d, "Network/panel/closeButton"));

    // A development build's fake panel stands in for a video.
    game::ApplicationExt::SetDevelopmentForTests(true);
    if (auto* ads = game::RewardedAds::Instance()) ads->ShowRewardedVideo(nullptr, [] {});
    d->YieldSeconds(0.3);
    img = Capture("fake_panel");
    Rect finish = RectOf(storetest::AdWidget("Fake/FakePanel/Box/CloseButton"));
    ExpectColour(img, {finish.xMin() + finish.width * 0.1f, finish.center().y}, Hex(0x2f9e5b),
                 "the finish button");
    EXPECT_FALSE(storetest::AdWidget("Fake/FakePanel/Box/SkippButton")->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Shapes, StoreScreenshot,
                         ::testing::Values(Shot{1280, 720, "en"}, Shot{720, 1280, "ru"},
                                           Shot{1024, 768, "en"}, Shot{1280, 720, "ru"},
                                           Shot{720, 1280, "en"}, Shot{1024, 768, "ru"}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height) + "_" + info.param.lang;
                         });
