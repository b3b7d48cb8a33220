/*
 * Starts the menu by initialising whichever of the three controllers are assigned, then showing
 * the main menu. The comics are requested after the menu, and only while the profile's
 * DisplayComics flag is unset.
 */
#include "game/core/menu_manager.h"

#include "game/profile/data_manager.h"
#include "game/screens/screen_requests.h"
#include "platform/content.h"

namespace game {

ENGINE_REGISTER(MenuManager) {
    t.Field("energyConfig", &MenuManager::energyConfig);
    t.Field("timeConfig", &MenuManager::timeConfig);
    t.Field("levelConfig", &MenuManager::levelConfig);
    t.Field("energyController", &MenuManager::energyController);
    t.Field("timeController", &MenuManager::timeController);
    t.Field("levelController", &MenuManager::levelController);
}

void MenuManager::StartGame() {
    if (energyController) energyController->Init(energyConfig);
    if (levelController) levelController->Init(levelConfig);
    if (timeController) timeController->Init(timeConfig, false);
    screens::ShowMainMenu();
    // Reads the current profile, so DataManager has to be initialised before StartGame runs.
    if (!DataManager::Instance()->GetCurrentData().DisplayComics) {
        screens::ShowComics();
        DataManager::Instance()->DisplayComics();
    }
}

}  // namespace game
