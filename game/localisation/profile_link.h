// Connects the profile to the global text source: DataManager.SetLanguage then
// switches DLocalizationManager's language, and the profile's text lookups read
// from it. Done when the global source first appears (DLocalizationManager::
// Instance); callable again after something reset the profile's links.
#pragma once

namespace game {

void LinkTextSourceToProfile();

}  // namespace game
