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

// What the three have in common: a close button (and the back key) that hides the
// screen after its click sound.
class ShopPopupScreen : public GUIScreen {
    ENGINE_COMPONENT(ShopPopupScreen, GUIScreen)
public:
    engine::Ref<engine::Button> closeButton;
    std::string buttonClickAudioClip;

    bool OnBack() override;

protected:
    void OnPress(const std::string& widget) override;
    // The close button: its click sound, then HideSelf.
    void Close();
    // Hides this screen through the screen manager.
    void HideSelf();
};

class ScreenShop : public ShopPopupScreen {
    ENGINE_COMPONENT(ScreenShop, ShopPopupScreen)
public:
    // Parent of the pages (the page view's container).
    engine::Ref<engine::RectTransform> content;
    engine::Ref<ShopItem> itemNoAds;
    std::shared_ptr<const engine::Prefab> panelItemShop;
    engine::Ref<engine::ScrollSnapRect> scrollSnap;

    const std::vector<engine::Ref<PanelItemShop>>& PanelsItems() const { return panelsItems; }

protected:
    void OnShow() override;
    void OnHide() override;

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

class ScreenInApp : public ShopPopupScreen {
    ENGINE_COMPONENT(ScreenInApp, ShopPopupScreen)
public:
    engine::Ref<ShopItem> itemNoAds;

protected:
    void OnShow() override;
    void OnHide() override;
};

class ScreenPopupLowEnergy : public ShopPopupScreen {
    ENGINE_COMPONENT(ScreenPopupLowEnergy, ShopPopupScreen)
public:
    // Sets the missing amount, a positive number (before the popup is shown).
    void Init(int needEnergy);

    engine::Ref<engine::TextMeshProUGUI> countNeedEnergyText;
    // Parallel lists: the item and the product it offers.
    std::vector<engine::Ref<ShopItem>> items;
    std::vector<GameProductEnum> itemsProduct;

protected:
    void OnShow() override;
};

}  // namespace game
