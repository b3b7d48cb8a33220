// The shop screens played through taps in the shipped game: the shop opened
// from the level's top bar, the store's confirmation, the special offer, the
// low-energy popup, and the ad network's panel and banner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/core/game_manager.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"
#include "game/store/banner_zone.h"
#include "game/store/shop_manager.h"
#include "game/store/shop_screens.h"
#include "game/util/application_ext.h"
#include "game/util/toast.h"
#include "platform/analytics.h"
#include "platform/content.h"
#include "platform/purchasing.h"
#include "platform/storage.h"
#include "store/ad_taps.h"
#include "store/store_fixture.h"
#include "tests/driver/scenario.h"

using namespace engine;
using namespace game;
using storetest::ClickAd;
using storetest::WatchAdToTheEnd;

namespace {

// Begin passes these to the launch settings and driver options before it makes the driver, so a
// test changes them first and then calls Begin. Changing a Services object afterwards does nothing
// to the running game.
struct Services {
    LocalStoreSettings store;
    AdNetworkSettings ads = storetest::QuickAds();
    bool development = false;
    std::string lang = "en";
    std::string dataFolder;
};

// Each test calls Begin, moves the game with taps and yielded frames, then reads the result from
// the singletons and the event file. Begin may run several times in one test, either for a table
// of cases or to restart on the same folder.
class ShopScreensTest : public ::testing::Test {
protected:
    // The game goes first, while its own settings are still in place. The launch settings and the
    // development override live outside the fixture, so they are put back to keep one test's store
    // or ads from reaching the next.
    void TearDown() override {
        d.reset();
        SetLaunchStoreSettings(LocalStoreSettings{});
        SetLaunchAdSettings(AdNetworkSettings{});
        ApplicationExt::SetDevelopmentForTests(std::nullopt);
    }
    // The shipped game with the services set up so, in level 2 with its first ads loaded.
    void Begin(Services s = {}) {
        // An earlier game must be gone before the settings for the next one are put in place. This
        // matters in the looped tests, where every case starts its own game.
        d.reset();
        SetLaunchStoreSettings(s.store);
        SetLaunchAdSettings(s.ads);
        ApplicationExt::SetDevelopmentForTests(s.development);
        scenario::Options o;
        o.lang = s.lang;
        o.dataFolder = s.dataFolder;
        d = std::make_unique<scenario::Driver>(o);
        ASSERT_TRUE(d->OpenLevel(2));
        // The intro and the title cover the top bar until the briefing has started the level.
        ASSERT_TRUE(d->StartLevel());
        d->YieldSeconds(0.3);
    }
    ::testing::AssertionResult OpenShop() {
        // The failed click is returned as it is, so the calling ASSERT_TRUE prints the driver's
        // own reason.
        if (auto r = d->Click("ScreenTopBar/openShopButton"); !r) return r;
        d->Yield(2);
        if (!d->IsShown("ScreenShop")) return ::testing::AssertionFailure() << "the shop did not open";
        return ::testing::AssertionSuccess();
    }
    ScreenShop* Shop() { return GUIController::Instance()->FoundScreen<ScreenShop>(); }
    // The shown item of a product on the current screen, or null.
    ShopItem* Item(GameProductEnum product) {
        // IsInit is tested first, so CurrentPurchase is only read on items that have been given a
        // product. A product the shop left out gives null, which is how tests check that an entry
        // is hidden.
        for (ShopItem* item : FindObjectsOfType<ShopItem>())
            if (item->IsInit() && item->CurrentPurchase().gameProduct == product) return item;
        return nullptr;
    }
    // Taps a product's price button (or its card) where the player sees it.
    ::testing::AssertionResult Tap(GameProductEnum product, bool card = false) {
        ShopItem* item = Item(product);
        if (!item) return ::testing::AssertionFailure() << "no item for " << ToString(product);
        // The card and the price button are two separate buttons on the same item.
        Button* b = card ? item->buySecondItemButton.get() : item->buyItemButton.get();
        Vector2 point;
        std::string why;
        // A button without a reachable point gives a failure with the reason instead of a tap.
        // Tests rely on this in both directions: EXPECT_FALSE(Tap(...)) shows that an item is out
        // of sight.
        if (!b || !TapPointOf(b->gameObject(), point, &why)) return ::testing::AssertionFailure() << why;
        d->TapAt(point);
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult AwaitConfirmation() {
        // The confirmation does not have to be up in the frame of the tap, so this runs frames
        // until it is shown or the limit passes. Call it after Tap and before pressing a button of
        // that screen.
        auto shown = [this] { return d->IsShown("ScreenPurchaseConfirmation"); };
        return d->YieldUntil(shown, 2, "the store's confirmation");
    }
    // No toast object, no label and a blank label all give an empty string, so "no toast" can be
    // compared with "".
    std::string ToastText() {
        CustomToast* t = FindObjectOfType<CustomToast>();
        return t && t->text ? t->text->text : std::string();
    }
    std::string Tr(const std::string& key) { return DLocalizationManager::Instance()->GetLocalText(key); }
    DataManager* Profile() { return DataManager::Instance(); }
    // The names of the events logged so far.
    std::vector<Json> Events() {
        // The events are read back from the file, so whatever the service still holds must be
        // written first. The whole file is read on each call, one JSON object per line, and lines
        // that do not parse are left out.
        AnalyticsService::Get().Flush();
        std::vector<Json> out;
        std::ifstream in(d->dataFolder() + "/" + AnalyticsFiles::Events);
        for (std::string line; std::getline(in, line);)
            if (auto e = Storage::ParseJson(line)) out.push_back(*e);
        return out;
    }
    int CountEvents(const std::string& name) {
        int n = 0;
        for (const Json& e : Events())
            if (e["event"] == name) ++n;
        return n;
    }

    // Owns the running game and is null until Begin has made it. Helpers that use it need a Begin
    // first.
    std::unique_ptr<scenario::Driver> d;
};

// Builds a catalogue of only test packs, each worth the same value. The loaded catalogue is copied
// before it is changed, so the asset object itself keeps its own entries.
std::shared_ptr<PurchaseConfig> EnergyPacks(int count, int value) {
    auto c = std::make_shared<PurchaseConfig>(*Content::LoadAsset<PurchaseConfig>("configs/purchases.json"));
    std::vector<PurchaseInfo> packs;
    for (int i = 0; i < count; ++i) {
        // The second shipped entry serves as the template, and all fields but the three set below
        // keep its values.
        PurchaseInfo p = c->purchases[1];
        // Products count up from Energy1, so a count of 7 gives Energy1 to Energy7 with ids ending
        // in pack0 to pack6. This needs the Energy values to be consecutive in the enum.
        p.gameProduct = static_cast<GameProductEnum>(static_cast<int>(GameProductEnum::Energy1) + i);
        p.productId = "quenrith.test.pack" + std::to_string(i);
        p.productValue = value;
        packs.push_back(p);
    }
    c->purchases = packs;
    return c;
}

}  // namespace

TEST_F(ShopScreensTest, TheFakeShopGivesFiveEnergyOneFrameLaterAndShowsItsFixedPrice) {
    Services s;
    s.development = true;
    Begin(s);
    GameManager::Instance()->SetFakeShop(true);
    // Replaces the shipped catalogue with one pack of 5 before the shop is opened, so the items
    // are built from it.
    ShopManager::Instance()->Init(EnergyPacks(1, 5));
    ASSERT_TRUE(Profile()->SpendEnergy(30));
    ASSERT_TRUE(OpenShop());
    ShopItem* pack = Item(GameProductEnum::Energy1);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->priceText->text, "99.99 $");
    EXPECT_EQ(pack->valueText->text, "+5");
    // Read after the 30 have been spent, so the checks below measure only what the purchase adds.
    const int before = Profile()->Energy();
    ASSERT_TRUE(Tap(GameProductEnum::Energy1));
    EXPECT_EQ(Profile()->Energy(), before) << "granted one frame after the purchase";
    EXPECT_FALSE(d->IsShown("ScreenPurchaseConfirmation")) << "the fake shop asks nothing";
    d->Yield(1);
    EXPECT_EQ(Profile()->Energy(), before + 5);
    // Ten more frames would reveal a second grant of the same purchase.
    d->Yield(10);
    EXPECT_EQ(Profile()->Energy(), before + 5);
    EXPECT_EQ(CountEvents("BUY_PRODUCT"), 1);
}

