// The game's analytics events, one operation each, sent to the event-analytics
// client with the application's version ("APP_VERSION") as the last property.
// Sending never fails towards the game.
#pragma once

#include <string>

#include "game/core/enums.h"

namespace game {

class GameAnalytic {
public:
    // Starts the event-analytics client with its key; false when it is not started.
    static bool InitProductClient(const std::string& apiKey, bool logging);

    static void StartApk();
    static void BuyProduct(GameProductEnum gameProduct);
    static void OpenShop(const std::string& currentScene);
    static void StartLvl(int idLvl);
    static void ChangeLng(TypeLanguageEnum oldLng, TypeLanguageEnum newLng);
    static void Rate(int rate);
    // `typeAds`: "addEnergy", "double", "skip" or "test".
    static void Ads(const std::string& typeAds, int lvl);
    static void Fail(int lvl, int energy);
    static void Low(int lvl, int energy);

    // The development build's test button: every event once, with test values.
    static void SendTestEvents();
};

}  // namespace game
