#include "game/localisation/profile_link.h"

#include <string>

#include "game/localisation/text_source.h"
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

}  // namespace game