TEST_F(ShopScreensTest, WithTheStoreOffPricesReadBuyAndATapOnlyShowsTheToast) {
    struct Case {
        const char* lang;
        const char* buy;
    };
    // Both languages get a game of their own, with the expected word written out here instead of
    // looked up, so a wrong text in the language files would show.
    for (const Case& c : {Case{"en", "Buy"}, Case{"ru", "Купить"}}) {
        SCOPED_TRACE(c.lang);
        Services s;
        s.store.available = false;
        s.lang = c.lang;
        Begin(s);
        ASSERT_TRUE(OpenShop());
        ShopItem* pack = Item(GameProductEnum::Energy2);
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(pack->priceText->text, c.buy);
        ASSERT_TRUE(Profile()->SpendEnergy(40));
        const int before = Profile()->Energy();
        ASSERT_TRUE(Tap(GameProductEnum::Energy2));
        EXPECT_EQ(ToastText(), Tr("cannot_purchase"));
        // Leaves time for a late confirmation or grant, so that the checks below do not pass
        // merely because they ran too early.
        d->YieldSeconds(1);
        EXPECT_FALSE(d->IsShown("ScreenPurchaseConfirmation"));
        EXPECT_EQ(Profile()->Energy(), before);
        EXPECT_TRUE(d->IsShown("ScreenShop")) << "the shop stays open";
    }
}

