#include "game/localisation/profile_link.h"

#include <string>

#include "game/localisation/text_source.h"
#include "game/profile/data_manager.h"
#include "game/profile/seams.h"

namespace game {

void LinkTextSourceToProfile() {
    profile_seams::ChangeLanguage = [](const std::string& code) {
        DLocalizationManager::Instance()->ChangeLanguage(code);
    };
    profile_seams::GetText = [](const std::string& key) {
        return DLocalizationManager::Instance()->GetLocalText(key);
    };
}

std::string ProfileLanguageCode() {
    if (!DataManager::IsAwake() || !DataManager::Instance()->IsLoaded()) return {};
    return DataManager::Instance()->GetCurrentData().TypeLanguage == TypeLanguageEnum::Russian ? "RU" : "EN";
}

}  // namespace game
