// The shop manager: the fake shop, the store's callbacks and failures, prices
// and titles, receipts across restarts, restores.
#include <gtest/gtest.h>

#include "platform/log.h"
#include "store/store_fixture.h"

using namespace storetest;

namespace {

// What a purchase callback reported. `calls` tells a callback that never came from one that
// reported failure, since `success` is false in both cases.
struct Outcome {
    int calls = 0;
    bool success = false;
    GameProductEnum product = GameProductEnum::Money;
    bool hadEntry = false;
};

// The callback writes through a reference, so the Outcome must live until the purchase has been
// answered. The entry is checked for null, and without one `product` keeps its earlier value.
ShopManager::PurchaseCallback Note(Outcome& o) {
    return [&o](bool ok, const PurchaseInfo* p) {
        ++o.calls;
        o.success = ok;
        o.hadEntry = p != nullptr;
        if (p) o.product = p->gameProduct;
    };
}

// A catalogue with a single entry, so a test can choose the amount that is granted and does not
// depend on the shipped catalogue.
std::shared_ptr<PurchaseConfig> OneEnergyPack(int value) {
    auto c = std::make_shared<PurchaseConfig>();
    PurchaseInfo p;
    p.type = GameProductType::Energy;
    p.gameProduct = GameProductEnum::Energy1;
    p.productId = "quenrith.energy.10";
    p.productTitle = "product_energy_1";
    p.productValue = value;
    c->purchases.push_back(p);
    return c;
}

class ShopManagerTest : public StoreGameTest {};

}  // namespace

TEST_F(ShopManagerTest, TheFakeShopGrantsOneFrameLaterAndShowsAFixedPrice) {
    GameSetup s;
    s.fakeShop = true;
    s.catalogue = OneEnergyPack(5);
    Start(s);
    ASSERT_TRUE(Shop()->IsInitialized());
    // Makes room below the maximum energy, so that the whole grant of 5 can be seen.
    Profile()->AddEnergy(-50);
    const int before = Profile()->Energy();
    Outcome o;
    Shop()->BuyProductID("quenrith.energy.10", Note(o));
    // The grant and the callback both wait for the next frame; even the fake shop must not call
    // back from inside BuyProductID.
    EXPECT_EQ(Profile()->Energy(), before);
    EXPECT_EQ(o.calls, 0);
    engine->RunFrames(1);
    EXPECT_EQ(Profile()->Energy(), before + 5);
    EXPECT_EQ(o.calls, 1);
    EXPECT_TRUE(o.success);
    EXPECT_EQ(Shop()->GetPurchasePrice("quenrith.energy.10"), "99.99 $");
    // The fake shop shows the title key of the catalogue untranslated, and an unknown product
    // gives the text "null" rather than an empty one.
    EXPECT_EQ(Shop()->GetPurchaseTitle("quenrith.energy.10"), "product_energy_1");
    EXPECT_EQ(Shop()->GetPurchaseTitle("nothing.like.it"), "null");
    EXPECT_EQ(LocalStore::Get().confirmation(), std::nullopt) << "the fake shop asks the store nothing";
}

TEST_F(ShopManagerTest, TheFakeShopReportsAnUnknownProductAndKeepsTheCallback) {
    GameSetup s;
    s.fakeShop = true;
    Start(s);
    LogCapture log;
    Outcome o;
    Shop()->BuyProductID("not.in.the.catalogue", Note(o));
    engine->RunFrames(2);
    EXPECT_EQ(log.Count(LogLevel::Error, "Purchased unknown product!"), 1);
    EXPECT_EQ(o.calls, 0);
    // The callback was not used and is still held, so the caller is left without an answer.
    EXPECT_TRUE(Shop()->HasPendingCallback());
}

