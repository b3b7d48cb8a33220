// A game with its managers as start-up makes them (profile, game state, shop),
// the shipped texts and catalogue, a toast overlay to read, a fresh data folder
// and a fixed clock; it can be stopped and started again on the same folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/core/game_manager.h"
#include "game/localisation/text_source.h"
#include "game/profile/data_manager.h"
#include "game/store/shop_manager.h"
#include "game/util/application_ext.h"
#include "game/util/toast.h"
#include "platform/advertising.h"
#include "platform/analytics.h"
#include "platform/clock.h"
#include "platform/content.h"
#include "platform/purchasing.h"
#include "platform/ui.h"
#include "storage/temp_dir.h"
#include "store/quick_ads.h"

namespace storetest {

using namespace engine;
using namespace game;

struct GameSetup {
    bool fakeShop = false;
    // Development paths of the ad code (fake panel, videos always available).
    bool development = false;
    LocalStoreSettings store;
    AdNetworkSettings ads;
    std::string language = "EN";
    std::shared_ptr<game::PurchaseConfig> catalogue;  // null: the shipped one
    bool analytics = true;
};

class StoreGameTest : public ::testing::Test {
protected:
    StoreGameTest() : clock(DateTime::FromParts(2024, 3, 1, 10, 0)) {}
    ~StoreGameTest() override {
        Stop();
        ApplicationExt::SetDevelopmentForTests(std::nullopt);
    }

    // Makes the managers as the first scene's creator does and runs the first frames.
    void Start(const GameSetup& setup = {}) {
        Stop();
        current = setup;
        ApplicationExt::SetDevelopmentForTests(setup.development);
        engine = std::make_unique<Engine>();
        UiScreen::SetSize(1280, 720);
        EnsureUiSystems();
        LocalStore::Get().Configure(setup.store);
        LocalAdNetwork::Get().Configure(setup.ads);
        std::vector<ContentProblem> problems;
        auto defaults = Content::LoadAsset<DefaultProfile>("configs/default_profile.json", &problems);
        EXPECT_TRUE(problems.empty());
        DLocalizationManager::Instance()->ChangeLanguage(setup.language);
        DataManager::Instance()->Init("MainProfile", false, defaults, setup.language);
        GameManager::Instance()->Init(true, setup.fakeShop, StateGameEnum::Menu, "", 0, setup.analytics,
                                      "local");
        auto catalogue = setup.catalogue
                             ? setup.catalogue
                             : Content::LoadAsset<game::PurchaseConfig>("configs/purchases.json", &problems);
        EXPECT_TRUE(problems.empty());
        ShopManager::Instance()->Init(catalogue);
        MakeToast();
        engine->RunFrames(4);
    }
    // Quits the game as a player closes it (pending saves are written).
    void Stop() {
        if (!engine) return;
        engine->Quit();
        engine.reset();
        Content::ClearCache();
    }
    void Restart() {
        GameSetup again = current;
        Stop();
        Start(again);
    }

    void MakeToast() {
        GameObject* go = GameObject::CreateWith<RectTransform>("Toast");
        go->AddComponent<Canvas>();
        auto* group = go->AddComponent<CanvasGroup>();
        toastLabel =
            GameObject::CreateWith<RectTransform>("Text", &go->transform())->AddComponent<engine::Text>();
        auto* toast = go->AddComponent<CustomToast>();
        toast->canvasGroup = Ref<CanvasGroup>(group);
        toast->text = Ref<Text>(toastLabel);
    }
    // The toast's text since the last call (empty when none was shown).
    std::string TakeToast() {
        std::string t = toastLabel ? toastLabel->text : std::string();
        if (toastLabel) toastLabel->text.clear();
        return t;
    }
    // The text of a key in the current language.
    std::string Tr(const std::string& key) { return DLocalizationManager::Instance()->GetLocalText(key); }
    ShopManager* Shop() { return ShopManager::Instance(); }
    DataManager* Profile() { return DataManager::Instance(); }
    const PurchaseInfo& Entry(GameProductEnum product) {
        const PurchaseInfo* p = Shop()->FindGameProduct(product);
        EXPECT_NE(p, nullptr) << ToString(product);
        static PurchaseInfo none;
        return p ? *p : none;
    }
    // Answers the store's confirmation (it appears a few frames after the purchase starts).
    void Answer(bool buy) {
        for (int i = 0; i < 10 && !LocalStore::Get().confirmation(); ++i)
            engine->RunFrames(1);
        ASSERT_TRUE(LocalStore::Get().confirmation().has_value()) << "no confirmation to answer";
        LocalStore::Get().AnswerConfirmation(buy);
        engine->RunFrames(6);
    }
    std::string DataFile(const std::string& name) const { return data.File(name); }

    testsupport::TempDataFolder data;
    FakeClock clock;
    std::unique_ptr<Engine> engine;
    GameSetup current;
    engine::Text* toastLabel = nullptr;
};

}  // namespace storetest
