// Sections: shop | special offer | low energy.
#include "game/store/shop_screens.h"

#include <fmt/format.h>

#include "game/analytics/game_analytic.h"
#include "game/core/game_manager.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"
#include "game/store/shop_manager.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(ShopPopupScreen) {
    t.Field("closeButton", &ShopPopupScreen::closeButton);
    t.Field("buttonClickAudioClip", &ShopPopupScreen::buttonClickAudioClip);
}

ENGINE_REGISTER(ScreenShop) {
    t.Field("content", &ScreenShop::content);
    t.Field("itemNoAds", &ScreenShop::itemNoAds);
    t.Field("panelItemShop", &ScreenShop::panelItemShop).Required();
    t.Field("scrollSnap", &ScreenShop::scrollSnap);
}

ENGINE_REGISTER(ScreenInApp) {
    t.Field("itemNoAds", &ScreenInApp::itemNoAds);
}

ENGINE_REGISTER(ScreenPopupLowEnergy) {
    t.Field("countNeedEnergyText", &ScreenPopupLowEnergy::countNeedEnergyText);
    t.Field("items", &ScreenPopupLowEnergy::items);
    t.Field("itemsProduct", &ScreenPopupLowEnergy::itemsProduct);
    // Only a surplus of products is reported, since those would have no item to show them. Surplus
    // items pass the check and are not set up by OnShow.
    t.Check([](const ScreenPopupLowEnergy& s, CheckContext& ctx) {
        if (s.items.size() < s.itemsProduct.size())
            ctx.Problem("itemsProduct", "names more products than there are items");
    });
}

namespace {

// Pages and items past their maximum are left out of the shop.
constexpr int kItemsPerPage = 6;
// The limit itself is still on sale: with a maximum of 120 the MaxEnergy entries are shown, with
// 121 they are left out.
constexpr int kMaxEnergyShown = 120;

}  // namespace

// ============================================================================
// CLOSING
// ============================================================================

void ShopPopupScreen::Close() {
    PlayClip(buttonClickAudioClip);
    HideSelf();
}

void ShopPopupScreen::HideSelf() {
    Hide();
    if (GUIController* gui = GUIController::TryInstance()) gui->SortByLayer();
}

// The back key takes the same path as the close button, so it plays the click sound too.
bool ShopPopupScreen::OnBack() {
    Close();
    return true;
}

void ShopPopupScreen::OnPress(const std::string& widget) {
    if (widget == "closeButton") Close();
}

// ============================================================================
// SHOP
// ============================================================================

void ScreenShop::OnShow() {
    Layout();
    GameManager* gm = GameManager::Instance();
    // Must be read before the state is set to Menu, or OnHide would put back Menu instead of the
    // state the shop was opened from.
    lastStartGameEnum = gm->CurrentStateGame();
    gm->SetStateGame(StateGameEnum::Menu);
    open = true;
    GameAnalytic::OpenShop(SceneManager::GetActiveScene().name());
}

void ScreenShop::OnHide() {
    // Runs even if OnShow did not. Only the state change below depends on it, because without
    // OnShow the saved state would be a leftover from an earlier showing or the default.
    ClearPages();
    if (!open) return;
    open = false;
    GameManager::Instance()->SetStateGame(lastStartGameEnum);
}

// Adds one page under content and records it in panelsItems, which ClearPages later empties. Gives
// null, after logging the first problem, when the template is unset, cannot be made or has no
// PanelItemShop.
PanelItemShop* ScreenShop::NewPage() {
    RectTransform* parent = content.get();
    std::vector<ContentProblem> problems;
    GameObject* go = panelItemShop ? Content::Instantiate(*panelItemShop, parent, &problems) : nullptr;
    PanelItemShop* page = go ? go->GetComponent<PanelItemShop>() : nullptr;
    if (!page) {
        Debug::LogError("ScreenShop: the page template cannot be made" +
                        (problems.empty() ? std::string() : ": " + problems.front().ToString()));
        return nullptr;
    }
    panelsItems.push_back(Ref<PanelItemShop>(page));
    return page;
}