TEST_F(ShopScreensTest, APurchaseIsConfirmedInTheStoresOwnScreenAndPaidOnce) {
    Begin();
    ASSERT_TRUE(Profile()->SpendEnergy(60));
    const int before = Profile()->Energy();
    ASSERT_TRUE(OpenShop());
    EXPECT_EQ(Item(GameProductEnum::Energy2)->priceText->text, "$1.99");
    EXPECT_EQ(Item(GameProductEnum::Energy2)->titleText->text, Tr("product_energy_2"));
    // This test goes through the card, while the others use the price button, so both ways into a
    // purchase are covered.
    ASSERT_TRUE(Tap(GameProductEnum::Energy2, /*card=*/true));
    ASSERT_TRUE(AwaitConfirmation());
    EXPECT_EQ(d->Text("ScreenPurchaseConfirmation/titleText"), "Handful of energy (Quenrith)");
    EXPECT_EQ(d->Text("ScreenPurchaseConfirmation/priceText"), "$1.99");
    EXPECT_EQ(Profile()->Energy(), before) << "nothing before the answer";
    ASSERT_TRUE(d->Click("ScreenPurchaseConfirmation/buyButton"));
    d->Yield(8);
    EXPECT_FALSE(d->IsShown("ScreenPurchaseConfirmation"));
    EXPECT_EQ(Profile()->Energy(), before + 25);
    // The amount is checked again a second later: 25 must have been added once, not once per
    // callback or frame.
    d->YieldSeconds(1);
    EXPECT_EQ(Profile()->Energy(), before + 25);
    std::vector<Json> events = Events();
    int bought = 0;
    for (const Json& e : events)
        if (e["event"] == "BUY_PRODUCT") {
            ++bought;
            EXPECT_EQ(e["properties"]["PRODUCT"], "Energy2");
        }
    EXPECT_EQ(bought, 1);
}

