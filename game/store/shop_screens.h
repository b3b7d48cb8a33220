// The three screens that sell the catalogue: the shop (pages of six items and
// a separate item for the removal of advertising), the special offer (the
// removal of advertising alone, every few interstitials) and the low-energy
// popup (what is missing for a switch, and a few items to get it).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/core/enums.h"
#include "game/screens/gui_screen.h"
#include "game/store/shop_item.h"
#include "platform/content.h"

namespace game {

class ScreenShop : public GUIScreen {
    ENGINE_COMPONENT(ScreenShop, GUIScreen)
public:
    engine::Ref<engine::Button> closeButton;
    // Parent of the pages (the page view's container).
    engine::Ref<engine::RectTransform> content;
    engine::Ref<ShopItem> itemNoAds;
    std::shared_ptr<const engine::Prefab> panelItemShop;
    engine::Ref<engine::ScrollSnapRect> scrollSnap;
    std::string buttonClickAudioClip;

    const std::vector<engine::Ref<PanelItemShop>>& PanelsItems() const { return panelsItems; }

    bool OnBack() override;

protected:
    void OnShow() override;
    void OnHide() override;
    void OnPress(const std::string& widget) override;

private:
    void Layout();
    void ClearPages();
    void OnItemCompleted(const PurchaseInfo& entry);
    PanelItemShop* NewPage();

    std::vector<engine::Ref<PanelItemShop>> panelsItems;
    StateGameEnum lastStartGameEnum = StateGameEnum::MainMenu;
    // OnShow ran for this showing (a screen hidden in the frame it was shown never laid out).
    bool open = false;
};

class ScreenInApp : public GUIScreen {
    ENGINE_COMPONENT(ScreenInApp, GUIScreen)
public:
    engine::Ref<engine::Button> closeButton;
    engine::Ref<ShopItem> itemNoAds;
    std::string buttonClickAudioClip;

    bool OnBack() override;

protected:
    void OnShow() override;
    void OnHide() override;
    void OnPress(const std::string& widget) override;

private:
    void Close();
};

class ScreenPopupLowEnergy : public GUIScreen {
    ENGINE_COMPONENT(ScreenPopupLowEnergy, GUIScreen)
public:
    // Sets the missing amount, a positive number (before the popup is shown).
    void Init(int needEnergy);

    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::TextMeshProUGUI> countNeedEnergyText;
    // Parallel lists: the item and the product it offers.
    std::vector<engine::Ref<ShopItem>> items;
    std::vector<GameProductEnum> itemsProduct;
    std::string buttonClickAudioClip;

    bool OnBack() override;

protected:
    void OnShow() override;
    void OnPress(const std::string& widget) override;

private:
    void Close();
};

}  // namespace game
