// Sections: start-up and files | settings | progress and purchases | energy.
#include "game/profile/data_manager.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "game/analytics/game_analytic.h"
#include "game/core/audio.h"
#include "game/localisation/text_source.h"
#include "game/profile/profile_file.h"
#include "game/profile/quality_manager.h"
#include "game/store/admob_controller.h"
#include "platform/clock.h"
#include "platform/content.h"
#include "platform/storage.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(DataManager) {
    t.Field("profileName", &DataManager::profileName);
    t.Field("clearProfileOnStart", &DataManager::clearProfileOnStart);
    t.Field("defaultProfile", &DataManager::defaultProfile);
}

namespace {

// The text source's code of a profile language.
const char* LanguageCode(TypeLanguageEnum language) {
    return language == TypeLanguageEnum::Russian ? "RU" : "EN";
}

// Settings live in 0..1; anything else (NaN included) is held at the nearer end.
float ClampVolume(float v) {
    // NaN fails the first comparison and so becomes 0 without a check of its own; 1.7 becomes 1
    // and -0.2 becomes 0.
    return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f;
}

}  // namespace

// ============================================================================
// START-UP AND FILES
// ============================================================================

void DataManager::Init(const std::string& profileNameSetting, bool clearProfileOnStartSetting,
                       std::shared_ptr<DefaultProfile> defaultProfileSetting,
                       const std::string& instanceLanguage) {
    // The name becomes a file name in the data folder, never a path.
    if (Storage::IsPlainFileName(profileNameSetting) && profileNameSetting.size() <= 200) {
        profileName = profileNameSetting;
    } else {
        Debug::LogError("DataManager: the profile name \"" + profileNameSetting.substr(0, 200) +
                        "\" is not a plain file name; \"" + DefaultProfileName + "\" is used");
        profileName = DefaultProfileName;
    }
    // FilePath and EnsureLoaded read the name and this flag at the first load, so the settings
    // must be stored before anything asks for the profile.
    clearProfileOnStart = clearProfileOnStartSetting && Application::isDebugBuild();
    defaultProfile = std::move(defaultProfileSetting);
    // Clear copies this record, so the language set here reaches a profile only when a fresh one
    // is made; a profile read from its file keeps its own.
    if (defaultProfile)
        defaultProfile->profileData.TypeLanguage =
            instanceLanguage == "RU" ? TypeLanguageEnum::Russian : TypeLanguageEnum::English;
}

void DataManager::Awake() {
    DontDestroyOnLoad(&gameObject());
}

void DataManager::Start() {
    EnsureLoaded();
}

// Reading happens before the first frame; code that asks earlier gets it at once.
void DataManager::EnsureLoaded() {
    if (loaded) return;
    // Raised before the reading, because Clear, Save and SetQuality are reached from here and call
    // EnsureLoaded themselves; with the flag still down they would start the load again without
    // end.
    loaded = true;
    if (clearProfileOnStart)
        Clear();
    else
        Load();
}

std::string DataManager::FilePath() const {
    return Storage::DataFile(profileName + ".json");
}

const GameData& DataManager::GetCurrentData() {
    EnsureLoaded();
    return data;
}

void DataManager::SetLevelCatalogue(std::vector<int> ids) {
    levelCatalogue = std::move(ids);
    // Before the first load there is nothing to mend: the catalogue just waits here, and Load runs
    // the same repair on what it reads.
    if (loaded && RepairLevels()) Save();
}

bool DataManager::RepairLevels() {
    if (levelCatalogue.empty()) return false;
    std::vector<int>& list = data.PlayerData.LevelFinished;
    const std::unordered_set<int> known(levelCatalogue.begin(), levelCatalogue.end());
    std::unordered_set<int> seen;
    std::vector<int> kept;
    std::string dropped;
    // Keeps the first mention of each known id, in the profile's order. With catalogue 1, 2, 3 and
    // a list of 2, 9, 2, 3, kept becomes 2, 3 and dropped reads "9, 2". The length test stops a
    // badly damaged list from flooding the log.
    for (int id : list) {
        if (known.count(id) && seen.insert(id).second)
            kept.push_back(id);
        else if (dropped.size() < 200)
            dropped += (dropped.empty() ? "" : ", ") + std::to_string(id);
    }
    // At least one level has to stay open, so a list with no usable id falls back to the first of
    // the catalogue.
    if (kept.empty()) kept.push_back(levelCatalogue.front());
    // An unchanged list reports false, which spares the callers a needless write.
    if (kept == list) return false;
    Debug::LogWarning("Profile: LevelFinished named levels the catalogue lacks or twice (" + dropped +
                      "); it now opens " + std::to_string(kept.size()) + " level(s), the last being " +
                      std::to_string(kept.back()));
    list = std::move(kept);
    return true;
}

