/*
 * Returns a copy of the language held by the text source.
 */
#include "game/core/managers_creator.h"
#include "game/localisation/text_source.h"

namespace game {

std::string CurrentTextLanguageCode() {
    return DLocalizationManager::Instance()->language;
}

}  // namespace game