TEST_F(ShopScreensTest, CancellingShowsNoToastAndEveryOtherFailureDoes) {
    struct Case {
        const char* name;
        // Empty means that the store itself is not told to fail, so in the cancel case the
        // purchase ends only through the player's answer. The other cases press Buy and let the
        // store refuse.
        std::optional<PurchaseFailureReason> failure;
        const char* answer;
        bool toast;
    };
    const Case cases[] = {
        {"cancel", std::nullopt, "ScreenPurchaseConfirmation/cancelButton", false},
        {"declined", PurchaseFailureReason::PaymentDeclined, "ScreenPurchaseConfirmation/buyButton", true},
        {"bad signature", PurchaseFailureReason::SignatureInvalid, "ScreenPurchaseConfirmation/buyButton",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Services s;
        s.store.purchaseFailure = c.failure;
        Begin(s);
        ASSERT_TRUE(Profile()->SpendEnergy(60));
        const int before = Profile()->Energy();
        ASSERT_TRUE(OpenShop());
        ASSERT_TRUE(Tap(GameProductEnum::Energy1));
        ASSERT_TRUE(AwaitConfirmation());
        ASSERT_TRUE(d->Click(c.answer));
        d->Yield(8);
        EXPECT_EQ(ToastText(), c.toast ? Tr("cannot_purchase") : "");
        EXPECT_EQ(Profile()->Energy(), before);
        EXPECT_EQ(CountEvents("BUY_PRODUCT"), 0);
        EXPECT_TRUE(d->IsShown("ScreenShop"));
        // A failed purchase must also let go of its callback. One left behind would still be
        // waiting after the purchase it belonged to had ended.
        EXPECT_FALSE(ShopManager::Instance()->HasPendingCallback());
    }
}

TEST_F(ShopScreensTest, TheBackKeyAnswersTheConfirmationWithCancel) {
    Begin();
    ASSERT_TRUE(OpenShop());
    ASSERT_TRUE(Tap(GameProductEnum::Energy1));
    ASSERT_TRUE(AwaitConfirmation());
    d->Key(KeyCode::Escape);
    d->Yield(8);
    EXPECT_FALSE(d->IsShown("ScreenPurchaseConfirmation"));
    EXPECT_TRUE(d->IsShown("ScreenShop")) << "one back press answers the topmost screen only";
    // Checks the store's own state as well as the screen: the question has been answered, not just
    // hidden.
    EXPECT_FALSE(LocalStore::Get().confirmation().has_value());
    // With the confirmation gone the shop is topmost, so the second press closes it. The check
    // follows without a yielded frame, so closing has to happen within the key press.
    d->Key(KeyCode::Escape);
    EXPECT_FALSE(d->IsShown("ScreenShop"));
}

TEST_F(ShopScreensTest, BuyingTheRemovalOfAdsHidesTheBannerAndTheItemAndEndsInterstitials) {
    // A named folder lets the second Begin find the profile saved by the first game, which is what
    // makes it a restart and not a new player.
    testsupport::TempDir folder;
    Services s;
    s.dataFolder = folder.path();
    Begin(s);
    ASSERT_TRUE(LocalAdNetwork::Get().banner().visible);
    GameObject* screens = GameObject::Find("UI/Screens");
    ASSERT_NE(screens, nullptr);
    // The shared parent of the screens is made shorter by the banner's room, which shows as a
    // negative sizeDelta.y. Once the banner is gone it must be back at 0, as checked below.
    EXPECT_LT(static_cast<RectTransform*>(&screens->transform())->sizeDelta().y, -100)
        << "the screens keep clear of the banner";
    ASSERT_TRUE(OpenShop());
    ASSERT_TRUE(Item(GameProductEnum::NoAds));
    EXPECT_TRUE(Shop()->itemNoAds->gameObject().activeInHierarchy());
    // Kept to compare after the purchase. The shop is laid out again then, and an equal count
    // shows that the new pages replaced the old ones and were not added to them.
    const size_t pages = Shop()->PanelsItems().size();
    ASSERT_TRUE(Tap(GameProductEnum::NoAds));
    ASSERT_TRUE(AwaitConfirmation());
    ASSERT_TRUE(d->Click("ScreenPurchaseConfirmation/buyButton"));
    d->Yield(8);
    EXPECT_TRUE(Profile()->IsAdsDisabled());
    EXPECT_FALSE(Shop()->itemNoAds->gameObject().activeInHierarchy()) << "the shop was laid out again";
    EXPECT_EQ(Shop()->PanelsItems().size(), pages);
    EXPECT_FALSE(LocalAdNetwork::Get().banner().visible);
    EXPECT_FLOAT_EQ(UpdateBannerZone::Instance()->AdBannerHeight(), 0);
    EXPECT_FLOAT_EQ(static_cast<RectTransform*>(&screens->transform())->sizeDelta().y, 0);
    ASSERT_TRUE(d->Click("ScreenShop/closeButton"));
    // Leaving through chooseLevelButton is what brings up an interstitial for a player who still
    // has ads. The count is compared before and after because a panel could also have come and
    // gone within the second.
    const int shownBefore = LocalAdNetwork::Get().PanelsShown(AdKind::Interstitial);
    ASSERT_TRUE(d->Click("ScreenTopBar/chooseLevelButton"));
    d->YieldSeconds(1);
    EXPECT_FALSE(LocalAdNetwork::Get().panel().has_value());
    EXPECT_EQ(LocalAdNetwork::Get().PanelsShown(AdKind::Interstitial), shownBefore);

    // After a restart on the same data folder: no banner, no interstitial.
    Begin(s);
    d->YieldSeconds(1);
    EXPECT_TRUE(Profile()->IsAdsDisabled());
    EXPECT_FALSE(LocalAdNetwork::Get().banner().visible);
    // Zero requests is stricter than a hidden banner: with ads removed, the network is not even
    // asked for one.
    EXPECT_EQ(LocalAdNetwork::Get().LoadsRequested(AdKind::Banner), 0);
    ASSERT_TRUE(d->Click("ScreenTopBar/chooseLevelButton"));
    d->YieldSeconds(1);
    EXPECT_EQ(LocalAdNetwork::Get().PanelsShown(AdKind::Interstitial), 0);
    ASSERT_TRUE(OpenShop());
    EXPECT_FALSE(Shop()->itemNoAds->gameObject().activeInHierarchy());
}

TEST_F(ShopScreensTest, SevenPacksMakeTwoPagesOfSixAndOne) {
    Begin();
    // The new catalogue has to be in place before the shop opens, since the pages are made on
    // opening. Seven packs at six to a page leave one for the second.
    ShopManager::Instance()->Init(EnergyPacks(7, 10));
    ASSERT_TRUE(OpenShop());
    ASSERT_EQ(Shop()->PanelsItems().size(), 2u);
    EXPECT_EQ(Shop()->PanelsItems()[0]->Items().size(), 6u);
    EXPECT_EQ(Shop()->PanelsItems()[1]->Items().size(), 1u);
    EXPECT_EQ(Shop()->scrollSnap->indicators().size(), 2u);
    EXPECT_FALSE(d->IsInteractable("ScreenShop/prevButton"));
    EXPECT_TRUE(d->IsInteractable("ScreenShop/nextButton"));
    // Energy7 is the seventh pack and so sits alone on the second page.
    EXPECT_FALSE(Tap(GameProductEnum::Energy7)) << "the second page is out of sight";
    ASSERT_TRUE(d->Click("ScreenShop/nextButton"));
    // Gives the page time to finish sliding in; Tap needs the button at a point the player can
    // reach.
    d->YieldSeconds(1);
    EXPECT_EQ(Shop()->scrollSnap->currentPage(), 1);
    EXPECT_TRUE(Tap(GameProductEnum::Energy7));
    // The store does not sell these test packs: the tap reached the item, which says so.
    EXPECT_EQ(ToastText(), Tr("cannot_purchase"));
    // Closing takes the pages away; opening lays them out afresh.
    ASSERT_TRUE(d->Click("ScreenShop/closeButton"));
    d->Yield(2);
    EXPECT_TRUE(Shop()->PanelsItems().empty());
    EXPECT_TRUE(FindObjectsOfType<PanelItemShop>().empty());
    ASSERT_TRUE(OpenShop());
    EXPECT_EQ(Shop()->PanelsItems().size(), 2u);
    // The shop was closed on page 1 and must open again on page 0.
    EXPECT_EQ(Shop()->scrollSnap->currentPage(), 0);
}

TEST_F(ShopScreensTest, EndlessEnergyAndAMaximumAbove120HideTheirEntries) {
    struct Case {
        const char* name;
        bool endless;
        int raiseMax;
        bool showsEndless, showsMax;
    };
    // The last two cases sit on either side of the limit. By their names the starting maximum is
    // 100: raising it by 20 gives 120, where the entry still shows, and by 21 gives 121, where it
    // is gone.
    const Case cases[] = {
        {"neither", false, 0, true, true},
        {"endless", true, 0, false, true},
        {"maximum 120", false, 20, true, true},
        {"maximum 121", false, 21, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Begin();
        // The profile is changed before the shop opens, because the entries to show are chosen
        // when it is laid out.
        if (c.endless) Profile()->EndlessEnergy();
        if (c.raiseMax) Profile()->AddMaxEnergy(c.raiseMax);
        ASSERT_TRUE(OpenShop());
        // Money2 is the endless energy entry and Money1 the raised maximum. Each case checks both,
        // so hiding one must not take the other with it.
        EXPECT_EQ(Item(GameProductEnum::Money2) != nullptr, c.showsEndless);
        EXPECT_EQ(Item(GameProductEnum::Money1) != nullptr, c.showsMax);
    }
}

TEST_F(ShopScreensTest, BuyingANonConsumableLaysTheShopOutWithoutIt) {
    Begin();
    ASSERT_TRUE(OpenShop());
    ASSERT_NE(Item(GameProductEnum::Money2), nullptr);
    ASSERT_NE(Item(GameProductEnum::Money2)->secondIconItem.get(), nullptr);
    EXPECT_TRUE(Item(GameProductEnum::Money2)->secondIconItem->gameObject().activeSelf())
        << "the infinity mark";
    EXPECT_TRUE(Item(GameProductEnum::Money1)->maxImage->gameObject().activeSelf()) << "the MAX badge";
    // Item finds Money2 whatever page is in view, but Tap needs it on screen, hence the turn of
    // the page first.
    ASSERT_TRUE(d->Click("ScreenShop/nextButton"));
    d->YieldSeconds(1);
    ASSERT_TRUE(Tap(GameProductEnum::Money2));
    ASSERT_TRUE(AwaitConfirmation());
    ASSERT_TRUE(d->Click("ScreenPurchaseConfirmation/buyButton"));
    d->Yield(8);
    EXPECT_TRUE(Profile()->EnergyInfo().InfinityEnergy);
    // The shop is still open here, so the item must vanish from the current layout and not only
    // the next time the shop opens. Energy1 shows that the rest was laid out again.
    EXPECT_EQ(Item(GameProductEnum::Money2), nullptr);
    EXPECT_NE(Item(GameProductEnum::Energy1), nullptr);
}

TEST_F(ShopScreensTest, TheShopHoldsTheGameInMenuAndReportsItsOpening) {
    Begin();
    GameManager* gm = GameManager::Instance();
    // Taken before the shop opens, because closing must bring back this state and not a fixed one.
    const StateGameEnum before = gm->CurrentStateGame();
    ASSERT_TRUE(OpenShop());
    EXPECT_EQ(gm->CurrentStateGame(), StateGameEnum::Menu);
    ASSERT_TRUE(d->Click("ScreenShop/closeButton"));
    EXPECT_EQ(gm->CurrentStateGame(), before);
    int opened = 0;
    for (const Json& e : Events())
        if (e["event"] == "OPEN_SHOP") {
            ++opened;
            EXPECT_EQ(e["properties"]["SCENE"], "game");
        }
    EXPECT_EQ(opened, 1);
}

TEST_F(ShopScreensTest, AVideoWatchedToTheEndPaysItsEnergyOnce) {
    Begin();
    ASSERT_TRUE(Profile()->SpendEnergy(50));
    const int before = Profile()->Energy();
    ASSERT_TRUE(OpenShop());
    ShopItem* video = Item(GameProductEnum::Money);
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(video->priceText->gameObject().activeSelf());
    EXPECT_TRUE(video->videoImage->gameObject().activeSelf());
    ASSERT_TRUE(Tap(GameProductEnum::Money));
    // There is no yield between the tap and this check, so the panel has to be up as part of the
    // tap.
    ASSERT_TRUE(LocalAdNetwork::Get().panel().has_value());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0) << "the game stands still under the ad";
    ASSERT_TRUE(WatchAdToTheEnd(*d));
    d->Yield(3);
    EXPECT_EQ(Profile()->Energy(), before + 10);
    // Two more seconds would show a second payment. The checks after it also make sure that the
    // game's time runs again.
    d->YieldSeconds(2);
    EXPECT_EQ(Profile()->Energy(), before + 10) << "paid once";
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    int ads = 0;
    for (const Json& e : Events())
        if (e["event"] == "ADS_REWARD") {
            ++ads;
            EXPECT_EQ(e["properties"]["ADS"], "addEnergy");
            // The key is spelled "LVl" in this event but "LVL" in LOW_ENERGY. The lookup is exact,
            // so each check has to keep its own spelling. The value is the level that Begin
            // opened.
            EXPECT_EQ(e["properties"]["LVl"], 2);
        }
    EXPECT_EQ(ads, 1);
}

TEST_F(ShopScreensTest, WithoutALoadedVideoTheItemIsGreyAndOnlyTellsThePlayer) {
    Services s;
    // With a fill of 0 no video is there to show. The item keeps its place and stays tappable, but
    // wears its disabled colours.
    s.ads.fill = 0;
    Begin(s);
    ASSERT_TRUE(OpenShop());
    ShopItem* video = Item(GameProductEnum::Money);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->backGround->color, video->disableBackColor);
    EXPECT_EQ(video->priceImage->color, video->disablePriceColor);
    const int before = Profile()->Energy();
    ASSERT_TRUE(Tap(GameProductEnum::Money));
    EXPECT_EQ(ToastText(), Tr("shop_no_video"));
    EXPECT_FALSE(LocalAdNetwork::Get().panel().has_value());
    EXPECT_EQ(Profile()->Energy(), before);
}

