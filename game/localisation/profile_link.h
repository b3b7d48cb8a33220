// What the global text source takes from the profile: the player's language.
#pragma once

#include <string>

namespace game {

// The profile's language code ("EN" or "RU") once the profile has been read this
// run; empty before (at start-up, when the system language decides).
std::string ProfileLanguageCode();

}  // namespace game