void DataManager::Load() {
    GameData read;
    switch (LoadProfileFile(FilePath(), read)) {
        case ProfileLoad::Loaded:
            data = std::move(read);
            ApplyVolumes();
            // Written back only when the repair changed something; the mended case below saves
            // regardless and so ignores the repair's result.
            if (RepairLevels()) Save();
            ApplyLanguage();
            break;
        case ProfileLoad::Mended:
            // The old file is kept aside; the mended profile takes its place at once.
            data = std::move(read);
            ApplyVolumes();
            RepairLevels();
            Save();
            ApplyLanguage();
            break;
        case ProfileLoad::Missing:
        case ProfileLoad::Unreadable:
            // Inside Clear the fresh profile is already in memory; do not start over.
            if (clearDepth == 0) Clear();
            break;
    }
    CheckFirstSesstion();
}

void DataManager::Clear() {
    EnsureLoaded();
    // While this is above zero, a Load that finds no readable file returns instead of calling
    // Clear again, which would otherwise loop for as long as the file cannot be read back.
    ++clearDepth;
    data = defaultProfile ? defaultProfile->profileData : GameData();
    // Read back what was written, so the live record is never the asset's own. When
    // the write fails the copy stays: the old file must not come back in its place.
    if (Save()) Load();
    // Repeats what a successful Load has done, but is needed when the write failed: Load is then
    // skipped and the audio would keep the old profile's volumes.
    ApplyVolumes();
    --clearDepth;
}

bool DataManager::Save() {
    // A save asked for before the first load must read the file first, or it would overwrite the
    // player's profile with an empty record.
    EnsureLoaded();
    const std::string path = FilePath();
    // An empty path counts as a failed write. Only successful writes raise saveCount, and
    // lastSaveFailed lets FlushPendingSave try once more later.
    bool ok = !path.empty() && Storage::WriteFileAtomic(path, WriteProfile(data));
    if (ok) ++saveCount;
    lastSaveFailed = !ok;
    if (!ok) Debug::LogError("DataManager: the profile could not be saved");
    return ok;
}

void DataManager::CheckFirstSesstion() {
    // Must come before the key is set below, as it wipes every stored preference.
    if (clearProfileOnStart) PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("FirstSession", 1);
    PlayerPrefs::Save();
    Debug::Log("Set default quality");
    SetQuality(QualityManager::Instance()->GetDefaultQualityLevel());
}

// The language chosen in the settings holds at the next start; the system language
// only made the first profile.
void DataManager::ApplyLanguage() {
    DLocalizationManager* texts = DLocalizationManager::Instance();
    const std::string code = LanguageCode(data.TypeLanguage);
    // Texts already set up in the right language are left alone, so reloading the profile does not
    // switch them again.
    if (!texts->inited || texts->language != code) texts->ChangeLanguage(code);
}

void DataManager::ApplyVolumes() {
    audio::SetSoundVolume(data.SoundValue);
    audio::SetMusicVolume(data.MusicValue);
}

void DataManager::SetDataDirty() {
    // The first change starts the timer and later ones do not restart it, so steady changes cannot
    // put the write off. Changes at 0, 0.4 and 0.9 seconds share one write at about 1 second.
    if (dataDirty) return;
    dataDirty = true;
    Invoke([this] { DefferSave(); }, 1.0f);
}

void DataManager::DefferSave() {
    Save();
    // Lowered even when the write failed, so that the next change can start a new timer;
    // lastSaveFailed still remembers the failure.
    dataDirty = false;
}

void DataManager::FlushPendingSave() {
    // An unloaded profile is skipped because Save would load it just to write it back. A failed
    // earlier write is retried even if nothing has changed since.
    if (!loaded || (!dataDirty && !lastSaveFailed)) return;
    // The delayed DefferSave is dropped, since its work is done here.
    CancelInvoke();
    Save();
    dataDirty = false;
}

void DataManager::OnApplicationQuit() {
    FlushPendingSave();
    // The language key and the like would otherwise wait for a later start's flush.
    PlayerPrefs::Save();
    Singleton<DataManager>::OnApplicationQuit();
}

