/*
 * Fills shop items from the purchase catalogue and lays them out in two rows. The page creates one
 * item per entry and calls its Init, which copies the entry, sets the pictures and texts, and
 * binds both buttons to one action: buy, watch a video, or say that none is available. That choice
 * is made during Init and holds until Init runs again. Purchases answer later through a callback
 * from the shop manager, while energy for a video is granted by the facade's success action.
 */
#include "game/store/shop_item.h"

#include <fmt/format.h>

#include "game/analytics/game_analytic.h"
#include "game/core/game_manager.h"
#include "game/localisation/text_source.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_screen.h"
#include "game/store/admob_controller.h"
#include "game/store/rewarded_ads.h"
#include "game/store/shop_manager.h"
#include "game/util/toast.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(ShopItem) {
    t.Field("buyItemButton", &ShopItem::buyItemButton);
    t.Field("buySecondItemButton", &ShopItem::buySecondItemButton);
    t.Field("titleText", &ShopItem::titleText);
    t.Field("valueText", &ShopItem::valueText);
    t.Field("priceText", &ShopItem::priceText);
    t.Field("iconItem", &ShopItem::iconItem);
    t.Field("secondIconItem", &ShopItem::secondIconItem);
    t.Field("priceImage", &ShopItem::priceImage);
    t.Field("backGround", &ShopItem::backGround);
    t.Field("maxImage", &ShopItem::maxImage);
    t.Field("videoImage", &ShopItem::videoImage);
    t.Field("activePriceColor", &ShopItem::activePriceColor);
    t.Field("disablePriceColor", &ShopItem::disablePriceColor);
    t.Field("disableBackColor", &ShopItem::disableBackColor);
    t.Field("AdsActiveBackColor", &ShopItem::AdsActiveBackColor);
    t.Field("BuyNoAdsActiveBackColor", &ShopItem::BuyNoAdsActiveBackColor);
    t.Field("MoneyActiveBackColor", &ShopItem::MoneyActiveBackColor);
    t.Field("keyNoWathAds", &ShopItem::keyNoWathAds);
    t.Field("buttonClickAudioClip", &ShopItem::buttonClickAudioClip);
}

ENGINE_REGISTER(PanelItemShop) {
    t.Field("buttonItemPrefb", &PanelItemShop::buttonItemPrefb);
    t.Field("panelOneTransform", &PanelItemShop::panelOneTransform);
    t.Field("panelTwoTransform", &PanelItemShop::panelTwoTransform);
}

namespace {

void SetShown(Component* c, bool shown) {
    if (c) c->gameObject().SetActive(shown);
}

std::string Text(const std::string& key) {
    return DLocalizationManager::Instance()->GetLocalText(key);
}

}  // namespace

// ============================================================================
// ITEM
// ============================================================================

bool ShopItem::Init(GameProductEnum product, CompletedAction isCompliteAction) {
    // Stored before the lookup, so an unknown product returns false with the callback already
    // replaced but the look and the buttons unchanged.
    ComplitedAction = std::move(isCompliteAction);
    const PurchaseInfo* found = ShopManager::Instance()->FindGameProduct(product);
    if (!found) return false;
    // A copy, so the item does not depend on the catalogue entry staying where it is.
    currentPurchase = *found;
    const PurchaseInfo& p = currentPurchase;

    if (Image* icon = iconItem.get()) {
        if (!p.productIcon.empty()) icon->sprite = p.productIcon;
        icon->color = p.iconColor;
    }
    if (Image* mark = secondIconItem.get()) {
        // The mark takes the place of the amount, so exactly one of the two is shown. An item
        // without a mark picture element leaves the amount's visibility alone.
        const bool hasMark = !p.markOutlineSprite.empty();
        if (hasMark) mark->sprite = p.markOutlineSprite;
        SetShown(mark, hasMark);
        SetShown(valueText.get(), !hasMark);
    }
    SetShown(maxImage.get(), p.outlineMax);

    std::function<void()> action;
    if (p.type == GameProductType::AdsReward) {
        SetShown(videoImage.get(), true);
        SetShown(priceText.get(), false);
        AdmobController* ads = AdmobController::TryInstance();
        // A loaded video is not enough: WatchVideo also needs a facade in the scene to start it.
        const bool available = ads && ads->IncentivizedAvailable() && RewardedAds::Instance();
        if (Image* back = backGround.get()) back->color = available ? AdsActiveBackColor : disableBackColor;
        if (Image* price = priceImage.get()) price->color = available ? activePriceColor : disablePriceColor;
        if (available)
            action = [this] { WatchVideo(); };
        else
            action = [this] { NoVideo(); };
    } else {
        SetShown(videoImage.get(), false);
        SetShown(priceText.get(), true);
        if (Image* back = backGround.get())
            back->color = p.type == GameProductType::NoAds ? BuyNoAdsActiveBackColor : MoneyActiveBackColor;
        if (TextMeshProUGUI* price = priceText.get())
            price->text = ShopManager::Instance()->GetPurchasePrice(p.productId);
        action = [this] { Buy(); };
    }
    Bind(std::move(action));

    if (TextMeshProUGUI* title = titleText.get()) title->text = fmt::format("{0}", Text(p.productTitle));
    // A value of 50 reads "+50"; zero or less leaves only the plus sign.
    if (TextMeshProUGUI* value = valueText.get())
        value->text =
            fmt::format("+{0}", p.productValue > 0 ? std::to_string(p.productValue) : std::string());
    isInit = true;
    return true;
}

