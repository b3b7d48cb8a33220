// The owner of the player's profile: loads it before the first frame, keeps it
// as one GameData, writes it to "<profileName>.json" in the data folder (at
// once, or one second after a change so that several changes share a write),
// pushes settings to the parts that use them and tells listeners when the
// language or the energy changes. Survives scene loads.
//
// Writes are atomic, an unreadable file is kept aside and replaced by a fresh
// profile, and a deferred save still pending when the game quits is written
// before it ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/core/enums.h"
#include "game/core/singleton.h"
#include "game/profile/game_data.h"
#include "game/profile/listeners.h"

namespace game {

// A screen's registration as a language listener: Listen when it comes alive, Stop
// when it goes (which leaves alone a manager that has gone first).
class LanguageSubscription {
public:
    void Listen(ILanguageListener* listener);
    void Stop();

private:
    ILanguageListener* listener_ = nullptr;
};

class DataManager : public Singleton<DataManager> {
    ENGINE_COMPONENT(DataManager, Singleton<DataManager>)
public:
    static constexpr const char* DefaultProfileName = "MainProfile";

    // Stores the settings. A profile name that is not a plain file name is refused
    // (logged) and the default used; clearing at start is honoured in development
    // builds only. Sets the default profile's language from `instanceLanguage`.
    void Init(const std::string& profileName, bool clearProfileOnStart,
              std::shared_ptr<DefaultProfile> defaultProfile, const std::string& instanceLanguage);

    // The ids of the level catalogue in play order: the profile only ever opens these.
    // A profile naming others (or none) is mended when it is read, keeping what it
    // names that exists or else opening the first level, and the change is logged
    // and saved. Without a catalogue nothing is checked.
    void SetLevelCatalogue(std::vector<int> ids);
    const std::vector<int>& LevelCatalogue() const { return levelCatalogue; }

    // Writes the profile now; false (logged) when it could not be written.
    bool Save();
    // Replaces the profile with the default profile, writes it and reads it back.
    void Clear();
    // The live profile. Change it only through the operations below.
    const GameData& GetCurrentData();

    // ---- Settings. ----
    void SetSoundValue(float soundValue, bool autoSave = true);
    float SoundValue();
    void SetMusicValue(float musicValue, bool autoSave = true);
    float MusicValue();
    void SetVibrationValue(float vibrationValue, bool autoSave = true);
    float VibrationValue();
    void SetLanguage(TypeLanguageEnum language, bool autoSave = true);
    void AddLanguageListener(ILanguageListener* listener) { languageListeners.Add(listener); }
    void RemoveLanguageListener(ILanguageListener* listener) { languageListeners.Remove(listener); }
    void SetQuality(QualityLevel setQualityLevel);

    // ---- Progress and purchases. ----
    void DisplayComics();
    void DisableAds();
    bool IsAdsDisabled();
    // Opens the level; an id the catalogue lacks is refused (logged).
    void LevelCompleted(int instanceCurrentIdLevel);
    bool IsLevelCompleted(int instanceCurrentIdLevel);
    // The most recently opened level.
    int GetLastLevel();

    // ---- Energy. ----
    const EnergyInformation& EnergyInfo();
    int Energy();
    // Adds (or with a negative amount takes) energy, clamped to 0..MaxEnergy.
    void AddEnergy(int energy);
    // Raises the cap, then adds 1.
    void AddMaxEnergy(int energy);
    void EndlessEnergy();
    bool CheckForSpendEnergy(int energy);
    // Pays `energy` when there is enough (always with endless energy); false otherwise.
    bool SpendEnergy(int energy);
    void AddEnergyListener(IEnergyListener* listener) { energyListeners.Add(listener); }
    void RemoveEnergyListener(IEnergyListener* listener) { energyListeners.Remove(listener); }
    bool IsFullEnergy();
    // The regeneration period starts now.
    void CreateTimeRepairEnergy();
    // The encoded start of the current period.
    std::int64_t GetTimerEnergy();

    // ---- State, for tests and tools. ----
    const std::string& ProfileName() const { return profileName; }
    // The profile has been read (or made) this run.
    bool IsLoaded() const { return loaded; }
    bool IsDataDirty() const { return dataDirty; }
    bool ClearProfileOnStart() const { return clearProfileOnStart; }
    // The number of profile writes so far.
    int SaveCount() const { return saveCount; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    std::string FilePath() const;
    void EnsureLoaded();
    void Load();
    void CheckFirstSesstion();
    void ApplyVolumes();
    void ApplyLanguage();
    void SetDataDirty();
    void DefferSave();
    void FlushPendingSave();
    void NotifyEnergy(int last);
    // Keeps LevelFinished to catalogue levels without repeats; true when it changed.
    bool RepairLevels();

    std::string profileName = DefaultProfileName;
    bool clearProfileOnStart = false;
    GameData data;
    bool dataDirty = false;
    std::shared_ptr<DefaultProfile> defaultProfile;
    engine::ListenerList<IEnergyListener> energyListeners;
    engine::ListenerList<ILanguageListener> languageListeners;

    bool loaded = false;  // the profile was read (or made) this run
    bool lastSaveFailed = false;
    int clearDepth = 0;  // guards Clear -> Load -> Clear
    int saveCount = 0;
    std::vector<int> levelCatalogue;
};

}  // namespace game
