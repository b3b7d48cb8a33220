// The local store: answers in later frames, the confirmation, every failure
// reason, receipts across restarts, a damaged receipts file, restores.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/content.h"
#include "platform/log.h"
#include "platform/purchasing.h"
#include "platform/storage.h"
#include "storage/temp_dir.h"

using namespace engine;
using testsupport::Put;
using testsupport::Slurp;

namespace {

// Notes everything the store tells it; answers purchases with `answer`.
class Listener : public StoreListener {
public:
    // The raw pointers are kept because the tests buy, confirm and restore through them. Both stay
    // null until the store has answered, so a test must run frames before using them.
    void OnInitialized(StoreController* c, StoreExtensions* e) override {
        controller = c;
        extensions = e;
        ++initialized;
    }
    // A list rather than one value, so that comparing it with a one-element vector checks both the
    // reason and that it came once.
    void OnInitializeFailed(InitializationFailureReason reason) override { initFailures.push_back(reason); }
    // The product is noted before the answer goes back, so a delivery answered with Pending counts
    // in `processed` just like a completed one. A missing product is noted as "?" instead of being
    // dereferenced.
    PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& e) override {
        processed.push_back(e.purchasedProduct ? e.purchasedProduct->id : "?");
        return answer;
    }
    // The product may be null here: a purchase started with a null product also ends in this
    // callback.
    void OnPurchaseFailed(const Product* product, PurchaseFailureReason reason) override {
        failures.push_back({product ? product->id : "?", reason});
    }

    StoreController* controller = nullptr;
    StoreExtensions* extensions = nullptr;
    int initialized = 0;
    std::vector<InitializationFailureReason> initFailures;
    std::vector<std::string> processed;
    std::vector<std::pair<std::string, PurchaseFailureReason>> failures;
    // Set this before the delivery arrives. Complete finishes the transaction; Pending leaves it
    // open, so it is delivered again at the next start unless the game confirms it first.
    PurchaseProcessingResult answer = PurchaseProcessingResult::Complete;
};

// Each product stands for one situation: a consumable that can be bought, a non-consumable, one
// the store lists as unavailable, and one the store does not list at all. Only the first has an
// Apple identifier, and it differs from the catalogue identifier.
PurchasingConfiguration Catalogue() {
    PurchasingConfiguration c;
    c.AddProduct("test.pack", ProductType::Consumable,
                 {{StoreNames::GooglePlay, "test.pack"}, {StoreNames::AppleAppStore, "com.test.pack"}});
    c.AddProduct("test.noads", ProductType::NonConsumable, {{StoreNames::GooglePlay, "test.noads"}});
    c.AddProduct("test.gone", ProductType::Consumable, {{StoreNames::GooglePlay, "test.gone"}});
    c.AddProduct("test.unlisted", ProductType::Consumable, {{StoreNames::GooglePlay, "test.unlisted"}});
    return c;
}

class LocalStoreTest : public ::testing::Test {
protected:
    // The content path and the launch settings outlive a single test, so they are set here and put
    // back in TearDown. The cache is cleared after the path changes, so that nothing loaded from
    // the earlier path is served to the test.
    void SetUp() override {
        savedContent = Application::contentPath();
        Application::SetContentPath(QUEN_TEST_DATA_DIR "/store");
        Content::ClearCache();
        SetLaunchStoreSettings(LocalStoreSettings{});
    }
    // The write hook is cleared here as well, so a test that leaves early cannot make the writes
    // of the next one fail.
    void TearDown() override {
        SetLaunchStoreSettings(LocalStoreSettings{});
        Storage::SetWriteHookForTests(nullptr);
        Content::ClearCache();
        Application::SetContentPath(savedContent);
    }
    // A store of a fresh engine, initialised with the test catalogue.
    LocalStore& Start(Engine& engine, Listener& listener, const LocalStoreSettings& settings = {}) {
        // Build the Engine before calling this: the store takes one initialisation per engine, and
        // a second one in the same engine is refused. Configure comes before Initialize because
        // the settings decide how the initialisation is answered.
        LocalStore& store = LocalStore::Get();
        store.Configure(settings);
        store.Initialize(&listener, Catalogue());
        // The answer comes in a later frame, so without these frames the listener would still have
        // no controller. Success is not checked here; a test with failing settings has to look at
        // the listener itself.
        engine.RunFrames(3);
        return store;
    }
    // Buys a product through the confirmation, answered with `buy`.
    void Buy(Engine& engine, LocalStore& store, Listener& listener, const std::string& id, bool buy = true) {
        // Needs a listener that Start has already initialised, since the purchase goes through its
        // controller.
        listener.controller->InitiatePurchase(listener.controller->WithID(id));
        engine.RunFrames(3);
        // A fatal assertion returns from this helper only, not from the test that called it. The
        // test then goes on, and its own checks on deliveries or failures show the rest.
        ASSERT_TRUE(store.confirmation().has_value());
        store.AnswerConfirmation(buy);
        // Delivery and failure both arrive after the answer, in later frames, so callers can check
        // the listener as soon as this returns.
        engine.RunFrames(3);
    }
    int CountAside() const {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(data.path()))
            if (e.path().filename().string().rfind("receipts.json.corrupt-", 0) == 0) ++n;
        return n;
    }

    // A member, so the folder exists before SetUp runs and outlasts every engine made in a test
    // body. Several engines in one test therefore share the same receipts file, which is how the
    // tests stage a restart.
    testsupport::TempDataFolder data;
    std::string savedContent;
};

}  // namespace

