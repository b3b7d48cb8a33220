// In-app purchases: a catalogue registered with per-store identifiers, the
// store's answers in later frames, a confirmation the player answers, receipts
// of what was bought, and restoring earlier purchases.
//
// `LocalStore` stands where a phone's store would be, with the same operations
// and the same asynchrony: initialisation, purchases and restores answer in
// later frames through the one listener. Its own product listing (prices per
// currency, titles per language) is the content file "store/products.json". A
// purchase waits for the player's answer to a confirmation (buy / cancel) that
// the game draws from `confirmation()`. Transactions of non-consumables, and of
// anything not yet completed by the game, are kept in "receipts.json" of the
// data folder, written atomically; a damaged file is kept aside and reported.
// Completed transactions are never delivered again except by a restore, and an
// owned non-consumable cannot be bought twice. Receipts, transaction ids and
// product identifiers are never written to the log. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect.h"
#include "platform/scene.h"

namespace engine {

ENGINE_ENUM(ProductType, Consumable = 0, NonConsumable = 1, Subscription = 2)
ENGINE_ENUM(InitializationFailureReason, PurchasingUnavailable = 0, NoProductsAvailable = 1, AppNotKnown = 2)
ENGINE_ENUM(PurchaseFailureReason, PurchasingUnavailable = 0, ExistingPurchasePending = 1,
            ProductUnavailable = 2, SignatureInvalid = 3, UserCancelled = 4, PaymentDeclined = 5,
            DuplicateTransaction = 6, Unknown = 7)
enum class PurchaseProcessingResult { Complete, Pending };

// The two stores a product carries identifiers for.
namespace StoreNames {
inline constexpr const char* GooglePlay = "GooglePlay";
inline constexpr const char* AppleAppStore = "AppleAppStore";
}  // namespace StoreNames

// ============================================================================
// CONFIGURATION
// ============================================================================

struct ProductDefinitionEntry {
    // The generic identifier the game looks products up by.
    std::string id;
    ProductType type = ProductType::Consumable;
    // Store name -> the identifier registered with that store.
    std::map<std::string, std::string> storeIds;
};

// What the game registers: products with their identifiers per store.
class PurchasingConfiguration {
public:
    // Adds a product; a second product with the same generic id replaces the first.
    void AddProduct(const std::string& id, ProductType type, std::map<std::string, std::string> storeIds);
    const std::vector<ProductDefinitionEntry>& products() const { return products_; }

private:
    std::vector<ProductDefinitionEntry> products_;
};

// ============================================================================
// PRODUCTS
// ============================================================================

struct ProductMetadata {
    // "$0.99", "79,00 ₽": the price in the store's currency, written for its language.
    std::string localizedPriceString;
    // The store's title, which by the stores' habit ends in " (<application name>)".
    std::string localizedTitle;
    std::string localizedDescription;
    std::string isoCurrencyCode;
    double localizedPrice = 0;
};

struct Product {
    // The generic identifier and the identifier in the store answering.
    std::string id;
    std::string storeSpecificId;
    ProductType type = ProductType::Consumable;
    ProductMetadata metadata;
    bool availableToPurchase = false;
    // A completed (or delivered, not yet completed) transaction of it is kept.
    bool hasReceipt = false;
    // The store's receipt of the newest transaction: {"Store", "TransactionID", "Payload"}.
    std::string receipt;
    std::string transactionID;
};

// ============================================================================
// CONTROLLER, EXTENSIONS AND LISTENER
// ============================================================================

// Given to the listener when initialisation succeeds.
class StoreController {
public:
    virtual ~StoreController() = default;
    // The product registered under this generic id that the store lists, or null.
    virtual const Product* WithID(std::string_view id) const = 0;
    virtual std::vector<const Product*> all() const = 0;
    // Starts buying a product; the answer comes to the listener in a later frame.
    virtual void InitiatePurchase(const Product* product) = 0;
    // Completes a transaction the listener answered with Pending.
    virtual void ConfirmPendingPurchase(const Product* product) = 0;
};

// Store-specific extras given with the controller.
class StoreExtensions {
public:
    virtual ~StoreExtensions() = default;
    // Whether this store can replay earlier purchases on request (the Apple stores can).
    virtual bool CanRestoreTransactions() const = 0;
    // Delivers every completed non-consumable again through ProcessPurchase, then
    // answers (true when the restore ran).
    virtual void RestoreTransactions(std::function<void(bool)> answer) = 0;
    // The platform's name, as the stores name it ("LinuxPlayer").
    virtual std::string PlatformName() const = 0;
};

struct PurchaseEventArgs {
    const Product* purchasedProduct = nullptr;
};

class StoreListener {
public:
    virtual ~StoreListener() = default;
    virtual void OnInitialized(StoreController* controller, StoreExtensions* extensions) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    virtual PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& e) = 0;
    virtual void OnPurchaseFailed(const Product* product, PurchaseFailureReason reason) = 0;
};

// ============================================================================
// THE LOCAL STORE
// ============================================================================

// One product of the local store's own listing (what a store's console holds).
struct StoreListingEntry {
    ENGINE_RECORD(StoreListingEntry);
    // The store-specific identifiers it is sold under.
    std::vector<std::string> ids;
    std::string titleEnglish, titleRussian;
    std::string descriptionEnglish, descriptionRussian;
    double priceUSD = 0;
    double priceRUB = 0;
    bool available = true;
};