TEST_F(ShopScreensTest, TheLowEnergyVideoClosesThePopupAtOnceAndPaysOnlyWhenWatched) {
    struct Case {
        const char* name;
        bool watch;
        int paid;
    };
    for (const Case& c : {Case{"watched", true, 10}, Case{"skipped", false, 0}}) {
        SCOPED_TRACE(c.name);
        Begin();
        ASSERT_TRUE(Profile()->SpendEnergy(95));
        const int before = Profile()->Energy();
        auto* popup = GUIController::Instance()->FoundScreen<ScreenPopupLowEnergy>();
        ASSERT_NE(popup, nullptr);
        // The missing amount is set before the popup is shown and appears with a minus sign, so 7
        // reads "-7".
        popup->Init(7);
        GUIController::Instance()->ShowScreen(popup, false);
        d->Yield(2);
        EXPECT_EQ(d->Text("ScreenPopupLowEnergy/countNeedEnergyText"), "-7");
        EXPECT_NE(Item(GameProductEnum::Energy1), nullptr);
        EXPECT_NE(Item(GameProductEnum::Energy3), nullptr);
        ASSERT_TRUE(Tap(GameProductEnum::Money));
        EXPECT_FALSE(d->IsShown("ScreenPopupLowEnergy")) << "closed at once";
        // Closing the popup pays nothing by itself. The 10 come only after the video has run to
        // its end, and a skipped one leaves the energy as it was.
        EXPECT_EQ(Profile()->Energy(), before);
        if (c.watch) {
            ASSERT_TRUE(WatchAdToTheEnd(*d));
        } else {
            // The skip button can only be pressed after a short wait, so the test lets that time
            // pass first.
            d->YieldSeconds(1.2);
            ASSERT_TRUE(ClickAd(*d, "Network/panel/skipButton"));
        }
        d->Yield(3);
        EXPECT_EQ(Profile()->Energy(), before + c.paid);
        int low = 0;
        for (const Json& e : Events())
            if (e["event"] == "LOW_ENERGY") {
                ++low;
                EXPECT_EQ(e["properties"]["LVL"], 2);
                // The event carries the energy the player had left when the popup came up, not the
                // amount that was missing.
                EXPECT_EQ(e["properties"]["ENERGY"], before);
            }
        EXPECT_EQ(low, 1);
    }
}