void DataManager::OnDestroy() {
    // Covers a manager destroyed without a quit. After a quit that saved successfully, nothing is
    // pending and this does nothing.
    FlushPendingSave();
}

// ============================================================================
// SETTINGS
// ============================================================================

void DataManager::SetSoundValue(float soundValue, bool autoSave) {
    EnsureLoaded();
    data.SoundValue = ClampVolume(soundValue);
    audio::SetSoundVolume(data.SoundValue);
    if (autoSave) Save();
}

float DataManager::SoundValue() {
    EnsureLoaded();
    return data.SoundValue;
}

void DataManager::SetMusicValue(float musicValue, bool autoSave) {
    EnsureLoaded();
    data.MusicValue = ClampVolume(musicValue);
    audio::SetMusicVolume(data.MusicValue);
    if (autoSave) Save();
}

float DataManager::MusicValue() {
    EnsureLoaded();
    return data.MusicValue;
}

void DataManager::SetVibrationValue(float vibrationValue, bool autoSave) {
    EnsureLoaded();
    data.VibrationValue = ClampVolume(vibrationValue);
    if (autoSave) Save();
}

float DataManager::VibrationValue() {
    EnsureLoaded();
    return data.VibrationValue;
}

void LanguageSubscription::Listen(ILanguageListener* listener) {
    // Leaves the previous listener first, so one subscription holds at most one registration;
    // passing null only unsubscribes.
    Stop();
    listener_ = listener;
    if (listener_) DataManager::Instance()->AddLanguageListener(listener_);
}

void LanguageSubscription::Stop() {
    if (listener_ && DataManager::IsAwake()) DataManager::Instance()->RemoveLanguageListener(listener_);
    listener_ = nullptr;
}

void DataManager::SetLanguage(TypeLanguageEnum language, bool autoSave) {
    EnsureLoaded();
    const TypeLanguageEnum before = data.TypeLanguage;
    data.TypeLanguage = language;
    PlayerPrefs::SetInt("language", language == TypeLanguageEnum::Russian ? 0 : 1);
    DLocalizationManager::Instance()->ChangeLanguage(LanguageCode(language));
    const TypeLanguageEnum now = data.TypeLanguage;
    // Listeners are told after the texts have switched, so a screen that redraws itself in the
    // callback gets the new language.
    languageListeners.ForEach([now](ILanguageListener* l) { l->OnLanguageChange(now); });
    // Unlike the volume setters, which write at once, this only schedules the delayed save.
    if (autoSave) SetDataDirty();
    GameAnalytic::ChangeLng(before, language);
}

void DataManager::SetQuality(QualityLevel setQualityLevel) {
    EnsureLoaded();
    data.QualityLevel = setQualityLevel;
    QualityManager::Instance()->SetQualityLevel(setQualityLevel);
    SetDataDirty();
}

// ============================================================================
// PROGRESS AND PURCHASES
// ============================================================================

void DataManager::DisplayComics() {
    EnsureLoaded();
    data.DisplayComics = true;
    SetDataDirty();
}

void DataManager::DisableAds() {
    EnsureLoaded();
    data.PlayerData.adsDisabled = true;
    // Without an ad controller only the profile's flag is set, and IsAdsDisabled still reports it.
    if (AdmobController* ads = AdmobController::TryInstance()) ads->RemoveAds();
    SetDataDirty();
}

bool DataManager::IsAdsDisabled() {
    EnsureLoaded();
    return data.PlayerData.adsDisabled;
}

void DataManager::LevelCompleted(int instanceCurrentIdLevel) {
    EnsureLoaded();
    // An id outside the catalogue would be dropped by RepairLevels at the next load anyway. With
    // no catalogue set, every id is accepted.
    if (!levelCatalogue.empty() && std::find(levelCatalogue.begin(), levelCatalogue.end(),
                                             instanceCurrentIdLevel) == levelCatalogue.end()) {
        Debug::LogWarning("Profile: level " + std::to_string(instanceCurrentIdLevel) +
                          " is not in the catalogue and is not opened");
        return;
    }
    // Completing an open level again does not move it to the end: with 1, 2, 3 open, repeating 2
    // leaves GetLastLevel at 3.
    if (!IsLevelCompleted(instanceCurrentIdLevel))
        data.PlayerData.LevelFinished.push_back(instanceCurrentIdLevel);
    SetDataDirty();
}

