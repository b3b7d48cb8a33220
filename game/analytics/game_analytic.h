// The game's analytics events. Each event is written to the analytics clients.
#pragma once

#include <string>

namespace game {

class GameAnalytic {
public:
    // Prepares the product-analytics client; false when it cannot be used.
    static bool InitProductClient(const std::string& apiKey, bool logging);
    static void StartApk();
    static void StartLvl(int idLevel);
    // A rewarded video is requested: "double", "skip", "addEnergy" or "test", at a level.
    static void Ads(const std::string& typeAds, int lvl);
    // The failure popup is shown at a level with the player's energy.
    static void Fail(int lvl, int energy);
    // One of each event with test values (the development build's menu button).
    static void SendTestEvents();
};

}  // namespace game