struct StoreListing {
    ENGINE_RECORD(StoreListing);
    std::vector<StoreListingEntry> products;
};

// How the local store behaves; the launch settings apply to every store made later.
struct LocalStoreSettings {
    // False: the store is unavailable and initialisation fails (PurchasingUnavailable).
    bool available = true;
    // Initialisation fails with this reason.
    std::optional<InitializationFailureReason> initFailure;
    // Every confirmed purchase fails with this reason.
    std::optional<PurchaseFailureReason> purchaseFailure;
    // The store whose identifiers are used.
    std::string storeName = StoreNames::GooglePlay;
    // "en" or "ru": the language of titles and the currency of prices (USD, RUB).
    std::string language = "en";
    // Whether restoring earlier purchases is offered.
    bool restoreSupported = true;
    // Frames between a request and its answer (at least 1).
    int answerFrames = 2;
};

// Reads the --store value: "on", "off", "init=<reason>", "fail=<reason>", separated
// by commas ("off" and "on" alone). False with `error` filled on anything else.
bool ParseStoreSettings(std::string_view text, LocalStoreSettings& out, std::string& error);
// The platform's name as the stores know it ("LinuxPlayer").
std::string StorePlatformName();
void SetLaunchStoreSettings(const LocalStoreSettings& settings);
const LocalStoreSettings& LaunchStoreSettings();

// The purchase waiting for the player's answer.
struct PurchaseConfirmation {
    std::string productId;  // generic id
    std::string title;
    std::string price;
};

class LocalStore : public EngineSystem, private StoreController, private StoreExtensions {
public:
    static constexpr const char* ReceiptsFileName = "receipts.json";
    static constexpr const char* ListingName = "store/products.json";
    static constexpr int MaxReceipts = 1000;

    // The current engine's store.
    static LocalStore& Get();

    LocalStore();
    ~LocalStore() override;

    void Configure(const LocalStoreSettings& settings) { settings_ = settings; }
    const LocalStoreSettings& settings() const { return settings_; }

    // Registers the products and answers the listener in a later frame. A second
    // call while initialised or initialising is refused (logged). The listener must
    // outlive the store or Detach first.
    void Initialize(StoreListener* listener, const PurchasingConfiguration& configuration);
    // Forgets the listener: nothing is delivered to it any more.
    void Detach(StoreListener* listener);
    bool initialized() const { return initialized_; }

    // The confirmation waiting for an answer, if any.
    const std::optional<PurchaseConfirmation>& confirmation() const { return confirmation_; }
    // The player's answer: buy, or cancel (the purchase fails with UserCancelled).
    void AnswerConfirmation(bool buy);
    // Raised when a confirmation starts waiting and when it has been answered.
    Event<> confirmationChanged;

    // What was wrong with the receipts file when it was read (empty when nothing),
    // and where the damaged file was kept.
    const std::string& receiptProblem() const { return receiptProblem_; }
    const std::string& receiptKeptAs() const { return receiptKeptAs_; }
    // Completed non-consumables by generic id (what the receipts say is owned).
    std::vector<std::string> OwnedProducts() const;

    void OnAfterUpdate() override;

private:
    struct Transaction {
        std::string transactionId;
        std::string storeSpecificId;
        std::string store;
        bool completed = false;
        std::int64_t utcTicks = 0;
    };
    struct ProductState {
        Product product;
        bool listed = false;  // the store's listing knows it
    };
    struct Answer {
        std::uint64_t dueFrame;
        std::function<void()> run;
    };

    // StoreController
    const Product* WithID(std::string_view id) const override;
    std::vector<const Product*> all() const override;
    void InitiatePurchase(const Product* product) override;
    void ConfirmPendingPurchase(const Product* product) override;
    // StoreExtensions
    bool CanRestoreTransactions() const override { return settings_.restoreSupported; }
    void RestoreTransactions(std::function<void(bool)> answer) override;
    std::string PlatformName() const override { return StorePlatformName(); }

    void Later(std::function<void()> run);
    void FinishInitialize(PurchasingConfiguration configuration);
    void ReadListing(const PurchasingConfiguration& configuration);
    void LoadReceipts();
    bool SaveReceipts();
    void RefreshReceipt(ProductState& state);
    ProductState* FindByStoreId(const std::string& storeSpecificId);
    ProductState* FindById(std::string_view id);
    void Fail(const std::string& id, PurchaseFailureReason reason);
    void Deliver(const std::string& id, const std::string& transactionId);
    void Complete(const std::string& transactionId);

    LocalStoreSettings settings_;
    StoreListener* listener_ = nullptr;
    bool initialising_ = false;
    bool initialized_ = false;
    std::vector<ProductState> products_;
    std::vector<Transaction> transactions_;
    std::optional<PurchaseConfirmation> confirmation_;
    // The transaction delivered to the listener and not yet completed, by generic id.
    std::map<std::string, std::string> delivering_;
    bool purchaseInProgress_ = false;
    std::vector<Answer> answers_;
    std::uint64_t sequence_ = 0;
    std::string receiptProblem_;
    std::string receiptKeptAs_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
