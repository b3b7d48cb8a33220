#include "game/localisation/profile_link.h"

#include <string>

#include "game/localisation/text_source.h"
#include "game/profile/data_manager.h"
#include "game/profile/seams.h"

namespace game {

void LinkTextSourceToProfile() {
    // Linked for the rest of the run; linking again replaces the earlier link.
    static HookToken changeLanguage, getText;
    changeLanguage = profile_seams::ChangeLanguage.Install(
        [](const std::string& code) { DLocalizationManager::Instance()->ChangeLanguage(code); });
    getText = profile_seams::GetText.Install(
        [](const std::string& key) { return DLocalizationManager::Instance()->GetLocalText(key); });
}

std::string ProfileLanguageCode() {
    if (!DataManager::IsAwake() || !DataManager::Instance()->IsLoaded()) return {};
    return DataManager::Instance()->GetCurrentData().TypeLanguage == TypeLanguageEnum::Russian ? "RU" : "EN";
}

}  // namespace game
