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
};

}  // namespace game
