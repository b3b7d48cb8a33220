// One product on a shop screen (`ShopItem`) and one page of six of them
// (`PanelItemShop`). An item shows a catalogue entry (icon, amount or mark,
// title, price) and, when pressed, buys it through the shop manager or, for the
// rewarded-video entry, plays a video that grants its energy; either way it then
// tells the owning screen through its finished-action. A video item's look is
// fixed when it is set up: greyed, and only telling the player, when no video
// is loaded.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/store/purchase_config.h"
#include "platform/content.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace game {

class ShopItem : public engine::Component {
    ENGINE_COMPONENT(ShopItem, engine::Component)
public:
    using CompletedAction = std::function<void(const PurchaseInfo&)>;

    // Binds the item to the first catalogue entry for `product`; false (and nothing
    // changed) when the catalogue has none.
    bool Init(GameProductEnum product, CompletedAction isCompliteAction);
    bool IsInit() const { return isInit; }
    const PurchaseInfo& CurrentPurchase() const { return currentPurchase; }

    // ---- Layout. ----
    engine::Ref<engine::Button> buyItemButton;
    engine::Ref<engine::Button> buySecondItemButton;
    engine::Ref<engine::TextMeshProUGUI> titleText, valueText, priceText;
    engine::Ref<engine::Image> iconItem, secondIconItem, priceImage, backGround, maxImage, videoImage;
    engine::Color activePriceColor, disablePriceColor;
    engine::Color disableBackColor, AdsActiveBackColor;
    engine::Color BuyNoAdsActiveBackColor, MoneyActiveBackColor;
    // Text key of the toast shown when no video is available.
    std::string keyNoWathAds = "shop_no_video";
    std::string buttonClickAudioClip;

    CompletedAction ComplitedAction;

private:
    void Bind(std::function<void()> action);
    void Buy();
    void WatchVideo();
    void NoVideo();

    PurchaseInfo currentPurchase;
    bool isInit = false;
};

class PanelItemShop : public engine::Component {
    ENGINE_COMPONENT(PanelItemShop, engine::Component)
public:
    // Makes one item per entry: the first three in the first row, the rest in the
    // second, each in its row's next slot (the row's children, in order).
    void Init(const std::vector<PurchaseInfo>& items, ShopItem::CompletedAction isCompliteAction);
    const std::vector<engine::Ref<ShopItem>>& Items() const { return items_; }

    std::shared_ptr<const engine::Prefab> buttonItemPrefb;
    engine::Ref<engine::RectTransform> panelOneTransform;
    engine::Ref<engine::RectTransform> panelTwoTransform;

private:
    std::vector<engine::Ref<ShopItem>> items_;
};

}  // namespace game