TEST_F(ShopManagerTest, WithoutAStorePricesReadBuyAndPurchasesOnlyShowTheToast) {
    struct Case {
        const char* language;
        const char* buy;
    };
    for (const Case& c : {Case{"EN", "Buy"}, Case{"RU", "Купить"}}) {
        SCOPED_TRACE(c.language);
        testsupport::TempDataFolder folder;  // a first start in this language
        // Created before Start, because the failure of the store is logged while the game starts.
        LogCapture log;
        GameSetup s;
        s.store.available = false;
        s.language = c.language;
        Start(s);
        EXPECT_FALSE(Shop()->IsInitialized());
        EXPECT_EQ(log.Count(LogLevel::Error,
                            "OnInitializeFailed InitializationFailureReason:PurchasingUnavailable"),
                  1);
        // Price and title fall back differently: the price becomes the translated word for buying,
        // the title becomes empty.
        EXPECT_EQ(Shop()->GetPurchasePrice(Entry(GameProductEnum::Energy1).productId), c.buy);
        EXPECT_EQ(Shop()->GetPurchaseTitle(Entry(GameProductEnum::Energy1).productId), "");
        Outcome o;
        // Discards a toast left from the start, so that the next one read belongs to the purchase.
        TakeToast();
        Shop()->BuyProductID(Entry(GameProductEnum::Energy1).productId, Note(o));
        EXPECT_EQ(TakeToast(), Tr("cannot_purchase"));
        engine->RunFrames(10);
        EXPECT_EQ(o.calls, 0) << "the caller hears nothing";
        Stop();  // before this start's data folder goes
    }
}

TEST_F(ShopManagerTest, TheStoresPriceAndTitleWithoutTheApplicationName) {
    struct Case {
        const char* language;
        const char* price;
        const char* title;
    };
    for (const Case& c :
         {Case{"EN", "$0.99", "Pinch of energy"}, Case{"RU", "79,00 \u20bd", "Щепотка энергии"}}) {
        SCOPED_TRACE(c.language);
        testsupport::TempDataFolder folder;
        GameSetup s;
        // The store and the game have separate language settings, written "ru" and "RU", and both
        // must be set for one case. Comparing with a std::string compares the text and not the two
        // pointers.
        s.store.language = c.language == std::string("RU") ? "ru" : "en";
        s.language = c.language;
        Start(s);
        ASSERT_TRUE(Shop()->IsInitialized());
        const std::string id = Entry(GameProductEnum::Energy1).productId;
        EXPECT_EQ(Shop()->GetPurchasePrice(id), c.price);
        EXPECT_EQ(Shop()->GetPurchaseTitle(id), c.title);
        // The video entry is not sold in the store: no price, no title.
        const std::string video = Entry(GameProductEnum::Money).productId;
        EXPECT_EQ(Shop()->GetPurchasePrice(video), Tr("Buy"));
        EXPECT_EQ(Shop()->GetPurchaseTitle(video), "");
        // The folder of this round is destroyed at the closing brace, so the game has to stop
        // using it first.
        Stop();
    }
}

