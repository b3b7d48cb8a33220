// Connects the profile to the global text source: DataManager.SetLanguage then
// switches DLocalizationManager's language, and the profile's text lookups read
// from it. Done when the global source first appears (DLocalizationManager::
// Instance); callable again after something reset the profile's links.
#pragma once

#include <string>

namespace game {

void LinkTextSourceToProfile();

// The profile's language code ("EN" or "RU") once the profile has been read this
// run; empty before (at start-up, when the system language decides).
std::string ProfileLanguageCode();

}  // namespace game
