// The store's receipts as the local store reads them when it starts: any bytes as
// receipts.json of the data folder. Whatever it holds, the store starts, owns only
// products it lists, keeps a damaged file aside and writes back what it could read;
// the next start reads that back cleanly.
#include <fstream>
#include <string>

#include "platform/log.h"
#include "platform/purchasing.h"
#include "platform/storage.h"
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/scratch_folder.h"

namespace {

using namespace engine;

class Listener : public StoreListener {
public:
    void OnInitialized(StoreController*, StoreExtensions*) override { ++initialized; }
    void OnInitializeFailed(InitializationFailureReason) override { ++failed; }
    PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs&) override {
        return PurchaseProcessingResult::Complete;
    }
    void OnPurchaseFailed(const Product*, PurchaseFailureReason) override {}
    int initialized = 0;
    int failed = 0;
};

PurchasingConfiguration Catalogue() {
    PurchasingConfiguration c;
    c.AddProduct("pack", ProductType::Consumable, {{StoreNames::GooglePlay, "pack"}});
    c.AddProduct("noads", ProductType::NonConsumable, {{StoreNames::GooglePlay, "noads"}});
    return c;
}

struct Folders {
    std::string content, data;
};

const Folders& Setup() {
    static Folders f = [] {
        Logger::SetPrintToStderr(false);
        Storage::SetDurableWritesForTests(false);
        Folders x{quen_fuzz::MakeScratchFolder("receipts-fuzz-content"),
                  quen_fuzz::MakeScratchFolder("receipts-fuzz")};
        Storage::CreateFolders(x.content + "/store");
        std::ofstream(x.content + "/store/products.json")
            << R"({"type": "StoreListing", "products": [)"
            << R"({"ids": ["pack"], "titleEnglish": "Pack", "priceUSD": 0.99, "priceRUB": 79},)"
            << R"({"ids": ["noads"], "titleEnglish": "No ads", "priceUSD": 2.99, "priceRUB": 229}]})";
        return x;
    }();
    return f;
}

// One start of the store on the data folder as it stands; what it owns.
std::vector<std::string> StartStore(std::string* problem) {
    Engine engine;
    Listener listener;
    LocalStore& store = LocalStore::Get();
    store.Initialize(&listener, Catalogue());
    engine.RunFrames(3);
    quen_fuzz::Require(listener.initialized + listener.failed == 1, "receipts", "the store never answered");
    if (problem) *problem = store.receiptProblem();
    std::vector<std::string> owned = store.OwnedProducts();
    store.Detach(&listener);
    return owned;
}

}  // namespace

QUEN_FUZZ_TARGET(receipts) {
    const Folders& f = Setup();
    Application::SetContentPath(f.content);
    Application::SetPersistentDataPath(f.data);
    quen_fuzz::EmptyFolder(f.data);
    {
        std::ofstream out(f.data + "/receipts.json", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string problem;
    for (const std::string& id : StartStore(&problem))
        quen_fuzz::Require(id == "noads", "receipts", "the store owns something it does not sell for good");
    // What it wrote back (or left alone) reads cleanly the next time.
    std::string again;
    StartStore(&again);
    quen_fuzz::Require(again.empty(), "receipts", "the receipts the store wrote do not read back cleanly");
    return 0;
}
