// The player's profile records: settings, progress, purchases and energy, and
// the default-profile asset every new profile is copied from. The profile file
// itself is written and read by profile_file.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/core/enums.h"
#include "platform/reflect.h"

namespace game {

// Energy state; TimeStartRepair is the start of the current regeneration period
// as an encoded local date-time (see engine::DateTime::ToBinary).
struct EnergyInformation {
    ENGINE_RECORD(EnergyInformation);
    // 100 of 100, not endless, the period starting now.
    EnergyInformation() : EnergyInformation(100, false) {}
    EnergyInformation(int maxEnergy, bool infinityEnergy);

    int Energy = 100;
    int MaxEnergy = 100;
    bool InfinityEnergy = false;
    std::int64_t TimeStartRepair = 0;
};

// Progress and purchases.
struct PlayerData {
    ENGINE_RECORD(PlayerData);
    // Ids of the levels open for play, in the order they were opened; never twice.
    std::vector<int> LevelFinished{0};
    bool adsDisabled = false;
    EnergyInformation energyInfo;
};

// The profile; its field order is the key order of the file.
struct GameData {
    ENGINE_RECORD(GameData);
    std::string Version = "1.0";
    float SoundValue = 1;
    float MusicValue = 1;
    float VibrationValue = 1;
    bool DisplayComics = false;
    game::PlayerData PlayerData;
    TypeLanguageEnum TypeLanguage = TypeLanguageEnum::English;
    game::QualityLevel QualityLevel = game::QualityLevel::Low;
};

// The configuration asset new profiles are made from.
struct DefaultProfile {
    ENGINE_RECORD(DefaultProfile);
    GameData profileData;
};

}  // namespace game