void ShopItem::Bind(std::function<void()> action) {
    // Every earlier action goes, a screen's own binding included: the item answers alone.
    for (Button* b : {buyItemButton.get(), buySecondItemButton.get()}) {
        // Either button may be left unset in the template.
        if (!b) continue;
        b->onClick.RemoveAllListeners();
        // The listener keeps its own copy of the clip name, so changing buttonClickAudioClip later
        // has no effect until the next Bind. `action` is called unchecked and must not be empty.
        std::string clip = buttonClickAudioClip;
        b->onClick.AddListener([clip, action] {
            GUIScreen::PlayClip(clip);
            action();
        });
    }
}

void ShopItem::Buy() {
    // The store may answer after Init has given this item another product, so the callback keeps
    // the entry that was actually bought.
    const PurchaseInfo entry = currentPurchase;
    Ref<ShopItem> self(this);
    ShopManager::Instance()->BuyProductID(entry.productId, [self, entry](bool success, const PurchaseInfo*) {
        if (!success) return;
        // The item may be gone (the screen closed) by the time the store answers.
        if (ShopItem* item = self.get())
            if (item->ComplitedAction) item->ComplitedAction(entry);
        // Outside the check for a live item, so a successful purchase is reported even after the
        // screen has closed.
        GameAnalytic::BuyProduct(entry.gameProduct);
    });
}

void ShopItem::WatchVideo() {
    const PurchaseInfo entry = currentPurchase;
    if (RewardedAds* ads = RewardedAds::Instance()) {
        // The reward captures only the number, not the item, so the energy can still be added
        // after this item is gone.
        const int value = entry.productValue;
        ads->ShowRewardedVideo(nullptr, [value] { DataManager::Instance()->AddEnergy(value); });
    }
    if (ComplitedAction) ComplitedAction(entry);
    GameAnalytic::Ads("addEnergy", GameManager::Instance()->CurrentIdLevel());
}

void ShopItem::NoVideo() {
    ToastMessage::ShowCustom(Text(keyNoWathAds));
    if (ComplitedAction) ComplitedAction(currentPurchase);
}

// ============================================================================
// PAGE
// ============================================================================

void PanelItemShop::Init(const std::vector<PurchaseInfo>& items, ShopItem::CompletedAction isCompliteAction) {
    // Without a template nothing can be made, so the page stays empty and the error is logged once
    // rather than for every entry.
    if (!buttonItemPrefb) {
        Debug::LogError("PanelItemShop: no item template is set");
        return;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        // Entries 0 to 2 go to the first row and all later ones to the second. Index 4, for
        // example, lands in the second row at slot 4 % 3 = 1.
        RectTransform* row = i < 3 ? panelOneTransform.get() : panelTwoTransform.get();
        if (!row) continue;
        const int slot = static_cast<int>(i % 3);
        // The row's child at that slot serves as the holder; a row with too few children takes the
        // item directly.
        Transform* parent = slot < row->childCount() ? row->GetChild(slot) : static_cast<Transform*>(row);
        std::vector<ContentProblem> problems;
        GameObject* go = Content::Instantiate(*buttonItemPrefb, parent, &problems);
        ShopItem* item = go ? go->GetComponent<ShopItem>() : nullptr;
        if (!item) {
            Debug::LogError("PanelItemShop: the item template cannot be made" +
                            (problems.empty() ? std::string() : ": " + problems.front().ToString()));
            // One failed item does not stop the rest, and since slots come from `i`, the others
            // keep their places.
            continue;
        }
        item->Init(items[i].gameProduct, isCompliteAction);
        // Held as a Ref, not a bare pointer, because an item can be destroyed apart from the page.
        items_.push_back(Ref<ShopItem>(item));
    }
}

}  // namespace game