TEST_F(ShopScreensTest, ClosingTheSpecialOfferResetsItsCountdown) {
    Begin();
    GameManager* gm = GameManager::Instance();
    // Five calls make the special offer due. A call need not put up a panel, so one is closed only
    // if it is there, after waiting long enough for its close button.
    for (int i = 0; i < 5; ++i) {
        gm->ShowAds();
        d->Yield(1);
        if (LocalAdNetwork::Get().panel()) {
            d->YieldSeconds(2.1);
            ASSERT_TRUE(ClickAd(*d, "Network/panel/closeButton"));
        }
    }
    ASSERT_TRUE(gm->IsNeedSpecialOffer());
    GUIController::Instance()->ShowScreen<ScreenInApp>();
    d->Yield(2);
    ASSERT_TRUE(d->IsShown("ScreenInApp"));
    EXPECT_NE(Item(GameProductEnum::NoAds), nullptr);
    EXPECT_TRUE(gm->IsNeedSpecialOffer()) << "still due while it is shown";
    ASSERT_TRUE(d->Click("ScreenInApp/closeButton"));
    EXPECT_FALSE(d->IsShown("ScreenInApp"));
    EXPECT_FALSE(gm->IsNeedSpecialOffer());
    // Closing the offer restarts its countdown but leaves the total of ads alone: it stays at 5.
    EXPECT_EQ(gm->CountAds(), 5);
}