TEST_F(LocalStoreTest, InitialisationAnswersInALaterFrameWithTheListedProducts) {
    struct Case {
        const char* language;
        const char* store;
        const char* packPrice;
        const char* packTitle;
    };
    // The language decides the price and the title; the store name does not. The first and the
    // last row differ only in the store and expect the same texts.
    const Case cases[] = {
        {"en", StoreNames::GooglePlay, "$1,234.50", "Small pack (Test Game)"},
        {"ru", StoreNames::GooglePlay, "99,00 \u20bd", "Малый набор (Test Game)"},
        {"en", StoreNames::AppleAppStore, "$1,234.50", "Small pack (Test Game)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.store);
        Engine engine;
        Listener listener;
        LocalStoreSettings s;
        s.language = c.language;
        s.storeName = c.store;
        LocalStore& store = LocalStore::Get();
        store.Configure(s);
        // Called directly instead of through Start, because Start runs frames and would hide the
        // moment between the call and its answer.
        store.Initialize(&listener, Catalogue());
        EXPECT_EQ(listener.initialized, 0) << "the answer comes in a later frame, not in the call";
        engine.RunFrames(3);
        ASSERT_EQ(listener.initialized, 1);
        ASSERT_NE(listener.controller, nullptr);
        // The lookup uses the catalogue identifier in every case, also for the Apple store, where
        // the product's store identifier is "com.test.pack".
        const Product* pack = listener.controller->WithID("test.pack");
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(pack->metadata.localizedPriceString, c.packPrice);
        EXPECT_EQ(pack->metadata.localizedTitle, c.packTitle);
        EXPECT_TRUE(pack->availableToPurchase);
        // Two kinds of missing product must be told apart: one the store does not list gives a
        // null pointer, while one it lists but does not sell gives a product whose
        // availableToPurchase is false. Code that uses WithID has to check both.
        EXPECT_EQ(listener.controller->WithID("test.unlisted"), nullptr) << "the store does not list it";
        const Product* gone = listener.controller->WithID("test.gone");
        ASSERT_NE(gone, nullptr);
        EXPECT_FALSE(gone->availableToPurchase);
    }
}

TEST_F(LocalStoreTest, InitialisationFailsWithEveryReason) {
    struct Case {
        const char* name;
        LocalStoreSettings settings;
        // When set, the catalogue is not literally empty: it holds one product that the store does
        // not list, so nothing remains to be sold.
        bool emptyCatalogue;
        InitializationFailureReason expected;
    };
    LocalStoreSettings off;
    off.available = false;
    LocalStoreSettings unknownApp;
    unknownApp.initFailure = InitializationFailureReason::AppNotKnown;
    const Case cases[] = {
        {"store off", off, false, InitializationFailureReason::PurchasingUnavailable},
        {"app not known", unknownApp, false, InitializationFailureReason::AppNotKnown},
        {"nothing listed", LocalStoreSettings{}, true, InitializationFailureReason::NoProductsAvailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        Listener listener;
        LocalStore& store = LocalStore::Get();
        store.Configure(c.settings);
        PurchasingConfiguration config;
        if (c.emptyCatalogue)
            config.AddProduct("test.unlisted", ProductType::Consumable, {});
        else
            config = Catalogue();
        store.Initialize(&listener, config);
        engine.RunFrames(3);
        EXPECT_EQ(listener.initialized, 0);
        // Comparing the whole list also proves that the failure is reported once and not again in
        // each of the three frames.
        EXPECT_EQ(listener.initFailures, std::vector<InitializationFailureReason>{c.expected});
        EXPECT_FALSE(store.initialized());
    }
}

TEST_F(LocalStoreTest, TheStoreOffSettingIsReadFromTheCommandLineText) {
    struct Case {
        const char* text;
        bool ok;
        bool available;
        bool hasInitFailure;
        bool hasPurchaseFailure;
    };
    const Case cases[] = {
        {"off", true, false, false, false},
        {"on", true, true, false, false},
        {"init=AppNotKnown", true, true, true, false},
        {"fail=PaymentDeclined,init=NoProductsAvailable", true, true, true, true},
        {"fail=Sometimes", false, true, false, false},
        {"offline", false, true, false, false},
        {"", false, true, false, false},
        {"off,", false, true, false, false},
    };
    // A refused text must change nothing, even when part of it is valid. With "off," the first
    // word alone would turn the store off, but the empty part after the comma makes the whole text
    // wrong, so `available` is still expected to be true. In
    // "fail=PaymentDeclined,init=NoProductsAvailable" both parts are valid, and both failures are
    // set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LocalStoreSettings s;
        std::string error;
        EXPECT_EQ(ParseStoreSettings(c.text, s, error), c.ok);
        // The error text and the result must agree: a message exactly when the text is refused.
        EXPECT_EQ(error.empty(), c.ok);
        EXPECT_EQ(s.available, c.available);
        EXPECT_EQ(s.initFailure.has_value(), c.hasInitFailure);
        EXPECT_EQ(s.purchaseFailure.has_value(), c.hasPurchaseFailure);
    }
}

TEST_F(LocalStoreTest, ABoughtProductIsDeliveredAfterThePlayerConfirms) {
    Engine engine;
    Listener listener;
    LocalStore& store = Start(engine, listener);
    int changes = 0;
    // Counts the signal, which is expected once when the confirmation opens and once when it is
    // answered: 1 after the purchase starts, 2 after the answer.
    store.confirmationChanged.Add([&] { ++changes; });
    listener.controller->InitiatePurchase(listener.controller->WithID("test.pack"));
    engine.RunFrames(3);
    ASSERT_TRUE(store.confirmation().has_value());
    EXPECT_EQ(store.confirmation()->productId, "test.pack");
    EXPECT_EQ(store.confirmation()->price, "$1,234.50");
    EXPECT_EQ(store.confirmation()->title, "Small pack (Test Game)");
    EXPECT_EQ(changes, 1);
    // Far more frames than a delivery takes, to show that the confirmation does not answer itself
    // after a while.
    engine.RunFrames(30);
    EXPECT_TRUE(listener.processed.empty()) << "nothing is bought before the player answers";
    store.AnswerConfirmation(true);
    // Closing the confirmation and raising the signal happen inside AnswerConfirmation, while the
    // delivery waits for a frame. A window that listens to the signal can therefore close before
    // the game has been given anything.
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(store.confirmation().has_value());
    EXPECT_TRUE(listener.processed.empty()) << "the delivery comes in a later frame";
    engine.RunFrames(3);
    EXPECT_EQ(listener.processed, std::vector<std::string>{"test.pack"});
    EXPECT_TRUE(listener.failures.empty());
    // A completed consumable leaves no receipt behind; another one can be bought.
    EXPECT_FALSE(listener.controller->WithID("test.pack")->hasReceipt);
    Buy(engine, store, listener, "test.pack");
    EXPECT_EQ(listener.processed.size(), 2u);
}

TEST_F(LocalStoreTest, APurchaseFailsWithTheReasonOfWhatWentWrong) {
    struct Case {
        const char* name;
        // Empty means the store itself does not fail the purchase; in the "cancelled" row the
        // failure comes from the player's answer alone. In the other rows the player agrees and
        // the store fails the purchase afterwards.
        std::optional<PurchaseFailureReason> setting;
        const char* product;
        bool answerBuy;
        PurchaseFailureReason expected;
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, "test.pack", false, PurchaseFailureReason::UserCancelled},
        {"declined", PurchaseFailureReason::PaymentDeclined, "test.pack", true,
         PurchaseFailureReason::PaymentDeclined},
        {"bad signature", PurchaseFailureReason::SignatureInvalid, "test.noads", true,
         PurchaseFailureReason::SignatureInvalid},
        {"unknown", PurchaseFailureReason::Unknown, "test.pack", true, PurchaseFailureReason::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so that the check for a receipts file below sees only what this
        // case wrote.
        testsupport::TempDataFolder folder;
        Engine engine;
        Listener listener;
        LocalStoreSettings s;
        s.purchaseFailure = c.setting;
        LocalStore& store = Start(engine, listener, s);
        Buy(engine, store, listener, c.product, c.answerBuy);
        // Checked before the first element is read; it also shows that one purchase gives one
        // failure.
        ASSERT_EQ(listener.failures.size(), 1u);
        EXPECT_EQ(listener.failures[0].first, c.product);
        EXPECT_EQ(listener.failures[0].second, c.expected);
        EXPECT_TRUE(listener.processed.empty());
        EXPECT_FALSE(std::filesystem::exists(folder.File(LocalStore::ReceiptsFileName)))
            << "a failed purchase keeps no receipt";
        // The failure ends the purchase: the next one can start.
        listener.controller->InitiatePurchase(listener.controller->WithID("test.pack"));
        engine.RunFrames(3);
        EXPECT_TRUE(store.confirmation().has_value());
    }
}

TEST_F(LocalStoreTest, PurchasesThatCannotStartFailWithoutAConfirmation) {
    Engine engine;
    Listener listener;
    LocalStore& store = Start(engine, listener);
    // Bought and completed first, so that the product is already owned when the first case below
    // tries to buy it again.
    Buy(engine, store, listener, "test.noads");
    ASSERT_EQ(listener.processed, std::vector<std::string>{"test.noads"});

    struct Case {
        const char* name;
        std::string product;
        PurchaseFailureReason expected;
    };
    const Case cases[] = {
        {"owned non-consumable", "test.noads", PurchaseFailureReason::DuplicateTransaction},
        {"not available", "test.gone", PurchaseFailureReason::ProductUnavailable},
        {"no product", "", PurchaseFailureReason::ProductUnavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one listener, so the failures of the previous case have to go before the
        // count of one means anything.
        listener.failures.clear();
        // An empty identifier in the table stands for a null product. "test.gone" takes the other
        // branch and gives a real product that the store will not sell, yet both end in
        // ProductUnavailable.
        listener.controller->InitiatePurchase(c.product.empty() ? nullptr
                                                                : listener.controller->WithID(c.product));
        engine.RunFrames(3);
        EXPECT_FALSE(store.confirmation().has_value());
        ASSERT_EQ(listener.failures.size(), 1u);
        EXPECT_EQ(listener.failures[0].second, c.expected);
    }
    // A second purchase while one waits for its answer is refused; the first goes on.
    listener.failures.clear();
    listener.controller->InitiatePurchase(listener.controller->WithID("test.pack"));
    engine.RunFrames(3);
    // The same product is asked for again while its confirmation is open. The refusal must not
    // close that confirmation or take its answer, which is why the answer below still delivers the
    // first purchase.
    listener.controller->InitiatePurchase(listener.controller->WithID("test.pack"));
    engine.RunFrames(3);
    ASSERT_EQ(listener.failures.size(), 1u);
    EXPECT_EQ(listener.failures[0].second, PurchaseFailureReason::ExistingPurchasePending);
    ASSERT_TRUE(store.confirmation().has_value());
    store.AnswerConfirmation(true);
    engine.RunFrames(3);
    // The list still holds "test.noads" from the beginning of the test, so two entries mean that
    // the pack was delivered once.
    EXPECT_EQ(listener.processed, (std::vector<std::string>{"test.noads", "test.pack"}));
}

TEST_F(LocalStoreTest, ASecondInitialisationIsRefusedAndTheFirstStands) {
    Engine engine;
    Listener first, second;
    LocalStore& store = LocalStore::Get();
    store.Initialize(&first, Catalogue());
    LogCapture log;
    // No frame has run yet, so the first initialisation is still waiting for its answer. The
    // second call brings another listener and an empty catalogue, and neither may replace the
    // first.
    store.Initialize(&second, PurchasingConfiguration{});
    engine.RunFrames(3);
    EXPECT_EQ(log.Count(LogLevel::Error, "initialisation was asked for again"), 1);
    EXPECT_EQ(first.initialized, 1);
    EXPECT_EQ(second.initialized, 0);
    // The refused listener is told nothing, not even of a failure; the log is the only sign.
    EXPECT_TRUE(second.initFailures.empty());
    // Asked again after the first initialisation has been answered, and this time with a full
    // catalogue: the refusal depends neither on the timing nor on the catalogue.
    store.Initialize(&second, Catalogue());
    engine.RunFrames(3);
    EXPECT_EQ(second.initialized, 0);
}

TEST_F(LocalStoreTest, ANonConsumableSurvivesARestartAndIsNotDeliveredAgain) {
    {
        // The block ends the first engine before the second is built, which stands for closing the
        // game and starting it again on the same data folder.
        Engine engine;
        Listener listener;
        LocalStore& store = Start(engine, listener);
        Buy(engine, store, listener, "test.noads");
        ASSERT_EQ(listener.processed, std::vector<std::string>{"test.noads"});
    }
    ASSERT_TRUE(std::filesystem::exists(data.File(LocalStore::ReceiptsFileName)));
    Engine engine;
    Listener listener;
    LocalStore& store = Start(engine, listener);
    // Start has already run three frames; ten more leave time for a late delivery that should not
    // come.
    engine.RunFrames(10);
    EXPECT_TRUE(listener.processed.empty()) << "a completed purchase is not granted again";
    const Product* noAds = listener.controller->WithID("test.noads");
    ASSERT_NE(noAds, nullptr);
    EXPECT_TRUE(noAds->hasReceipt);
    EXPECT_FALSE(noAds->transactionID.empty());
    EXPECT_NE(noAds->receipt.find("\"Store\":\"GooglePlay\""), std::string::npos);
    EXPECT_EQ(store.OwnedProducts(), std::vector<std::string>{"test.noads"});
    // Ownership read back from the file must block a purchase just as ownership gained in the same
    // run does.
    listener.controller->InitiatePurchase(noAds);
    engine.RunFrames(3);
    ASSERT_EQ(listener.failures.size(), 1u);
    EXPECT_EQ(listener.failures[0].second, PurchaseFailureReason::DuplicateTransaction);
}

TEST_F(LocalStoreTest, ATransactionLeftPendingIsDeliveredOnceAtTheNextStart) {
    {
        Engine engine;
        Listener listener;
        // The game takes the delivery but does not finish it, as if it had stopped before saving
        // what was bought.
        listener.answer = PurchaseProcessingResult::Pending;
        LocalStore& store = Start(engine, listener);
        Buy(engine, store, listener, "test.pack");
        ASSERT_EQ(listener.processed.size(), 1u);
    }
    // Nothing is bought in these runs; starting is enough to bring the open transaction back. In
    // run 0 the new listener answers Complete by default, which closes it, so run 1 must deliver
    // nothing.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Engine engine;
        Listener listener;
        Start(engine, listener);
        engine.RunFrames(5);
        // Delivered again after the crash-like stop, completed, and then never again.
        EXPECT_EQ(listener.processed,
                  run == 0 ? std::vector<std::string>{"test.pack"} : std::vector<std::string>{});
    }
}

TEST_F(LocalStoreTest, APendingTransactionIsCompletedWhenTheGameConfirmsIt) {
    Engine engine;
    Listener listener;
    listener.answer = PurchaseProcessingResult::Pending;
    LocalStore& store = Start(engine, listener);
    Buy(engine, store, listener, "test.noads");
    // This has to finish the transaction in the receipts too, not only in memory. Otherwise the
    // next engine below would deliver it again, as in the test before this one.
    listener.controller->ConfirmPendingPurchase(listener.controller->WithID("test.noads"));
    EXPECT_EQ(store.OwnedProducts(), std::vector<std::string>{"test.noads"});
    Engine next;
    Listener again;
    Start(next, again);
    next.RunFrames(5);
    EXPECT_TRUE(again.processed.empty());
}

TEST_F(LocalStoreTest, ADamagedReceiptsFileIsKeptAsideAndReported) {
    struct Case {
        // The name also chooses how the file is damaged further down, so a changed name needs the
        // same change in that comparison.
        const char* name;
        bool keepsGoodEntry;
    };
    const Case cases[] = {{"not JSON", false}, {"one entry tampered with", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDataFolder folder;
        {
            Engine engine;
            Listener listener;
            LocalStore& store = Start(engine, listener);
            Buy(engine, store, listener, "test.noads");
        }
        const std::string path = folder.File(LocalStore::ReceiptsFileName);
        std::string original = Slurp(path);
        std::string damaged;
        if (std::string(c.name) == "not JSON") {
            // Half of the text leaves the outer JSON object unclosed, so the file cannot be parsed
            // and no entry can be saved from it.
            damaged = original.substr(0, original.size() / 2);
        } else {
            auto doc = Storage::ParseJson(original);
            ASSERT_TRUE(doc);
            // The forged entry is a copy of the real one with only the product changed, and the
            // file stays valid JSON with two transactions. Parsing alone cannot find the damage:
            // the store has to check each entry, keep the first and refuse the second.
            Json forged = (*doc)["transactions"][0];
            forged["product"] = "test.pack";
            (*doc)["transactions"].push_back(forged);
            damaged = Storage::DumpJson(*doc);
        }
        Put(path, damaged);
        // Starts after the good run and the damage, so the count below belongs to the second start
        // only.
        LogCapture log;
        Engine engine;
        Listener listener;
        LocalStore& store = Start(engine, listener);
        EXPECT_EQ(listener.initialized, 1) << "the store works on without the damaged file";
        EXPECT_FALSE(store.receiptProblem().empty());
        ASSERT_FALSE(store.receiptKeptAs().empty());
        // The copy must match the damaged text byte for byte, including the entry that was still
        // good.
        EXPECT_EQ(Slurp(store.receiptKeptAs()), damaged) << "kept as it was, for inspection";
        EXPECT_EQ(log.Count(LogLevel::Error, "Store: the receipts file is damaged"), 1);
        int aside = 0;
        // Counts the names that begin with the prefix: rfind with position 0 can match only at the
        // start. The receipts file itself has no such ending and is not counted.
        for (auto& e : std::filesystem::directory_iterator(folder.path()))
            if (e.path().filename().string().rfind("receipts.json.corrupt-", 0) == 0) ++aside;
        EXPECT_EQ(aside, 1);
        // The good entry survives its damaged neighbour: with the forged pack added, "test.noads"
        // is still owned. When the file cannot be parsed, nothing is owned.
        EXPECT_EQ(store.OwnedProducts(),
                  c.keepsGoodEntry ? std::vector<std::string>{"test.noads"} : std::vector<std::string>{});
        EXPECT_TRUE(listener.processed.empty()) << "a forged entry grants nothing";
    }
}

TEST_F(LocalStoreTest, NothingIsBoughtWhenTheReceiptCannotBeWritten) {
    Engine engine;
    Listener listener;
    LocalStore& store = Start(engine, listener);
    // The hook returns false to fail a write. It does so only after the temporary file of the
    // receipts is written, and lets writes of other files through. It is set after Start, so the
    // initialisation runs undisturbed.
    Storage::SetWriteHookForTests([](Storage::WriteStage stage, const std::string& path) {
        return !(stage == Storage::WriteStage::TemporaryWritten &&
                 path.find("receipts.json") != std::string::npos);
    });
    Buy(engine, store, listener, "test.noads");
    Storage::SetWriteHookForTests(nullptr);
    // The delivery depends on the receipt being written. A product granted without one would be
    // forgotten by the store at the next start.
    EXPECT_TRUE(listener.processed.empty());
    ASSERT_EQ(listener.failures.size(), 1u);
    EXPECT_EQ(listener.failures[0].second, PurchaseFailureReason::Unknown);
    EXPECT_TRUE(store.OwnedProducts().empty());
}

TEST_F(LocalStoreTest, ARestoreDeliversOwnedNonConsumablesAgain) {
    Engine engine;
    Listener listener;
    LocalStore& store = Start(engine, listener);
    Buy(engine, store, listener, "test.noads");
    Buy(engine, store, listener, "test.pack");
    // Both purchases have been delivered by now; clearing the list leaves only what the restore
    // brings.
    listener.processed.clear();
    ASSERT_TRUE(listener.extensions->CanRestoreTransactions());
    std::vector<bool> answers;
    // The answers go into a list, so a callback that came twice would be noticed.
    listener.extensions->RestoreTransactions([&](bool ok) { answers.push_back(ok); });
    engine.RunFrames(3);
    EXPECT_EQ(listener.processed, std::vector<std::string>{"test.noads"}) << "consumables are not restored";
    EXPECT_EQ(answers, std::vector<bool>{true});

    // The second engine reads the same receipts, so "test.noads" is still owned. Nothing being
    // delivered is thus due to the missing support, not to an empty list.
    Engine other;
    Listener noRestore;
    LocalStoreSettings s;
    s.restoreSupported = false;
    Start(other, noRestore, s);
    EXPECT_FALSE(noRestore.extensions->CanRestoreTransactions());
    EXPECT_EQ(noRestore.extensions->PlatformName(), "LinuxPlayer");
    answers.clear();
    // Without support the callback must still come, with false, so that a caller waiting for it is
    // not left hanging.
    noRestore.extensions->RestoreTransactions([&](bool ok) { answers.push_back(ok); });
    other.RunFrames(3);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(noRestore.processed.empty());
}

TEST_F(LocalStoreTest, ReceiptsAndIdentifiersNeverReachTheLog) {
    // Captures from before the first start, so the purchase, the cancelled purchase, the refused
    // repeat and the damaged file are all covered by the check at the end.
    LogCapture log;
    std::string receipt, transaction;
    {
        Engine engine;
        Listener listener;
        LocalStore& store = Start(engine, listener);
        Buy(engine, store, listener, "test.noads");
        Buy(engine, store, listener, "test.pack", false);
        listener.controller->InitiatePurchase(listener.controller->WithID("test.noads"));
        engine.RunFrames(3);
        // Copied into strings outside the block, because they are compared after this engine has
        // gone.
        receipt = listener.controller->WithID("test.noads")->receipt;
        transaction = listener.controller->WithID("test.noads")->transactionID;
    }
    // Puts the next start on the path that reports a damaged file, where quoting its contents in
    // the message would be an easy mistake.
    Put(data.File(LocalStore::ReceiptsFileName), "{broken");
    {
        Engine engine;
        Listener listener;
        Start(engine, listener);
    }
    // Without any lines the loop below would pass without checking anything. An empty transaction
    // identifier would do the opposite: searching for an empty string finds it at position 0 of
    // every line.
    ASSERT_FALSE(log.lines().empty());
    ASSERT_FALSE(transaction.empty());
    for (const auto& line : log.lines()) {
        SCOPED_TRACE(line.text);
        for (const char* id : {"test.noads", "test.pack", "com.test.pack"})
            EXPECT_EQ(line.text.find(id), std::string::npos);
        EXPECT_EQ(line.text.find(transaction), std::string::npos);
        EXPECT_EQ(line.text.find(receipt), std::string::npos);
    }
}

TEST_F(LocalStoreTest, ADetachedListenerHearsNothingMore) {
    Engine engine;
    Listener listener;
    LocalStore& store = Start(engine, listener);
    listener.controller->InitiatePurchase(listener.controller->WithID("test.pack"));
    engine.RunFrames(3);
    // Detached while the confirmation is still open, so the answer below reaches a store with
    // nobody to deliver to.
    store.Detach(&listener);
    store.AnswerConfirmation(true);
    engine.RunFrames(5);
    EXPECT_TRUE(listener.processed.empty());
    // The purchase was paid for: it waits in the receipts for the next start.
    Engine next;
    // This listener was not there when the product was bought; the transaction belongs to the
    // receipts, not to the listener that started it.
    Listener again;
    Start(next, again);
    next.RunFrames(5);
    EXPECT_EQ(again.processed, std::vector<std::string>{"test.pack"});
}