bool DataManager::IsLevelCompleted(int instanceCurrentIdLevel) {
    EnsureLoaded();
    const auto& list = data.PlayerData.LevelFinished;
    return std::find(list.begin(), list.end(), instanceCurrentIdLevel) != list.end();
}

int DataManager::GetLastLevel() {
    EnsureLoaded();
    const auto& list = data.PlayerData.LevelFinished;
    // Ids are appended as they are opened, so the last entry is the newest; 0 stands for an empty
    // list.
    return list.empty() ? 0 : list.back();
}

// ============================================================================
// ENERGY
// ============================================================================

const EnergyInformation& DataManager::EnergyInfo() {
    EnsureLoaded();
    return data.PlayerData.energyInfo;
}

int DataManager::Energy() {
    return EnergyInfo().Energy;
}

void DataManager::NotifyEnergy(int last) {
    const EnergyInformation& e = data.PlayerData.energyInfo;
    // Copied before the loop, so each listener gets the same values even if one of them changes
    // the energy during its call.
    const int now = e.Energy;
    const bool infinity = e.InfinityEnergy;
    energyListeners.ForEach([&](IEnergyListener* l) { l->OnEnergyChange(now, last, infinity); });
}

void DataManager::AddEnergy(int energy) {
    EnsureLoaded();
    EnergyInformation& e = data.PlayerData.energyInfo;
    const int last = e.Energy;
    // Held at 0 or more because clamp needs its lower bound not to exceed the upper. The sum is
    // made in 64 bits so that it cannot overflow. With a cap of 5, 4 plus 3 gives 5, and 2 minus 6
    // gives 0.
    const long long cap = std::max(e.MaxEnergy, 0);
    e.Energy = static_cast<int>(std::clamp<long long>(static_cast<long long>(e.Energy) + energy, 0, cap));
    if (e.Energy != last) NotifyEnergy(last);
    SetDataDirty();
}

void DataManager::AddMaxEnergy(int energy) {
    EnsureLoaded();
    EnergyInformation& e = data.PlayerData.energyInfo;
    e.MaxEnergy = static_cast<int>(std::clamp<long long>(static_cast<long long>(e.MaxEnergy) + energy, 0,
                                                         std::numeric_limits<int>::max()));
    // Runs after the cap has changed, so the extra point fits: 5 of 5 raised by 2 becomes 6 of 7.
    AddEnergy(1);
    SetDataDirty();
}

void DataManager::EndlessEnergy() {
    EnsureLoaded();
    EnergyInformation& e = data.PlayerData.energyInfo;
    e.InfinityEnergy = true;
    const int now = e.Energy;
    // The amount stays the same, so AddEnergy would notify nobody; listeners are called directly,
    // with equal old and new values, to learn of the flag.
    energyListeners.ForEach([now](IEnergyListener* l) { l->OnEnergyChange(now, now, true); });
    SetDataDirty();
}

bool DataManager::CheckForSpendEnergy(int energy) {
    return EnergyInfo().Energy >= energy;
}

bool DataManager::SpendEnergy(int energy) {
    EnsureLoaded();
    EnergyInformation& e = data.PlayerData.energyInfo;
    // Endless energy accepts the request before the price is looked at and takes nothing, so
    // neither a notification nor a save follows.
    if (e.InfinityEnergy) return true;
    // A negative price would be a gift past the cap.
    if (energy < 0) {
        Debug::LogError("DataManager: cannot spend a negative amount of energy (" + std::to_string(energy) +
                        ")");
        return false;
    }
    if (e.Energy < energy) return false;
    const int last = e.Energy;
    e.Energy = std::max(e.Energy - energy, 0);
    // A price of 0 succeeds without a notification, since the amount has not moved.
    if (e.Energy != last) NotifyEnergy(last);
    SetDataDirty();
    return true;
}

bool DataManager::IsFullEnergy() {
    const EnergyInformation& e = EnergyInfo();
    // An amount above the cap also counts as full.
    return e.Energy >= e.MaxEnergy;
}

void DataManager::CreateTimeRepairEnergy() {
    EnsureLoaded();
    // Kept in the profile so that it survives a restart: ControllerEnergy compares it with the
    // clock to credit the time away, and adds one period to it to find when the current one ends.
    data.PlayerData.energyInfo.TimeStartRepair = WallClock::Now().ToBinary();
    SetDataDirty();
}

std::int64_t DataManager::GetTimerEnergy() {
    return EnergyInfo().TimeStartRepair;
}

}  // namespace game