TEST_F(ShopManagerTest, TheTitleIsCutBeforeTheSpaceAndTheBracket) {
    struct Case {
        const char* title;
        const char* shown;
    };
    // The first bracket decides, and the character before it goes too. In "Energy pack (Some
    // Game)" the bracket is at index 12, so 11 characters stay. "Two (brackets) (Some Game)" loses
    // both brackets, and "A(Game)" loses its only letter because the bracket is at index 1. A
    // bracket at index 0 leaves nothing.
    const Case cases[] = {
        {"Energy pack (Some Game)", "Energy pack"},
        {"Energy pack", "Energy pack"},
        {"", ""},
        {"Two (brackets) (Some Game)", "Two"},
        {"(Some Game)", ""},
        {"A(Game)", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShopManager::CutTitle(c.title), c.shown) << c.title;
}

TEST_F(ShopManagerTest, ABoughtPackIsGrantedOneFrameAfterTheStoreDeliversIt) {
    Start();
    // Leaves room for the 25 units of the pack; near the maximum the difference would not show the
    // full grant.
    Profile()->AddEnergy(-90);
    const int before = Profile()->Energy();
    Outcome o;
    Shop()->BuyProductID(Entry(GameProductEnum::Energy2).productId, Note(o));
    Answer(true);
    EXPECT_EQ(Profile()->Energy(), before + 25);
    EXPECT_EQ(o.calls, 1);
    EXPECT_TRUE(o.success);
    EXPECT_EQ(o.product, GameProductEnum::Energy2);
    // The callback is let go once it has been used, unlike after the unknown product in the fake
    // shop.
    EXPECT_FALSE(Shop()->HasPendingCallback());
}

TEST_F(ShopManagerTest, ACancelledPurchaseCallsBackFalseWithoutAToastAndOtherFailuresShowIt) {
    struct Case {
        const char* name;
        std::optional<PurchaseFailureReason> failure;
        bool cancel;
        // A player who cancelled knows why nothing was bought, so no toast is expected; each of
        // the other reasons shows one.
        bool toast;
        const char* logged;
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, true, false, "PurchaseFailureReason: UserCancelled"},
        {"declined", PurchaseFailureReason::PaymentDeclined, false, true,
         "PurchaseFailureReason: PaymentDeclined"},
        {"signature", PurchaseFailureReason::SignatureInvalid, false, true,
         "PurchaseFailureReason: SignatureInvalid"},
        {"unknown", PurchaseFailureReason::Unknown, false, true, "PurchaseFailureReason: Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSetup s;
        s.store.purchaseFailure = c.failure;
        Start(s);
        const int before = Profile()->Energy();
        LogCapture log;
        Outcome o;
        TakeToast();
        Shop()->BuyProductID(Entry(GameProductEnum::Energy1).productId, Note(o));
        Answer(!c.cancel);
        EXPECT_EQ(o.calls, 1);
        EXPECT_FALSE(o.success);
        // The entry is passed on failure as well, so the caller can tell which product it was.
        EXPECT_TRUE(o.hadEntry);
        EXPECT_EQ(TakeToast(), c.toast ? Tr("cannot_purchase") : "");
        // The message names the product by its game name, 'Energy1'.
        EXPECT_EQ(log.Count(LogLevel::Error,
                            std::string("OnPurchaseFailed: FAIL. Product: 'Energy1', ") + c.logged),
                  1);
        EXPECT_EQ(Profile()->Energy(), before);
    }
}

TEST_F(ShopManagerTest, AProductTheStoreDoesNotSellShowsTheToastAndNeverCallsBack) {
    auto catalogue =
        std::make_shared<PurchaseConfig>(*Content::LoadAsset<PurchaseConfig>("configs/purchases.json"));
    // A copy of an existing entry with a new identifier and product, so the only thing wrong with
    // it is that the store does not list it. The catalogue was copied as well, which leaves the
    // loaded asset unchanged.
    PurchaseInfo extra = catalogue->purchases[1];
    extra.productId = "quenrith.not.listed";
    extra.gameProduct = GameProductEnum::Energy7;
    catalogue->purchases.push_back(extra);
    GameSetup s;
    s.catalogue = catalogue;
    Start(s);
    Outcome o;
    TakeToast();
    Shop()->BuyProductID("quenrith.not.listed", Note(o));
    EXPECT_EQ(TakeToast(), Tr("cannot_purchase"));
    engine->RunFrames(10);
    EXPECT_EQ(o.calls, 0);
    // The purchase stops before it reaches the store's confirmation.
    EXPECT_FALSE(LocalStore::Get().confirmation().has_value());
}

TEST_F(ShopManagerTest, RemovingAdsIsKeptByTheProfileAndTheReceiptAcrossARestart) {
    Start();
    Outcome o;
    Shop()->BuyProductID(Entry(GameProductEnum::NoAds).productId, Note(o));
    Answer(true);
    ASSERT_TRUE(o.success);
    EXPECT_TRUE(Profile()->IsAdsDisabled());
    Restart();
    EXPECT_TRUE(Profile()->IsAdsDisabled());
    EXPECT_EQ(LocalStore::Get().OwnedProducts(),
              std::vector<std::string>{Entry(GameProductEnum::NoAds).productId});
    // Buying it again is refused by the store: nothing is granted twice.
    Outcome again;
    TakeToast();
    Shop()->BuyProductID(Entry(GameProductEnum::NoAds).productId, Note(again));
    // Frames are run directly instead of calling Answer, because a refused purchase opens no
    // confirmation to be answered.
    engine->RunFrames(6);
    // A refusal by the store does call back, with false, while a product the store does not list
    // gives only the toast.
    EXPECT_EQ(again.calls, 1);
    EXPECT_FALSE(again.success);
    EXPECT_EQ(TakeToast(), Tr("cannot_purchase"));
}

TEST_F(ShopManagerTest, ANonConsumableTheProfileLostComesBackFromTheReceiptOnce) {
    Start();
    Outcome o;
    Shop()->BuyProductID(Entry(GameProductEnum::NoAds).productId, Note(o));
    Answer(true);
    // A consumable is bought too, to show that only the non-consumable comes back: its completed
    // purchase leaves nothing to grant again.
    Shop()->BuyProductID(Entry(GameProductEnum::Energy3).productId, Note(o));
    Answer(true);
    ASSERT_TRUE(Profile()->IsAdsDisabled());
    // The game must have stopped before the profile is removed, or it could write the file again.
    Stop();
    // The game died before the profile was written: the old profile is all that is left.
    std::remove(DataFile("MainProfile.json").c_str());
    LogCapture log;
    Start(current);
    EXPECT_TRUE(Profile()->IsAdsDisabled());
    EXPECT_FALSE(Profile()->EnergyInfo().InfinityEnergy);
    EXPECT_EQ(log.Count(LogLevel::Warning, "it is granted again"), 1);
    Restart();
    EXPECT_TRUE(Profile()->IsAdsDisabled());
    // The same capture covers both starts, so the count is a running total: still 1 means that the
    // second start granted nothing.
    EXPECT_EQ(log.Count(LogLevel::Warning, "it is granted again"), 1)
        << "what the profile holds is not granted again";
}

TEST_F(ShopManagerTest, ARestoreGrantsOwnedPurchasesWhereTheStoreCan) {
    Start();
    Outcome o;
    Shop()->BuyProductID(Entry(GameProductEnum::Money2).productId, Note(o));
    Answer(true);
    ASSERT_TRUE(Profile()->EnergyInfo().InfinityEnergy);
    LogCapture log;
    Shop()->RestorePurchases();
    engine->RunFrames(6);
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "RestorePurchases continuing: True. If no further messages, no purchases "
                        "available to restore."),
              1);
    EXPECT_TRUE(Profile()->EnergyInfo().InfinityEnergy);

    GameSetup s;
    s.store.restoreSupported = false;
    Start(s);
    // Drops the messages of the first half, or the check for no "continuing" message at the end
    // would find the earlier one.
    log.Clear();
    Shop()->RestorePurchases();
    engine->RunFrames(6);
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "RestorePurchases FAIL. Not supported on this platform. Current = LinuxPlayer"),
              1);
    EXPECT_EQ(log.Count("RestorePurchases continuing"), 0);
}

