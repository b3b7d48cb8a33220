// The game's one store listener: registers the purchase catalogue with the
// store, starts purchases for the screens, grants what was bought through the
// profile one frame later, tells the player when a purchase failed, restores
// earlier purchases where the store can, and gives the price and title of a
// product for its labels. Survives scene loads.
//
// With the fake shop (development builds that ask for it) every purchase is
// granted without the store, prices read "99.99 $" and titles come from the
// catalogue.
//
// A non-consumable the store's receipts say the player owns, but the profile
// has lost (a crash before the profile was written), is granted again when the
// store is ready; what the profile already holds is never granted twice.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/core/singleton.h"
#include "game/store/purchase_config.h"
#include "platform/purchasing.h"

namespace game {

class ShopManager : public Singleton<ShopManager>, public engine::StoreListener {
    ENGINE_COMPONENT(ShopManager, Singleton<ShopManager>)
public:
    using PurchaseCallback = std::function<void(bool success, const PurchaseInfo* purchase)>;

    // Sets the catalogue (before the first frame); a missing one sells nothing.
    void Init(std::shared_ptr<game::PurchaseConfig> config);
    const game::PurchaseConfig& PurchaseConfig() const;

    // Registers the catalogue with the store; once (later calls do nothing).
    void InitializePurchasing();
    // Buys a product by its identifier; the callback hears of success or of a failure
    // in the store. It is not called when the purchase cannot even start.
    void BuyProductID(const std::string& productId, PurchaseCallback onPurchaseCompleted);
    // Asks the store to replay earlier non-consumable purchases (where it can).
    void RestorePurchases();
    // The localised price for a label; "Buy" in the player's language without a store.
    std::string GetPurchasePrice(const std::string& id);
    // The store's title without the application's name in brackets.
    std::string GetPurchaseTitle(const std::string& id);
    // The first catalogue entry with this productId, or null.
    const PurchaseInfo* FindPurchase(const std::string& id) const;
    // The first catalogue entry for a game product, or null.
    const PurchaseInfo* FindGameProduct(GameProductEnum product) const;

    bool IsInitialized() const { return isInitialized; }
    // A purchase is waiting for its answer.
    bool HasPendingCallback() const { return static_cast<bool>(onPurchaseCompleted); }

    // The cut of a store title: before the character that precedes the first "(".
    static std::string CutTitle(const std::string& title);

    // engine::StoreListener
    void OnInitialized(engine::StoreController* controller, engine::StoreExtensions* extensions) override;
    void OnInitializeFailed(engine::InitializationFailureReason reason) override;
    engine::PurchaseProcessingResult ProcessPurchase(const engine::PurchaseEventArgs& e) override;
    void OnPurchaseFailed(const engine::Product* product, engine::PurchaseFailureReason reason) override;

    std::shared_ptr<game::PurchaseConfig> purchaseConfig;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine Grant(std::optional<PurchaseInfo> purchase);
    // What the purchase's type grants, through the profile.
    static void GrantProduct(const PurchaseInfo& purchase);
    // Tells the waiting caller, if any, and empties the slot.
    void Answer(bool success, const PurchaseInfo* purchase);
    void GrantOwnedFromReceipts();
    bool IsFakeShop() const;
    static std::string Text(const std::string& key);

    engine::StoreController* controller = nullptr;
    engine::StoreExtensions* extensions = nullptr;
    bool isInitialized = false;
    bool purchasingRequested = false;
    PurchaseCallback onPurchaseCompleted;
};

}  // namespace game
