/*
 * Maps the language of a loaded profile to a code, with every language other than Russian giving
 * "EN".
 */
#include "game/localisation/profile_link.h"

#include <string>

#include "game/localisation/text_source.h"
#include "game/profile/data_manager.h"

namespace game {

std::string ProfileLanguageCode() {
    // IsAwake is tested first, so Instance is not called before DataManager exists.
    if (!DataManager::IsAwake() || !DataManager::Instance()->IsLoaded()) return {};
    return DataManager::Instance()->GetCurrentData().TypeLanguage == TypeLanguageEnum::Russian ? "RU" : "EN";
}

}  // namespace game