TEST_F(ShopManagerTest, EachKindOfProductGrantsWhatItSays) {
    struct Case {
        GameProductEnum product;
        // Totals after the purchase, not the amounts granted. Each round begins with 100 of 100
        // energy and takes 50 away. Energy1 then gives 50 + 10 = 60, and Energy5 ends at the
        // maximum of 100. Money1 raises the maximum by 50 and the energy by 1, giving 51 of 150.
        // Money2 and NoAds leave both numbers alone and only set their flag.
        int energy, maxEnergy;
        bool endless, noAds;
    };
    const Case cases[] = {
        {GameProductEnum::Energy1, 60, 100, false, false}, {GameProductEnum::Energy5, 100, 100, false, false},
        {GameProductEnum::Money1, 51, 150, false, false},  {GameProductEnum::Money2, 50, 100, true, false},
        {GameProductEnum::NoAds, 50, 100, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.product));
        // A new folder for each product, so that neither the profile nor the receipts of the
        // previous round change the starting numbers.
        testsupport::TempDataFolder folder;
        Start();
        Profile()->AddEnergy(-50);
        Outcome o;
        Shop()->BuyProductID(Entry(c.product).productId, Note(o));
        Answer(true);
        ASSERT_TRUE(o.success);
        EXPECT_EQ(Profile()->Energy(), c.energy);
        EXPECT_EQ(Profile()->EnergyInfo().MaxEnergy, c.maxEnergy);
        EXPECT_EQ(Profile()->EnergyInfo().InfinityEnergy, c.endless);
        EXPECT_EQ(Profile()->IsAdsDisabled(), c.noAds);
        Stop();
    }
}
