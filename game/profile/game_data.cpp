/*
 * Registers the profile records with the reflection system under their key names, nested ones
 * through their own registrations, and builds the starting energy state. The default profile also
 * carries a check that reports a profile with no open level or with more energy than its cap.
 */
#include "game/profile/game_data.h"

#include "platform/clock.h"

namespace game {

// Starts full: Energy takes the cap, and the regeneration period begins at the moment of
// construction, so a record built by default carries the current time, not 0.
EnergyInformation::EnergyInformation(int maxEnergy, bool infinityEnergy)
    : Energy(maxEnergy),
      MaxEnergy(maxEnergy),
      InfinityEnergy(infinityEnergy),
      TimeStartRepair(engine::WallClock::Now().ToBinary()) {}

ENGINE_REGISTER_RECORD(EnergyInformation) {
    t.Field("Energy", &EnergyInformation::Energy);
    t.Field("MaxEnergy", &EnergyInformation::MaxEnergy);
    t.Field("InfinityEnergy", &EnergyInformation::InfinityEnergy);
    t.Field("TimeStartRepair", &EnergyInformation::TimeStartRepair);
}

ENGINE_REGISTER_RECORD(PlayerData) {
    t.Field("LevelFinished", &PlayerData::LevelFinished);
    t.Field("adsDisabled", &PlayerData::adsDisabled);
    t.Field("energyInfo", &PlayerData::energyInfo);
}

ENGINE_REGISTER_RECORD(GameData) {
    t.Field("Version", &GameData::Version);
    t.Field("SoundValue", &GameData::SoundValue);
    t.Field("MusicValue", &GameData::MusicValue);
    t.Field("VibrationValue", &GameData::VibrationValue);
    t.Field("DisplayComics", &GameData::DisplayComics);
    t.Field("PlayerData", &GameData::PlayerData);
    t.Field("TypeLanguage", &GameData::TypeLanguage);
    t.Field("QualityLevel", &GameData::QualityLevel);
}

ENGINE_REGISTER_RECORD(DefaultProfile) {
    t.Field("profileData", &DefaultProfile::profileData);
    t.Check([](const DefaultProfile& d, engine::CheckContext& ctx) {
        if (d.profileData.PlayerData.LevelFinished.empty())
            ctx.Problem("profileData", "PlayerData.LevelFinished must open at least one level");
        const EnergyInformation& e = d.profileData.PlayerData.energyInfo;
        // Equal passes: 100 of 100 is accepted, 120 of 100 is reported.
        if (e.Energy > e.MaxEnergy)
            ctx.Problem("profileData", "PlayerData.energyInfo.Energy " + std::to_string(e.Energy) +
                                           " is above MaxEnergy " + std::to_string(e.MaxEnergy));
    });
}

}  // namespace game
