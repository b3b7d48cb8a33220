// Sections: catalogue and start-up | purchases | store callbacks | prices and titles.
#include "game/store/shop_manager.h"

#include <fmt/format.h>

#include "game/core/game_manager.h"
#include "game/localisation/text_source.h"
#include "game/profile/data_manager.h"
#include "game/util/toast.h"
#include "platform/content.h"
#include "platform/log.h"

namespace game {

using namespace engine;

// Registers the catalogue alone; the store pointers, flags and waiting callback are run-time
// state.
ENGINE_REGISTER(ShopManager) {
    t.Field("purchaseConfig", &ShopManager::purchaseConfig);
}

namespace {

// The static object outlives the call, so PurchaseConfig() can hand out a reference to it.
const PurchaseConfig& EmptyConfig() {
    static const PurchaseConfig empty;
    return empty;
}

}  // namespace

// ============================================================================
// CATALOGUE AND START-UP
// ============================================================================

void ShopManager::Init(std::shared_ptr<game::PurchaseConfig> config) {
    // Start registers products from whatever catalogue is set at that moment. One set later is
    // seen by the lookups here, but its products are not registered with the store.
    purchaseConfig = std::move(config);
}

// Gives an empty catalogue in place of a null one, so loops over the purchases need no null check.
const PurchaseConfig& ShopManager::PurchaseConfig() const {
    return purchaseConfig ? *purchaseConfig : EmptyConfig();
}

void ShopManager::Awake() {
    DontDestroyOnLoad(&gameObject());
}

void ShopManager::Start() {
    InitializePurchasing();
}

// The store was given a raw pointer to this listener, so it must be detached before the object
// goes. At shutdown the engine or the store may already be gone, hence both checks.
void ShopManager::OnDestroy() {
    if (Engine::HasCurrent())
        if (LocalStore* store = Engine::Current().FindSystem<LocalStore>()) store->Detach(this);
}

// Asks IsAwake first, so before the game manager is up the answer is simply false.
bool ShopManager::IsFakeShop() const {
    return GameManager::IsAwake() && GameManager::Instance()->IsFakeShop();
}

std::string ShopManager::Text(const std::string& key) {
    return DLocalizationManager::Instance()->GetLocalText(key);
}

void ShopManager::InitializePurchasing() {
    if (purchasingRequested) return;
    // Set before the store is called, so a second call cannot register again, even while the first
    // is still waiting for its answer.
    purchasingRequested = true;
    PurchasingConfiguration builder;
    // The catalogue's productId is the common identifier, and the one used for lookups here;
    // productIdIOS is passed along only as the App Store's name for the same product.
    for (const PurchaseInfo& p : PurchaseConfig().purchases)
        builder.AddProduct(
            p.productId, p.behavior,
            {{StoreNames::GooglePlay, p.productId}, {StoreNames::AppleAppStore, p.productIdIOS}});
    LocalStore::Get().Initialize(this, builder);
    // The fake shop counts as ready without waiting for OnInitialized. The controller can
    // therefore still be null while isInitialized is true, which is why other methods test both.
    if (IsFakeShop()) isInitialized = true;
}

// Returns a pointer into the catalogue, not a copy: it is good only while that catalogue stays in
// place and its list is unchanged.
const PurchaseInfo* ShopManager::FindPurchase(const std::string& id) const {
    for (const PurchaseInfo& p : PurchaseConfig().purchases)
        if (p.productId == id) return &p;
    return nullptr;
}

const PurchaseInfo* ShopManager::FindGameProduct(GameProductEnum product) const {
    for (const PurchaseInfo& p : PurchaseConfig().purchases)
        if (p.gameProduct == product) return &p;
    return nullptr;
}

// ============================================================================
// PURCHASES
// ============================================================================

void ShopManager::BuyProductID(const std::string& productId, PurchaseCallback callback) {
    if (IsFakeShop()) {
        onPurchaseCompleted = std::move(callback);
        const PurchaseInfo* p = FindPurchase(productId);
        // An unknown identifier is passed on as an empty optional, so it is reported in Grant,
        // just as for a real purchase.
        StartCoroutine(Grant(p ? std::optional<PurchaseInfo>(*p) : std::nullopt));
        return;
    }
    if (isInitialized && controller) {
        // Stored before InitiatePurchase, so an answer that comes during that call already finds
        // it. There is one slot: a new purchase replaces a callback that is still waiting.
        onPurchaseCompleted = std::move(callback);
        const Product* product = controller->WithID(productId);
        if (product && product->availableToPurchase) {
            controller->InitiatePurchase(product);
            return;
        }
    }
    ToastMessage::ShowCustom(Text("cannot_purchase"));
}

// Takes the entry by value because the coroutine resumes a frame later, when a reference from the
// caller might no longer be good.
Routine ShopManager::Grant(std::optional<PurchaseInfo> purchase) {
    co_await NextFrame{};
    if (!purchase) {
        Debug::LogError("Purchased unknown product!");
        co_return;
    }
    // The grant comes before the answer, so a callback that reads the profile, such as the shop's
    // new layout, already sees the purchase. The pointer given to the callback is to this
    // coroutine's own copy and must not be kept.
    GrantProduct(*purchase);
    Answer(true, &*purchase);
}

// Energy and MaxEnergy add productValue; NoAds and EndlessEnergy are switches and ignore it.
// AdsReward grants nothing here, as its energy comes from the video.
void ShopManager::GrantProduct(const PurchaseInfo& purchase) {
    DataManager* data = DataManager::Instance();
    switch (purchase.type) {
        case GameProductType::Energy:
            data->AddEnergy(purchase.productValue);
            break;
        case GameProductType::NoAds:
            data->DisableAds();
            break;
        case GameProductType::EndlessEnergy:
            data->EndlessEnergy();
            break;
        case GameProductType::MaxEnergy:
            data->AddMaxEnergy(purchase.productValue);
            break;
        case GameProductType::None:
        case GameProductType::AdsReward:
            break;
    }
}

void ShopManager::Answer(bool success, const PurchaseInfo* purchase) {
    // A purchase that the store replays has no waiting caller; it is still granted, and nobody is
    // told.
    if (!onPurchaseCompleted) return;
    // Taken out first: the caller may start another purchase from its callback.
    PurchaseCallback callback = std::move(onPurchaseCompleted);
    // A moved-from std::function is not guaranteed to be empty, and HasPendingCallback tests this
    // slot.
    onPurchaseCompleted = nullptr;
    callback(success, purchase);
}

void ShopManager::RestorePurchases() {
    if (!isInitialized) return;
    if (extensions && extensions->CanRestoreTransactions()) {
        extensions->RestoreTransactions([](bool result) {
            Debug::LogError(std::string("RestorePurchases continuing: ") + (result ? "True" : "False") +
                            ". If no further messages, no purchases available to restore.");
        });
        return;
    }
    Debug::LogError("RestorePurchases FAIL. Not supported on this platform. Current = " +
                    (extensions ? extensions->PlatformName() : StorePlatformName()));
}

// The profile is written a second after a grant, so a crash in between would lose a
// non-consumable that was paid for; the receipt brings it back. Only kinds whose
// grant the profile shows are checked, so nothing is granted twice.
void ShopManager::GrantOwnedFromReceipts() {
    if (!controller) return;
    DataManager* data = DataManager::Instance();
    for (const PurchaseInfo& p : PurchaseConfig().purchases) {
        // A consumable may have been used up since, so its absence from the profile proves
        // nothing.
        if (p.behavior == ProductType::Consumable) continue;
        const Product* product = controller->WithID(p.productId);
        if (!product || !product->hasReceipt) continue;
        // Stays false for kinds other than the two below, so a non-consumable MaxEnergy, for
        // example, is not granted again here.
        bool lost = false;
        if (p.type == GameProductType::NoAds) lost = !data->IsAdsDisabled();
        if (p.type == GameProductType::EndlessEnergy) lost = !data->EnergyInfo().InfinityEnergy;
        if (!lost) continue;
        Debug::LogWarning("ShopManager: a purchase the store's receipts hold is missing from the profile (" +
                          ToString(p.gameProduct) + "); it is granted again");
        // Calls GrantProduct directly instead of Grant, so a callback waiting for some other
        // purchase is not answered by mistake.
        GrantProduct(p);
    }
}

// ============================================================================
// STORE CALLBACKS
// ============================================================================

void ShopManager::OnInitialized(StoreController* storeController, StoreExtensions* storeExtensions) {
    controller = storeController;
    extensions = storeExtensions;
    isInitialized = true;
    // Must follow the assignment of controller, since the receipt check returns at once while that
    // is null.
    GrantOwnedFromReceipts();
}

void ShopManager::OnInitializeFailed(InitializationFailureReason reason) {
    Debug::LogError("OnInitializeFailed InitializationFailureReason:" + ToString(reason));
}

// Finds the catalogue entry by the product's identifier and leaves the rest to Grant, which also
// answers the caller. A product missing from the catalogue is logged there and grants nothing.
PurchaseProcessingResult ShopManager::ProcessPurchase(const PurchaseEventArgs& e) {
    const PurchaseInfo* p = e.purchasedProduct ? FindPurchase(e.purchasedProduct->id) : nullptr;
    StartCoroutine(Grant(p ? std::optional<PurchaseInfo>(*p) : std::nullopt));
    return PurchaseProcessingResult::Complete;
}

void ShopManager::OnPurchaseFailed(const Product* product, PurchaseFailureReason reason) {
    const PurchaseInfo* p = product ? FindPurchase(product->id) : nullptr;
    // Store identifiers stay out of the log; the game's own name of the product says enough.
    Debug::LogError(fmt::format("OnPurchaseFailed: FAIL. Product: '{0}', PurchaseFailureReason: {1}",
                                p ? ToString(p->gameProduct) : std::string("unknown"), ToString(reason)));
    // A player who cancelled needs no message, but the caller is still told of the failure below.
    if (reason != PurchaseFailureReason::UserCancelled) ToastMessage::ShowCustom(Text("cannot_purchase"));
    Answer(false, p);
}

// ============================================================================
// PRICES AND TITLES
// ============================================================================

std::string ShopManager::GetPurchasePrice(const std::string& id) {
    // Falls through to the "Buy" text when the store is not ready, has no controller or does not
    // know the product.
    if (isInitialized) {
        if (IsFakeShop()) return "99.99 $";
        if (controller)
            if (const Product* product = controller->WithID(id))
                return product->metadata.localizedPriceString;
    }
    return Text("Buy");
}

// Example: in "Gems (App)" the bracket is at 5, so four characters remain, "Gems", without the
// space. With the bracket at 0, subtracting 1 would wrap to a huge length and keep the whole
// title, so that case is handled apart.
std::string ShopManager::CutTitle(const std::string& title) {
    const size_t bracket = title.find('(');
    if (bracket == std::string::npos) return title;
    // A title that is all brackets is all application name.
    return bracket == 0 ? std::string() : title.substr(0, bracket - 1);
}

std::string ShopManager::GetPurchaseTitle(const std::string& id) {
    // Until the store is ready the title is empty. After that, an unknown product gives "null" in
    // the fake shop and an empty title in the real one.
    if (!isInitialized) return {};
    std::string title;
    if (IsFakeShop()) {
        const PurchaseInfo* p = FindPurchase(id);
        title = p ? p->productTitle : "null";
    } else if (controller) {
        if (const Product* product = controller->WithID(id)) title = product->metadata.localizedTitle;
    }
    return CutTitle(title);
}

}  // namespace game
