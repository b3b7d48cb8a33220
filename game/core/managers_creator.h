// Placed in each scene that can be the first to need the managers. The first
// one to wake creates and initialises them, in this order: quality, profile,
// game state, shop; keeps the screen awake, replaces the pending notifications
// with the twelve-hour energy reminder, and silences logging in a release
// build. Later ones do nothing.
#pragma once

#include <memory>
#include <string>

#include "game/core/enums.h"
#include "platform/scene.h"

namespace game {

struct QualityConfig;
struct DefaultProfile;
struct LevelConfig;
struct PurchaseConfig;

class ManagersCreator : public engine::Component {
    ENGINE_COMPONENT(ManagersCreator, engine::Component)
public:
    void Awake() override;
    const std::string& ProfileName() const { return profileName; }

    bool isDebug = true;
    StateGameEnum curStateGame = StateGameEnum::Menu;
    std::string musicAudioClip;
    float musicValue = 0;
    std::shared_ptr<QualityConfig> qualityConfig;
    bool isNeedAnalytics = false;
    std::string apiKeyAnalytics;
    std::string profileName = "MainProfile";
    bool clearProfile = false;
    std::shared_ptr<DefaultProfile> defaultProfile;
    // The level catalogue: the profile only ever opens its levels.
    std::shared_ptr<LevelConfig> levelConfig;
    bool isFakeShop = true;
    std::string pushText = "Push_Text";
    // Handed to the shop.
    std::shared_ptr<PurchaseConfig> purchaseConfig;
};

// The language code the text source chose at its start ("EN", "RU", ...).
std::string CurrentTextLanguageCode();

}  // namespace game
