/*
 * Registers the catalogue's fields under the names used in the asset and checks the identifiers of
 * its entries. The check walks the list once in order and reports each problem against the entry's
 * index, so one pass can report several entries.
 */
#include "game/store/purchase_config.h"

#include <set>

namespace game {

ENGINE_REGISTER_RECORD(PurchaseInfo) {
    t.Field("type", &PurchaseInfo::type);
    t.Field("gameProduct", &PurchaseInfo::gameProduct);
    t.Field("behavior", &PurchaseInfo::behavior);
    t.Field("productId", &PurchaseInfo::productId);
    t.Field("productIdIOS", &PurchaseInfo::productIdIOS);
    t.Field("productTitle", &PurchaseInfo::productTitle);
    t.Field("productValue", &PurchaseInfo::productValue);
    t.Field("productIcon", &PurchaseInfo::productIcon);
    t.Field("iconColor", &PurchaseInfo::iconColor);
    t.Field("markOutlineSprite", &PurchaseInfo::markOutlineSprite);
    t.Field("outlineMax", &PurchaseInfo::outlineMax);
}

ENGINE_REGISTER_RECORD(PurchaseConfig) {
    t.Field("purchases", &PurchaseConfig::purchases);
    // Lookups take the first entry with an identifier, so a repeated one would be a
    // product nobody can buy.
    t.Check([](const PurchaseConfig& c, engine::CheckContext& ctx) {
        std::set<std::string> ids;
        for (size_t i = 0; i < c.purchases.size(); ++i) {
            const PurchaseInfo& p = c.purchases[i];
            const std::string field = "purchases[" + std::to_string(i) + "]";
            // A rewarded video is not sold through the store, so it may have no identifier, and
            // several such entries do not clash. For the identifiers "a", "b", "a" the third
            // insert reports false in `second`, and the problem is filed under
            // purchases[2].productId.
            if (p.productId.empty() && p.type != GameProductType::AdsReward)
                ctx.Problem(field + ".productId", "a product sold in the store needs an identifier");
            else if (!p.productId.empty() && !ids.insert(p.productId).second)
                ctx.Problem(field + ".productId", "\"" + p.productId + "\" is used by an earlier entry");
        }
    });
}

}  // namespace game