TEST_F(ShopScreensTest, BuyingFromTheOfferClosesIt) {
    Begin();
    // Shown directly, without waiting for the offer to become due, since only the purchase matters
    // here.
    GUIController::Instance()->ShowScreen<ScreenInApp>();
    d->Yield(2);
    ASSERT_TRUE(Tap(GameProductEnum::NoAds));
    ASSERT_TRUE(AwaitConfirmation());
    ASSERT_TRUE(d->Click("ScreenPurchaseConfirmation/buyButton"));
    d->Yield(8);
    EXPECT_TRUE(Profile()->IsAdsDisabled());
    EXPECT_FALSE(d->IsShown("ScreenInApp"));
}

TEST_F(ShopScreensTest, AnInterstitialCoversTheGameUntilItsCountdownEnds) {
    Begin();
    ASSERT_TRUE(d->Click("ScreenTopBar/chooseLevelButton"));
    ASSERT_TRUE(LocalAdNetwork::Get().panel().has_value());
    EXPECT_TRUE(AdmobController::isShowing());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    // ClickAd reports a failure when the button cannot be pressed, and here that failure is the
    // expected result.
    EXPECT_FALSE(ClickAd(*d, "Network/panel/closeButton")) << "no close button before the countdown ends";
    d->YieldSeconds(1.1);
    EXPECT_TRUE(ClickAd(*d, "Network/panel/skipButton"));
    EXPECT_FALSE(LocalAdNetwork::Get().panel().has_value());
    // The panel is gone right after the click, while the game is only expected to run again two
    // frames later.
    d->Yield(2);
    EXPECT_FALSE(AdmobController::isShowing());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(ShopScreensTest, DevelopmentBuildsShowTheFakePanelForVideosAndInterstitials) {
    Services s;
    s.development = true;
    Begin(s);
    ASSERT_TRUE(Profile()->SpendEnergy(50));
    const int before = Profile()->Energy();
    ASSERT_TRUE(OpenShop());
    ASSERT_TRUE(Tap(GameProductEnum::Money));
    // In development the ad is the game's own fake panel, so it is looked up by its path and not
    // through LocalAdNetwork.
    GameObject* fake = storetest::AdWidget("Fake/FakePanel");
    ASSERT_NE(fake, nullptr);
    EXPECT_TRUE(fake->activeInHierarchy());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    ASSERT_TRUE(ClickAd(*d, "Fake/FakePanel/Box/CloseButton"));
    EXPECT_FALSE(fake->activeInHierarchy());
    // Closing the fake panel counts as having watched the video. The 10 energy are there straight
    // after the click, without the frames that the network's video is given.
    EXPECT_EQ(Profile()->Energy(), before + 10);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}
