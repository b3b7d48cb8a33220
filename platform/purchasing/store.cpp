// The local store: settings, the listing, purchases with their confirmation,
// the receipts file and restores.
//
// Receipts file: {"version": 1, "transactions": [{"id", "product", "store",
// "completed", "utcTicks", "check"}]}, "product" being the store-specific
// identifier and "check" a checksum of the other fields, so that a damaged
// entry is told from a good one. Consumables are kept only until completed.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/content.h"
#include "platform/log.h"
#include "platform/purchasing.h"
#include "platform/settings_list.h"
#include "platform/storage.h"

namespace engine {

namespace {

// Upper limit, in bytes, for each text field LoadReceipts accepts from the file; a longer field
// makes its whole entry count as damaged.
constexpr size_t kMaxFieldLength = 256;

// A function-local static is built on first use, so the settings can be set or read before the
// other globals have been initialised.
LocalStoreSettings& LaunchSettingsStore() {
    static LocalStoreSettings s;
    return s;
}

// Takes the running hash as `h`, so that several fields can be chained into one value by passing
// each result to the next call.
std::uint64_t Fnv1a(std::string_view text, std::uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The "|" between fields keeps their borders in the hash: "ab" + "c" is hashed as "ab|c" and "a" +
// "bc" as "a|bc". SaveReceipts writes this value and LoadReceipts compares it, so any change to
// the constants, the field order or the format makes entries already on disk count as damaged.
std::string Checksum(const std::string& id, const std::string& product, const std::string& store,
                     bool completed, std::int64_t ticks) {
    std::uint64_t h = Fnv1a(id);
    h = Fnv1a("|" + product, h);
    h = Fnv1a("|" + store, h);
    h = Fnv1a(completed ? "|1|" : "|0|", h);
    h = Fnv1a(std::to_string(ticks), h);
    return fmt::format("{:016x}", h);
}

// "$1,234.50" for dollars; "1 234,50 ₽" for roubles; otherwise "1234.50 XXX".
std::string FormatPrice(double amount, const std::string& currency) {
    // Works in whole cents, rounded rather than cut: 0.29 * 100 can come out just below 29 in
    // floating point and would otherwise print as 28. An amount of 1234.5 gives 123450 cents, so
    // `whole` is 1234 and `part` is 50.
    long long cents = std::llround(amount * 100.0);
    if (cents < 0) cents = 0;
    const long long whole = cents / 100;
    const int part = static_cast<int>(cents % 100);
    auto grouped = [](long long v, const char* sep) {
        std::string digits = std::to_string(v), out;
        for (size_t i = 0; i < digits.size(); ++i) {
            // A separator goes in wherever the number of digits still to come is a multiple of
            // three: for "1234" that is at i = 1, giving "1,234". The i > 0 test keeps "999" from
            // starting with one.
            if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
            out += digits[i];
        }
        return out;
    };
    if (currency == "USD") return fmt::format("${}.{:02d}", grouped(whole, ","), part);
    if (currency == "RUB") return fmt::format("{},{:02d} \u20bd", grouped(whole, " "), part);
    return fmt::format("{}.{:02d} {}", whole, part, currency);
}

// A failure reason by its name into `slot`; false with `error` for an unknown one.
template <class Reason>
bool ReadReason(std::string_view name, std::optional<Reason>& slot, const char* what, std::string& error) {
    int v = 0;
    // `slot` is written only once the name is known, so a failed lookup leaves the earlier value
    // in place.
    if (!EnumInfoOf<Reason>().ValueOf(name, v)) {
        error = std::string("unknown ") + what + " '" + std::string(name) + "'";
        return false;
    }
    slot = static_cast<Reason>(v);
    return true;
}

}  // namespace

// These names tie the listing's data to the members, so renaming one here has to go together with
// the content file.
ENGINE_REGISTER_RECORD(StoreListingEntry) {
    t.Field("ids", &StoreListingEntry::ids);
    t.Field("titleEnglish", &StoreListingEntry::titleEnglish);
    t.Field("titleRussian", &StoreListingEntry::titleRussian);
    t.Field("descriptionEnglish", &StoreListingEntry::descriptionEnglish);
    t.Field("descriptionRussian", &StoreListingEntry::descriptionRussian);
    t.Field("priceUSD", &StoreListingEntry::priceUSD);
    t.Field("priceRUB", &StoreListingEntry::priceRUB);
    t.Field("available", &StoreListingEntry::available);
}

ENGINE_REGISTER_RECORD(StoreListing) {
    t.Field("products", &StoreListing::products);
}

// ============================================================================
// SETTINGS
// ============================================================================

bool ParseStoreSettings(std::string_view text, LocalStoreSettings& out, std::string& error) {
    // Works on a copy that starts from the caller's values: settings the text does not mention
    // keep what they had, and `out` stays untouched if any part is wrong, even when earlier parts
    // were good.
    LocalStoreSettings s = out;
    if (text.empty()) {
        error = "an empty store setting";
        return false;
    }
    for (std::string_view part : SplitSettingsList(text)) {
        if (part == "on") {
            s.available = true;
        } else if (part == "off") {
            s.available = false;
        } else if (part.rfind("init=", 0) == 0) {
            // substr(5) drops the "init=" prefix, so "init=AppNotKnown" looks up "AppNotKnown".
            if (!ReadReason(part.substr(5), s.initFailure, "initialisation failure", error)) return false;
        } else if (part.rfind("fail=", 0) == 0) {
            if (!ReadReason(part.substr(5), s.purchaseFailure, "purchase failure", error)) return false;
        } else {
            error = "unknown store setting '" + std::string(part) + "'";
            return false;
        }
    }
    out = s;
    return true;
}

std::string StorePlatformName() {
    return "LinuxPlayer";
}

void SetLaunchStoreSettings(const LocalStoreSettings& settings) {
    LaunchSettingsStore() = settings;
}

const LocalStoreSettings& LaunchStoreSettings() {
    return LaunchSettingsStore();
}

void PurchasingConfiguration::AddProduct(const std::string& id, ProductType type,
                                         std::map<std::string, std::string> storeIds) {
    // A repeated id is overwritten in place, so the product keeps its position in the list and ids
    // stay unique, which FindById relies on when it returns the first match.
    for (auto& p : products_)
        if (p.id == id) {
            p.type = type;
            p.storeIds = std::move(storeIds);
            return;
        }
    products_.push_back({id, type, std::move(storeIds)});
}

// ============================================================================
// LIFETIME AND ANSWERS
// ============================================================================

LocalStore& LocalStore::Get() {
    return Engine::Current().System<LocalStore>();
}

// The launch settings are copied here, so a later SetLaunchStoreSettings does not reach this
// store; Configure does.
LocalStore::LocalStore() : settings_(LaunchStoreSettings()) {}

LocalStore::~LocalStore() {
    *alive_ = false;
}

// Queues an answer for OnAfterUpdate. The delay is at least one frame, so a listener is never
// answered from inside its own request: with answerFrames 0 a request in frame 10 is answered in
// frame 11, with the default 2 in frame 12. Closures may capture `this` because the queue belongs
// to the store. They should hold ids rather than pointers or references to transactions, since
// transactions_ can change before they run.
void LocalStore::Later(std::function<void()> run) {
    const int frames = std::max(settings_.answerFrames, 1);
    answers_.push_back({Time::frameCount() + static_cast<std::uint64_t>(frames), std::move(run)});
}

void LocalStore::OnAfterUpdate() {
    if (answers_.empty()) return;
    const std::uint64_t now = Time::frameCount();
    // Answers queued while these run wait for a later pass.
    std::vector<Answer> due;
    // Due answers are moved out before any of them runs, because a running answer may call Later,
    // and its push_back would invalidate iterators into answers_. Answers due in the same pass
    // keep the order in which they were queued.
    for (auto it = answers_.begin(); it != answers_.end();) {
        if (it->dueFrame <= now) {
            due.push_back(std::move(*it));
            it = answers_.erase(it);
        } else {
            ++it;
        }
    }
    // An answer may end up destroying this store. The weak pointer expires together with the
    // alive_ member, and both it and `due` are locals, so the loop can stop without touching the
    // destroyed object.
    std::weak_ptr<bool> alive = alive_;
    for (auto& a : due) {
        if (alive.expired()) return;
        a.run();
    }
}

// ============================================================================
// INITIALISATION
// ============================================================================

void LocalStore::Initialize(StoreListener* listener, const PurchasingConfiguration& configuration) {
    // FinishInitialize clears initialising_ and sets initialized_ only on success, so after a
    // failed attempt Initialize may be called again.
    if (initialized_ || initialising_) {
        Debug::LogError("Store: initialisation was asked for again; the first one stands");
        return;
    }
    listener_ = listener;
    initialising_ = true;
    // The configuration is copied into the closure, so the caller's object need not live until the
    // answer.
    Later([this, configuration] { FinishInitialize(configuration); });
}

void LocalStore::Detach(StoreListener* listener) {
    // Only the current listener can detach itself; a call with any other pointer changes nothing.
    if (listener_ == listener) listener_ = nullptr;
}

void LocalStore::FinishInitialize(PurchasingConfiguration configuration) {
    // Cleared before anything is reported, so that a listener told of a failure can call
    // Initialize again from within OnInitializeFailed.
    initialising_ = false;
    auto fail = [this](InitializationFailureReason reason) {
        Debug::LogWarning("Store: initialisation failed (" + ToString(reason) + ")");
        if (listener_) listener_->OnInitializeFailed(reason);
    };
    // The configured failures come first, so in these cases neither the listing nor the receipts
    // file is read.
    if (!settings_.available) return fail(InitializationFailureReason::PurchasingUnavailable);
    if (settings_.initFailure) return fail(*settings_.initFailure);
    ReadListing(configuration);
    const bool anyListed =
        std::any_of(products_.begin(), products_.end(), [](const ProductState& p) { return p.listed; });
    // One listed product is enough to succeed. Products the listing does not know stay in
    // products_ but are hidden by WithID and all().
    if (!anyListed) {
        products_.clear();
        return fail(InitializationFailureReason::NoProductsAvailable);
    }
    // Receipts are loaded after the products exist, because RefreshReceipt matches transactions to
    // products by their store-specific identifier.
    LoadReceipts();
    for (auto& p : products_)
        RefreshReceipt(p);
    // Set before OnInitialized, so that the listener can already start a purchase or a restore
    // from inside that call.
    initialized_ = true;
    Debug::Log(fmt::format("Store: initialised with {} products", products_.size()));
    if (listener_) listener_->OnInitialized(this, this);
    // Transactions a previous run bought but never completed are delivered again.
    for (const Transaction& t : transactions_)
        if (!t.completed && t.store == settings_.storeName)
            if (ProductState* p = FindByStoreId(t.storeSpecificId)) {
                // The strings are copied because the transaction may have moved or gone by the
                // time the answer runs. The flag set next makes purchases asked for meanwhile fail
                // with ExistingPurchasePending until Deliver clears it.
                std::string id = p->product.id, tx = t.transactionId;
                purchaseInProgress_ = true;
                Later([this, id, tx] { Deliver(id, tx); });
            }
}

void LocalStore::ReadListing(const PurchasingConfiguration& configuration) {
    // WithID and all() hand out pointers into this vector. It is rebuilt only during
    // initialisation, which Initialize refuses to repeat after a success, so those pointers then
    // stay valid as long as the store does.
    products_.clear();
    std::vector<ContentProblem> problems;
    std::shared_ptr<StoreListing> listing = Content::LoadAsset<StoreListing>(ListingName, &problems);
    if (!listing) {
        Debug::LogError(std::string("Store: the listing ") + ListingName + " cannot be read" +
                        (problems.empty() ? std::string() : ": " + problems.front().ToString()));
        // An empty listing stands in for an unreadable one: no product gets listed, and
        // FinishInitialize reports NoProductsAvailable.
        listing = std::make_shared<StoreListing>();
    }
    const bool russian = settings_.language == "ru";
    const std::string currency = russian ? "RUB" : "USD";
    for (const ProductDefinitionEntry& def : configuration.products()) {
        ProductState state;
        state.product.id = def.id;
        state.product.type = def.type;
        auto sid = def.storeIds.find(settings_.storeName);
        // A product without an identifier for the chosen store falls back to its generic id:
        // "coins", registered only for GooglePlay, is looked up as "coins" when the store is
        // AppleAppStore.
        state.product.storeSpecificId = sid != def.storeIds.end() ? sid->second : def.id;
        // The first listing entry that carries the identifier wins; the break below ends the
        // search.
        for (const StoreListingEntry& e : listing->products) {
            if (std::find(e.ids.begin(), e.ids.end(), state.product.storeSpecificId) == e.ids.end()) continue;
            ProductMetadata& m = state.product.metadata;
            // A missing Russian text falls back to the English one, for title and description
            // separately. The price has no such fallback: Russian always takes priceRUB.
            m.localizedTitle = russian && !e.titleRussian.empty() ? e.titleRussian : e.titleEnglish;
            m.localizedDescription =
                russian && !e.descriptionRussian.empty() ? e.descriptionRussian : e.descriptionEnglish;
            double amount = russian ? e.priceRUB : e.priceUSD;
            // A NaN, infinite or negative price becomes 0 before FormatPrice, because llround has
            // no meaningful result for a value that is not finite. Availability does not depend on
            // the price.
            if (!std::isfinite(amount) || amount < 0) amount = 0;
            m.localizedPrice = amount;
            m.isoCurrencyCode = currency;
            m.localizedPriceString = FormatPrice(amount, currency);
            state.product.availableToPurchase = e.available;
            state.listed = true;
            break;
        }
        products_.push_back(std::move(state));
    }
}

// ============================================================================
// PRODUCTS
// ============================================================================

LocalStore::ProductState* LocalStore::FindById(std::string_view id) {
    for (auto& p : products_)
        if (p.product.id == id) return &p;
    return nullptr;
}

LocalStore::ProductState* LocalStore::FindByStoreId(const std::string& storeSpecificId) {
    for (auto& p : products_)
        if (p.product.storeSpecificId == storeSpecificId) return &p;
    return nullptr;
}

const Product* LocalStore::WithID(std::string_view id) const {
    for (auto& p : products_)
        if (p.listed && p.product.id == id) return &p.product;
    return nullptr;
}

std::vector<const Product*> LocalStore::all() const {
    std::vector<const Product*> out;
    for (auto& p : products_)
        if (p.listed) out.push_back(&p.product);
    return out;
}

// Subscriptions count as owned too, since only consumables are skipped. Only transactions of the
// store now chosen in the settings are considered, and the break reports a product once however
// many transactions it has.
std::vector<std::string> LocalStore::OwnedProducts() const {
    std::vector<std::string> out;
    for (auto& p : products_)
        if (p.product.type != ProductType::Consumable)
            for (const Transaction& t : transactions_)
                if (t.completed && t.store == settings_.storeName &&
                    t.storeSpecificId == p.product.storeSpecificId) {
                    out.push_back(p.product.id);
                    break;
                }
    return out;
}

// Rebuilds the product's receipt fields from transactions_, so it has to be called after each
// change to that product's transactions. With no match left the fields stay empty and hasReceipt
// is false.
void LocalStore::RefreshReceipt(ProductState& state) {
    Product& p = state.product;
    p.hasReceipt = false;
    p.receipt.clear();
    p.transactionID.clear();
    // The loop does not stop at a match: purchases are appended in order, so the last match, the
    // newest, overwrites the earlier ones.
    for (const Transaction& t : transactions_) {
        if (t.store != settings_.storeName || t.storeSpecificId != p.storeSpecificId) continue;
        p.hasReceipt = true;
        p.transactionID = t.transactionId;
        Json payload = Json::object();
        payload["productId"] = t.storeSpecificId;
        payload["purchaseTime"] = t.utcTicks;
        payload["completed"] = t.completed;
        Json r = Json::object();
        r["Store"] = t.store;
        r["TransactionID"] = t.transactionId;
        // The payload is stored as JSON text inside the outer JSON, so a reader has to parse
        // twice: first the receipt, then its "Payload" string.
        r["Payload"] = Storage::DumpJson(payload);
        p.receipt = Storage::DumpJson(r);
    }
}

// ============================================================================
// PURCHASES
// ============================================================================

void LocalStore::InitiatePurchase(const Product* product) {
    // The id is copied so that the queued answers do not depend on the caller's pointer. Every
    // refusal below goes through Later and Fail, so the listener hears of it in a later frame and
    // never during this call.
    const std::string id = product ? product->id : std::string();
    if (!initialized_) return Later([this, id] { Fail(id, PurchaseFailureReason::PurchasingUnavailable); });
    if (purchaseInProgress_)
        return Later([this, id] { Fail(id, PurchaseFailureReason::ExistingPurchasePending); });
    ProductState* state = FindById(id);
    if (!state || !state->listed || !state->product.availableToPurchase)
        return Later([this, id] { Fail(id, PurchaseFailureReason::ProductUnavailable); });
    if (state->product.type != ProductType::Consumable) {
        const std::vector<std::string> owned = OwnedProducts();
        if (std::find(owned.begin(), owned.end(), id) != owned.end())
            return Later([this, id] { Fail(id, PurchaseFailureReason::DuplicateTransaction); });
    }
    // Set at the request, not when the confirmation appears, so a second request in the same frame
    // is already refused. Fail or Deliver clears it.
    purchaseInProgress_ = true;
    PurchaseConfirmation c{id, state->product.metadata.localizedTitle,
                           state->product.metadata.localizedPriceString};
    // The confirmation is stored before the event is raised, so that handlers can read it from
    // confirmation().
    Later([this, c] {
        confirmation_ = c;
        confirmationChanged();
    });
}

void LocalStore::AnswerConfirmation(bool buy) {
    if (!confirmation_) {
        Debug::LogWarning("Store: no purchase is waiting for an answer");
        return;
    }
    // The id is copied before the reset destroys it. The reset comes before the event, so handlers
    // find no confirmation waiting and a second answer is only logged.
    const std::string id = confirmation_->productId;
    confirmation_.reset();
    confirmationChanged();
    if (!buy) return Later([this, id] { Fail(id, PurchaseFailureReason::UserCancelled); });
    // A configured failure is answered before a transaction is made, so it leaves no trace in the
    // receipts.
    if (settings_.purchaseFailure) {
        const PurchaseFailureReason reason = *settings_.purchaseFailure;
        return Later([this, id, reason] { Fail(id, reason); });
    }
    ProductState* state = FindById(id);
    if (!state) return Later([this, id] { Fail(id, PurchaseFailureReason::ProductUnavailable); });
    if (static_cast<int>(transactions_.size()) >= MaxReceipts) {
        Debug::LogError("Store: too many receipts are kept; the purchase is refused");
        return Later([this, id] { Fail(id, PurchaseFailureReason::Unknown); });
    }
    Transaction t;
    t.utcTicks = WallClock::UtcNow().Ticks();
    // The time in sixteen hex digits, then a counter that tells apart purchases made at the same
    // tick: ticks 255 and the first purchase give "LS.00000000000000ff-0001". The counter wraps,
    // so the 10000th purchase ends in "0000".
    t.transactionId =
        fmt::format("LS.{:016x}-{:04d}", static_cast<std::uint64_t>(t.utcTicks), ++sequence_ % 10000);
    t.storeSpecificId = state->product.storeSpecificId;
    t.store = settings_.storeName;
    // The transaction is stored as not completed. If the program stops before the listener
    // completes it, FinishInitialize finds it in the file at the next run and delivers it again.
    transactions_.push_back(t);
    // Nothing is charged unless the receipt is on the disk first.
    if (!SaveReceipts()) {
        // Takes back the entry just added, so that memory agrees with the file and a refused
        // purchase cannot reach the disk with a later save.
        transactions_.pop_back();
        return Later([this, id] { Fail(id, PurchaseFailureReason::Unknown); });
    }
    RefreshReceipt(*state);
    const std::string tx = t.transactionId;
    Later([this, id, tx] { Deliver(id, tx); });
}

void LocalStore::Fail(const std::string& id, PurchaseFailureReason reason) {
    // ExistingPurchasePending answers a second request while the first is still under way, so the
    // first one's flag has to stay set.
    if (reason != PurchaseFailureReason::ExistingPurchasePending) purchaseInProgress_ = false;
    Debug::Log("Store: a purchase failed (" + ToString(reason) + ")");
    if (!listener_) return;
    ProductState* state = FindById(id);
    if (state) return listener_->OnPurchaseFailed(&state->product, reason);
    // A product that was never registered is reported through a temporary that carries only the
    // id; the listener may use that pointer only during the call.
    Product unknown;
    unknown.id = id;
    unknown.storeSpecificId = id;
    listener_->OnPurchaseFailed(&unknown, reason);
}

// The common end of new purchases, of unfinished ones from an earlier run and of restores. The
// receipt is refreshed first, so ProcessPurchase sees the product with its current receipt and
// transaction id.
void LocalStore::Deliver(const std::string& id, const std::string& transactionId) {
    purchaseInProgress_ = false;
    ProductState* state = FindById(id);
    if (!state) return;
    RefreshReceipt(*state);
    if (!listener_) return;  // kept pending: delivered again at the next initialisation
    PurchaseEventArgs e{&state->product};
    // For a restored transaction Complete finds it already completed and changes nothing. A
    // Pending answer is recorded only after ProcessPurchase returns, so ConfirmPendingPurchase has
    // to be called after that, not from inside it.
    if (listener_->ProcessPurchase(e) == PurchaseProcessingResult::Complete)
        Complete(transactionId);
    else
        delivering_[id] = transactionId;
}

void LocalStore::ConfirmPendingPurchase(const Product* product) {
    if (!product) return;
    auto it = delivering_.find(product->id);
    // Nothing is pending for this product, for instance because it was confirmed before; the call
    // does nothing.
    if (it == delivering_.end()) return;
    // Copied because the erase destroys the string inside the map entry.
    std::string tx = it->second;
    delivering_.erase(it);
    Complete(tx);
}

void LocalStore::Complete(const std::string& transactionId) {
    for (auto it = transactions_.begin(); it != transactions_.end(); ++it) {
        if (it->transactionId != transactionId) continue;
        // Already completed, as in a restore: there is nothing to change, so the file is not
        // written again.
        if (it->completed) return;
        // Looked up before the erase below, which makes `it` invalid.
        ProductState* state = FindByStoreId(it->storeSpecificId);
        // Non-consumables and subscriptions are kept as proof of ownership for OwnedProducts and
        // RestoreTransactions. A consumable's entry is removed, so it can be bought again and is
        // not restored.
        const bool keep = state && state->product.type != ProductType::Consumable;
        if (keep)
            it->completed = true;
        else
            transactions_.erase(it);
        SaveReceipts();
        // After a consumable's entry is removed, this also clears hasReceipt and the receipt text,
        // unless another transaction of it remains.
        if (state) RefreshReceipt(*state);
        return;
    }
}

void LocalStore::RestoreTransactions(std::function<void(bool)> answer) {
    if (!initialized_ || !settings_.restoreSupported) {
        // The callback is tested before use because calling an empty std::function throws.
        Later([answer] {
            if (answer) answer(false);
        });
        return;
    }
    for (const Transaction& t : transactions_) {
        // Transactions not yet completed are left out; they come back through FinishInitialize
        // instead.
        if (!t.completed || t.store != settings_.storeName) continue;
        if (ProductState* p = FindByStoreId(t.storeSpecificId)) {
            std::string id = p->product.id, tx = t.transactionId;
            Later([this, id, tx] { Deliver(id, tx); });
        }
    }
    // Queued last with the same delay, so it runs after all the deliveries: a restore of two
    // products in frame 100 with answerFrames 2 runs both deliveries and then this answer in frame
    // 102. The answer is true even when there was nothing to restore.
    Later([answer] {
        if (answer) answer(true);
    });
}

// ============================================================================
// RECEIPTS FILE
// ============================================================================

void LocalStore::LoadReceipts() {
    transactions_.clear();
    receiptProblem_.clear();
    receiptKeptAs_.clear();
    const std::string path = Storage::DataFile(ReceiptsFileName);
    // No file is the normal state before the first purchase, so it is not reported as a problem.
    if (path.empty() || !Storage::FileExists(path)) return;
    std::string error;
    auto doc = Storage::ReadJsonFile(path, &error);
    bool clean = true;
    // JSON that parses but has the wrong shape is treated like an unreadable file: nothing is
    // taken from it and it is moved aside.
    if (doc && (!doc->is_object() || !doc->contains("transactions") || !(*doc)["transactions"].is_array())) {
        error = "it does not hold a list of transactions";
        doc.reset();
    }
    if (doc) {
        for (const Json& e : (*doc)["transactions"]) {
            // Fails on an entry that is not an object and on a missing, non-text, empty or too
            // long field. It runs first in the && chain below, so the later tests on `e` are
            // reached only for an object.
            auto str = [&](const char* key, std::string& out) {
                if (!e.is_object() || !e.contains(key) || !e[key].is_string()) return false;
                out = e[key].get<std::string>();
                return !out.empty() && out.size() <= kMaxFieldLength;
            };
            Transaction t;
            std::string check;
            bool ok = str("id", t.transactionId) && str("product", t.storeSpecificId) &&
                      str("store", t.store) && str("check", check) && e.contains("completed") &&
                      e["completed"].is_boolean() && e.contains("utcTicks") &&
                      e["utcTicks"].is_number_integer();
            if (ok) {
                t.completed = e["completed"].get<bool>();
                t.utcTicks = e["utcTicks"].get<std::int64_t>();
                // The checksum is computed from the values as read, so a change to any one field
                // drops that entry while the others are still kept.
                ok = check == Checksum(t.transactionId, t.storeSpecificId, t.store, t.completed, t.utcTicks);
            }
            // Entries beyond MaxReceipts are dropped and reported in the same way as damaged ones.
            if (ok && static_cast<int>(transactions_.size()) < MaxReceipts)
                transactions_.push_back(std::move(t));
            else
                clean = false;
        }
        if (!clean) error = "damaged transactions were dropped";
    }
    if (doc && clean) return;
    // The damaged file is kept for inspection; what could be read is written anew.
    receiptProblem_ = error;
    // Must come before SaveReceipts, which writes to the same path. Of three entries with one bad
    // checksum, the original file is moved aside and a new one is written with the two good ones.
    receiptKeptAs_ = Storage::MoveAside(path);
    Debug::LogError("Store: the receipts file is damaged (" + error + ")" +
                    (receiptKeptAs_.empty() ? std::string() : "; it is kept as " + receiptKeptAs_));
    // When nothing could be read, no new file is made here; the next purchase creates it.
    if (!transactions_.empty()) SaveReceipts();
}

// Writes the whole list each time. AnswerConfirmation depends on the result: false, also given
// when there is no path to write to, makes it take the purchase back.
bool LocalStore::SaveReceipts() {
    const std::string path = Storage::DataFile(ReceiptsFileName);
    if (path.empty()) return false;
    Json list = Json::array();
    for (const Transaction& t : transactions_) {
        Json e = Json::object();
        e["id"] = t.transactionId;
        e["product"] = t.storeSpecificId;
        e["store"] = t.store;
        e["completed"] = t.completed;
        e["utcTicks"] = t.utcTicks;
        e["check"] = Checksum(t.transactionId, t.storeSpecificId, t.store, t.completed, t.utcTicks);
        list.push_back(std::move(e));
    }
    Json doc = Json::object();
    doc["version"] = 1;
    doc["transactions"] = std::move(list);
    // The atomic write keeps a crash during saving from leaving a half-written receipts file.
    return Storage::WriteJsonFileAtomic(path, doc);
}

}  // namespace engine