// Pages are made as the walk fills them, so no empty page trails the last one.
void ScreenShop::Layout() {
    DataManager* data = DataManager::Instance();
    const EnergyInformation& energy = data->EnergyInfo();
    // Items hold this callback while a purchase or video runs, which may outlast the screen; the
    // Ref then gives null and the call does nothing.
    Ref<ScreenShop> self(this);
    auto completed = [self](const PurchaseInfo& entry) {
        if (ScreenShop* s = self.get()) s->OnItemCompleted(entry);
    };
    std::vector<PurchaseInfo> page;
    // With 14 entries to show, the loop flushes after the 6th and the 12th and the last call makes
    // a page of two. With 12, the last call finds nothing and adds no page. If a page cannot be
    // made its entries are dropped, so the next page still starts empty.
    auto flush = [&] {
        if (page.empty()) return;
        if (PanelItemShop* p = NewPage()) p->Init(page, completed);
        page.clear();
    };
    // Hidden first, so it stays hidden when the catalogue has no NoAds entry.
    if (ShopItem* noAds = itemNoAds.get()) noAds->gameObject().SetActive(false);
    for (const PurchaseInfo& p : ShopManager::Instance()->PurchaseConfig().purchases) {
        if (p.type == GameProductType::EndlessEnergy && energy.InfinityEnergy) continue;
        if (p.type == GameProductType::NoAds) {
            if (ShopItem* noAds = itemNoAds.get()) {
                noAds->gameObject().SetActive(!data->IsAdsDisabled());
                noAds->Init(p.gameProduct, completed);
            }
            // A NoAds entry never takes a slot on a page, even when the separate item is missing.
            continue;
        }
        if (p.type == GameProductType::MaxEnergy && energy.MaxEnergy > kMaxEnergyShown) continue;
        page.push_back(p);
        if (static_cast<int>(page.size()) == kItemsPerPage) flush();
    }
    flush();
    // Comes last because it needs the final number of pages.
    if (ScrollSnapRect* view = scrollSnap.get()) view->Init(0, static_cast<int>(panelsItems.size()));
}

void ScreenShop::ClearPages() {
    for (Ref<PanelItemShop>& r : panelsItems)
        if (PanelItemShop* p = r.get()) {
            // Out of the page view at once; the object itself goes at the end of the frame.
            p->gameObject().SetActive(false);
            p->transform().SetParent(nullptr, false);
            Destroy(&p->gameObject());
        }
    panelsItems.clear();
    if (ShopItem* noAds = itemNoAds.get()) noAds->gameObject().SetActive(false);
    if (ScrollSnapRect* view = scrollSnap.get()) view->ResetPanels();
}

void ScreenShop::OnItemCompleted(const PurchaseInfo& entry) {
    // Buying a non-consumable can change which entries belong in the shop, so all pages are made
    // again; after other purchases they stay as they are. The IsShowed test stops a purchase that
    // ends after closing from filling a hidden shop.
    if (entry.behavior != ProductType::NonConsumable || !IsShowed()) return;
    // The item that made this call may be on one of these pages. It can still return from its
    // callback because its object is destroyed only at the end of the frame.
    ClearPages();
    Layout();
}

// ============================================================================
// SPECIAL OFFER
// ============================================================================

void ScreenInApp::OnShow() {
    Ref<ScreenInApp> self(this);
    // Looks up the NoAds entry itself, so the offer needs no product set in its layout. Completing
    // the purchase closes the offer.
    if (ShopItem* item = itemNoAds.get())
        item->Init(GameProductEnum::NoAds, [self](const PurchaseInfo&) {
            if (ScreenInApp* s = self.get()) s->HideSelf();
        });
}

void ScreenInApp::OnHide() {
    GameManager::Instance()->ResetAds();
}

// ============================================================================
// LOW ENERGY
// ============================================================================

void ScreenPopupLowEnergy::Init(int needEnergy) {
    // The minus sign is added here, so 15 is shown as "-15"; a negative argument would show two
    // signs.
    if (TextMeshProUGUI* t = countNeedEnergyText.get()) t->text = fmt::format("-{0}", needEnergy);
}

void ScreenPopupLowEnergy::OnShow() {
    Ref<ScreenPopupLowEnergy> self(this);
    // Stops at the shorter list. Whichever item completes, the whole popup closes.
    for (size_t i = 0; i < itemsProduct.size() && i < items.size(); ++i)
        if (ShopItem* item = items[i].get())
            item->Init(itemsProduct[i], [self](const PurchaseInfo&) {
                if (ScreenPopupLowEnergy* s = self.get()) s->HideSelf();
            });
    GameAnalytic::Low(GameManager::Instance()->CurrentIdLevel(), DataManager::Instance()->Energy());
}

}  // namespace game
