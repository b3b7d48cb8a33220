// The purchase catalogue: what the game sells, how each entry is registered with
// the store and what it grants. An edited asset ("configs/purchases.json").
#pragma once

#include <string>
#include <vector>

#include "game/core/enums.h"
#include "platform/math.h"
#include "platform/purchasing.h"
#include "platform/reflect.h"

namespace game {

struct PurchaseInfo {
    ENGINE_RECORD(PurchaseInfo);
    // What a purchase grants.
    GameProductType type = GameProductType::None;
    // The game's identity of the product; screens pick entries by it.
    GameProductEnum gameProduct = GameProductEnum::Money;
    // As registered with the store; non-consumables are bought once.
    engine::ProductType behavior = engine::ProductType::Consumable;
    // The identifier for "GooglePlay", also the generic one; and the one for "AppleAppStore".
    std::string productId;
    std::string productIdIOS;
    // Text key of the title.
    std::string productTitle;
    // Energy for a pack or a video, the increase for a maximum purchase.
    int productValue = 0;
    std::string productIcon;
    engine::Color iconColor = engine::Color::white();
    // A picture shown instead of the amount.
    std::string markOutlineSprite;
    // The item shows the badge for the maximum.
    bool outlineMax = false;
};

struct PurchaseConfig {
    ENGINE_RECORD(PurchaseConfig);
    // In display order.
    std::vector<PurchaseInfo> purchases;
};

}  // namespace game
