// The profile file: one compact JSON object, keys in the records' field order,
// volumes as single-precision numbers, enumerations as integers and
// TimeStartRepair as its 64-bit tick encoding:
//   {"Version":"1.0","SoundValue":1.0,"MusicValue":1.0,"VibrationValue":1.0,
//    "DisplayComics":false,"PlayerData":{"LevelFinished":[0],"adsDisabled":false,
//    "energyInfo":{"Energy":100,"MaxEnergy":100,"InfinityEnergy":false,
//    "TimeStartRepair":-8585...}},"TypeLanguage":0,"QualityLevel":0}
//
// Reading fills what the document has and keeps defaults for what it lacks;
// unknown keys are ignored. A document that is not JSON or not an object is
// unreadable as a whole. A known key with a value of the wrong type (or a level
// list entry that is no id) is unusable: that field keeps its default and
// everything else is read, so one bad value never costs the player's progress.
// Values of the right type that would break the game (a volume outside 0..1, an
// unknown language, a level list that is empty or repeats an id, a period start
// that names no date) are mended and reported as notes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/profile/game_data.h"

namespace game {

// The file's text for a profile.
std::string WriteProfile(const GameData& data);

// Parses a profile; false with `error` filled when unreadable (`out` is then left
// as it was). `notes` receives what was mended; `badFields` the unusable values,
// which go to `notes` when no list is given.
bool ReadProfile(std::string_view text, GameData& out, std::string& error,
                 std::vector<std::string>* notes = nullptr, std::vector<std::string>* badFields = nullptr);

// Mended: read, but with unusable values that took their defaults; the file was kept aside.
enum class ProfileLoad { Loaded, Mended, Missing, Unreadable };

// Reads the profile file at `path`. An unreadable one (including one that cannot be
// read at all) and one with unusable values are renamed to
// "<path>.corrupt-<UTC stamp>", kept, and logged; `asidePath` receives the new name.
ProfileLoad LoadProfileFile(const std::string& path, GameData& out, std::string* asidePath = nullptr);

}  // namespace game
