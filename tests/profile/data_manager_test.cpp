/*
 * Runs the profile manager against a temporary profile file, comparing three views of the same
 * data: the live values it returns, what has reached disk (ReadBack) and what listeners or other
 * managers were told. A typical test prepares a default or stored profile, starts the manager,
 * changes something, then either inspects it at once or runs engine time so the delayed save can
 * happen. Ordinary changes only mark the data dirty, and one write follows about a second after
 * the first of them. Starting up schedules a save as well, so tests that count saves or check the
 * dirty flag usually run 1.5 seconds first and take their baseline after that.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "game/analytics/game_analytic.h"
#include "game/localisation/text_source.h"
#include "game/profile/data_manager.h"
#include "game/profile/quality_manager.h"
#include "game/store/admob_controller.h"
#include "platform/analytics.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/storage.h"
#include "profile/profile_fixture.h"

using namespace engine;
using namespace game;
using profiletest::ProfileTest;

namespace {

// Builds a new profile on each call, so a test may alter its own copy. The values differ from the
// constructor defaults (last level 0, energy 100), which lets a test tell which of the two sources
// was used. EnergyInformation(50, false) makes both the energy and its cap 50.
std::shared_ptr<DefaultProfile> Defaults() {
    auto d = std::make_shared<DefaultProfile>();
    d->profileData.PlayerData.LevelFinished = {0, 1};
    d->profileData.PlayerData.energyInfo = EnergyInformation(50, false);
    d->profileData.MusicValue = 0.5f;
    return d;
}

// Records each notification as "new<old", with " inf" added when energy is endless, so a single
// comparison checks number, order and arguments. A drop from 50 to 20 reads "20<50".
struct EnergyLog : IEnergyListener {
    std::vector<std::string> calls;
    void OnEnergyChange(int newEnergy, int oldEnergy, bool isInfinity) override {
        calls.push_back(std::to_string(newEnergy) + "<" + std::to_string(oldEnergy) +
                        (isInfinity ? " inf" : ""));
    }
};

// Several of these write to one vector owned by the test, so the order in which different
// listeners are called is recorded too. The tag tells them apart, as in "a:Russian". The vector
// must outlive the listener, which only borrows it.
struct LanguageLog : ILanguageListener {
    std::vector<std::string>* out;
    std::string tag;
    LanguageLog(std::vector<std::string>* o, std::string t) : out(o), tag(std::move(t)) {}
    void OnLanguageChange(TypeLanguageEnum l) override { out->push_back(tag + ":" + ToString(l)); }
};

}  // namespace

// ---- Start-up and the file. ----

TEST_F(ProfileTest, AFirstStartWritesTheDefaultProfileAndReadsItBack) {
    // The defaults stay in a variable because the test compares addresses: the manager must work
    // on its own copy, or play would alter the default profile. Comparing the serialised text of
    // file and live data covers every field the writer emits.
    auto defaults = Defaults();
    SetMemory(1000);  // the device default is Low, as in the default profile
    DataManager* dm = StartManager(defaults);
    ASSERT_TRUE(std::filesystem::exists(ProfilePath()));
    const GameData& live = dm->GetCurrentData();
    EXPECT_NE(&live, &defaults->profileData);
    EXPECT_EQ(live.PlayerData.LevelFinished, (std::vector<int>{0, 1}));
    EXPECT_EQ(dm->Energy(), 50);
    EXPECT_EQ(dm->MusicValue(), 0.5f);
    EXPECT_EQ(WriteProfile(ReadBack()), WriteProfile(live));
    EXPECT_EQ(PlayerPrefs::GetInt("FirstSession"), 1);
    // A second start reads what the first one wrote.
    dm->LevelCompleted(7);
    // Longer than the one-second save delay, so level 7 is on disk before the manager goes. The
    // default profile ends at level 1, so a last level of 7 in the second manager can only come
    // from the file.
    engine.RunSeconds(1.5);
    Destroy(&dm->gameObject());
    engine.Frame(0.02);
    DataManager* again = StartManager(defaults);
    EXPECT_EQ(again->GetLastLevel(), 7);
}

// With a null default profile the manager falls back on the values GameData constructs itself
// with: energy 100 instead of the 50 that Defaults() gives.
TEST_F(ProfileTest, ConstructorDefaultsWithoutADefaultProfile) {
    DataManager* dm = StartManager(nullptr);
    EXPECT_EQ(dm->GetLastLevel(), 0);
    EXPECT_EQ(dm->Energy(), 100);
    EXPECT_EQ(dm->VibrationValue(), 1.0f);
}

// Init writes the language into the shared default profile itself, which is why the test reads
// `defaults` and runs no frame. The order matters: the first call leaves Russian behind, so the
// second shows that a code such as "DE" actively sets English and does not merely leave the old
// value.
TEST_F(ProfileTest, TheLanguageCodeSetsTheDefaultProfilesLanguage) {
    auto defaults = Defaults();
    DataManager* dm = DataManager::Instance();
    dm->Init("MainProfile", false, defaults, "RU");
    EXPECT_EQ(defaults->profileData.TypeLanguage, TypeLanguageEnum::Russian);
    dm->Init("MainProfile", false, defaults, "DE");
    EXPECT_EQ(defaults->profileData.TypeLanguage, TypeLanguageEnum::English);
}

// A refused name must not stop the start: the manager logs one error and uses "MainProfile". The
// log capture is created anew for each name, so the expected count is 1 every time.
TEST_F(ProfileTest, AProfileNameIsAFileNameNeverAPath) {
    for (const char* name : {"", "..", ".", "../escape", "a/b", "/etc/x", "a\\b"}) {
        LogCapture log;
        DataManager* dm = DataManager::Instance();
        dm->Init(name, false, nullptr, "EN");
        EXPECT_EQ(dm->ProfileName(), "MainProfile") << name;
        EXPECT_EQ(log.Count(LogLevel::Error, "not a plain file name"), 1) << name;
    }
    // A plain name gets a file of its own. That no MainProfile file exists also shows that the
    // Init calls above, which were followed by no frame, wrote nothing.
    DataManager* dm = StartManager(nullptr, "Second");
    EXPECT_EQ(dm->ProfileName(), "Second");
    EXPECT_TRUE(std::filesystem::exists(ProfilePath("Second")));
    EXPECT_FALSE(std::filesystem::exists(ProfilePath("MainProfile")));
}

TEST_F(ProfileTest, AnUnreadableProfileIsKeptAsideAndAFreshOneMade) {
    // Different ways to fail: JSON cut off in the middle, text that is no JSON, valid JSON of the
    // wrong kind, a number too large for a double, and an empty file.
    const char* damaged[] = {"{\"Version\":\"1.0\",\"PlayerData\":{\"Level", "not json", "[]", "1e999", ""};
    for (const char* text : damaged) {
        profiletest::Put(ProfilePath(), text);
        LogCapture log;
        DataManager* dm = StartManager(Defaults());
        EXPECT_EQ(log.Count(LogLevel::Error, "is unreadable"), 1) << text;
        EXPECT_EQ(CountAside(), 1) << text;
        EXPECT_EQ(dm->GetCurrentData().PlayerData.LevelFinished, (std::vector<int>{0, 1})) << text;
        EXPECT_EQ(ReadBack().PlayerData.energyInfo.Energy, 50) << text;
        // The damaged file is kept as it was.
        for (auto& e : std::filesystem::directory_iterator(data.path()))
            if (e.path().filename().string().rfind("MainProfile.json.corrupt-", 0) == 0) {
                // The copy must match byte for byte. It is then removed, because CountAside() has
                // to find exactly one file in the next round too.
                EXPECT_EQ(profiletest::Slurp(e.path().string()), text);
                std::filesystem::remove(e.path());
            }
        Destroy(&dm->gameObject());
        engine.Frame(0.02);
    }
}

// A bad volume costs the volume, not the player's progress: the rest of the profile is
// kept, the file as it was is kept aside, and the mended profile is written at once.
TEST_F(ProfileTest, AProfileWithOneUnusableValueKeepsEverythingElse) {
    GameData d;
    d.PlayerData.LevelFinished = {0, 1, 5};
    d.PlayerData.energyInfo.Energy = 37;
    d.MusicValue = 0.25f;
    std::string text = WriteProfile(d);
    // This must match the writer's output to the character. The assertion guards the replacement
    // below: with the text not found, `find` returns npos and `replace` would throw.
    const std::string volume = "\"SoundValue\":1.0";
    ASSERT_NE(text.find(volume), std::string::npos);
    text.replace(text.find(volume), volume.size(), "\"SoundValue\":\"loud\"");
    profiletest::Put(ProfilePath(), text);
    LogCapture log;
    DataManager* dm = StartManager(Defaults());
    EXPECT_EQ(log.Count(LogLevel::Error, "has unusable values (SoundValue: expected a number)"), 1);
    EXPECT_EQ(CountAside(), 1);
    EXPECT_EQ(dm->GetCurrentData().PlayerData.LevelFinished, (std::vector<int>{0, 1, 5}));
    EXPECT_EQ(dm->Energy(), 37);
    EXPECT_EQ(dm->MusicValue(), 0.25f);
    EXPECT_EQ(dm->SoundValue(), 1.0f);  // the default of the value that could not be used
    GameData back = ReadBack();
    EXPECT_EQ(back.PlayerData.LevelFinished, (std::vector<int>{0, 1, 5}));
    EXPECT_EQ(back.PlayerData.energyInfo.Energy, 37);
    for (auto& e : std::filesystem::directory_iterator(data.path()))
        if (e.path().filename().string().rfind("MainProfile.json.corrupt-", 0) == 0) {
            // The file kept aside still holds "loud", while ReadBack() above read the mended
            // profile from the usual path.
            EXPECT_EQ(profiletest::Slurp(e.path().string()), text);
        }
}

// The profile opens only levels of the catalogue: what it names that the catalogue has
// stays, once and in order; with nothing left the first level is open; the change is
// logged and written. Without a catalogue nothing is checked.
TEST_F(ProfileTest, AProfileNamingLevelsTheCatalogueLacksIsMendedAtLoad) {
    // Traced by case: {0} loses its only level and falls back to 2, the catalogue's first; {0, 3,
    // 99, 4} keeps 3 and 4; {2, 3} is left alone and logs nothing; {-1, 7} also ends up empty and
    // becomes {2}.
    struct Case {
        std::vector<int> stored;
        std::vector<int> loaded;
        bool logged;
    } cases[] = {
        {{0}, {2}, true},
        {{0, 3, 99, 4}, {3, 4}, true},
        {{2, 3}, {2, 3}, false},
        {{-1, 7}, {2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.stored));
        GameData d;
        d.PlayerData.LevelFinished = c.stored;
        WriteProfileFile(d);
        LogCapture log;
        DataManager* dm = DataManager::Instance();
        dm->Init("MainProfile", false, Defaults(), "EN");
        // Given after Init but before the first frame, so that the catalogue is known when the
        // profile is loaded and checked.
        dm->SetLevelCatalogue({2, 3, 4, 5});
        engine.Frame(0.02);
        EXPECT_EQ(dm->GetCurrentData().PlayerData.LevelFinished, c.loaded);
        EXPECT_EQ(dm->GetLastLevel(), c.loaded.back());
        EXPECT_EQ(log.Count(LogLevel::Warning, "LevelFinished named levels the catalogue lacks"),
                  c.logged ? 1 : 0);
        // Only one frame of 0.02 s has passed, far less than the save delay, so a mended list
        // found here was written at once and not by the scheduled save.
        EXPECT_EQ(ReadBack().PlayerData.LevelFinished, c.logged ? c.loaded : c.stored);
        // A level the catalogue lacks is never opened later either.
        dm->LevelCompleted(99);
        // The counterpart to 99: level 5 is in the catalogue and in none of the stored lists, so
        // it shows that the check still lets valid levels through.
        dm->LevelCompleted(5);
        EXPECT_FALSE(dm->IsLevelCompleted(99));
        EXPECT_TRUE(dm->IsLevelCompleted(5));
        Destroy(&dm->gameObject());
        engine.Frame(0.02);
    }
    // No catalogue: the profile is taken as it is.
    GameData d;
    d.PlayerData.LevelFinished = {0, 99};
    WriteProfileFile(d);
    DataManager* dm = StartManager(Defaults());
    EXPECT_EQ(dm->GetCurrentData().PlayerData.LevelFinished, (std::vector<int>{0, 99}));
}

TEST_F(ProfileTest, ClearWritesTheDefaultProfileAtOnce) {
    DataManager* dm = StartManager(Defaults());
    dm->LevelCompleted(4);
    dm->AddEnergy(-20);
    // The two changes above are only scheduled and no frame runs from here on. The one extra save
    // therefore comes from Clear() itself, which puts energy back from 30 to 50.
    int saves = dm->SaveCount();
    dm->Clear();
    EXPECT_EQ(dm->SaveCount(), saves + 1);
    EXPECT_EQ(ReadBack().PlayerData.LevelFinished, (std::vector<int>{0, 1}));
    EXPECT_EQ(dm->Energy(), 50);
}

TEST_F(ProfileTest, ClearingAtEveryStartDiscardsProfileAndPreferences) {
    // The stored list ends at 3 and the default one at 1, so the last level tells which profile
    // survived. The preference is saved beforehand so that there is a stored value to discard.
    // FirstSession is 1 afterwards because the start sets it again once the preferences are gone.
    GameData old;
    old.PlayerData.LevelFinished = {0, 1, 2, 3};
    WriteProfileFile(old);
    PlayerPrefs::SetInt("PrivacyPolicyAccepted", 1);
    PlayerPrefs::Save();
    DataManager* dm = StartManager(Defaults(), "MainProfile", /*clear=*/true);
    EXPECT_TRUE(dm->ClearProfileOnStart());  // a development build honours it
    EXPECT_EQ(dm->GetLastLevel(), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("PrivacyPolicyAccepted"));
    EXPECT_EQ(PlayerPrefs::GetInt("FirstSession"), 1);
}

// ---- Saving. ----

TEST_F(ProfileTest, SeveralChangesWithinOneSecondShareOneWrite) {
    DataManager* dm = StartManager(Defaults());
    engine.RunSeconds(1.5, 50);  // the start-up quality save
    const int saves = dm->SaveCount();
    ASSERT_FALSE(dm->IsDataDirty());

    // The delay counts from this first change, and later ones do not restart it. The changes come
    // at 0, 0.3 and 0.6 s; nothing is written at 0.9 s, and one write has happened by 1.1 s. A
    // restarted timer would have waited until 1.6 s. The further two seconds show that no second
    // write was left pending.
    dm->SetLanguage(TypeLanguageEnum::Russian);
    engine.RunSeconds(0.3, 50);
    dm->LevelCompleted(3);
    engine.RunSeconds(0.3, 50);
    EXPECT_TRUE(dm->SpendEnergy(5));
    engine.RunSeconds(0.3, 50);
    EXPECT_EQ(dm->SaveCount(), saves);  // 0.9 s after the first change
    engine.RunSeconds(0.2, 50);
    EXPECT_EQ(dm->SaveCount(), saves + 1);
    engine.RunSeconds(2.0, 50);
    EXPECT_EQ(dm->SaveCount(), saves + 1);
    GameData back = ReadBack();
    EXPECT_EQ(back.TypeLanguage, TypeLanguageEnum::Russian);
    EXPECT_EQ(back.PlayerData.LevelFinished.back(), 3);
    EXPECT_EQ(back.PlayerData.energyInfo.Energy, 45);
}

TEST_F(ProfileTest, VolumeSettersWriteAtOnceUnlessAskedNotTo) {
    DataManager* dm = StartManager(Defaults());
    // Ties a setter to its getter and its field in GameData, so one loop body checks all three
    // settings and a mix-up between them would show.
    struct Row {
        void (DataManager::*set)(float, bool);
        float (DataManager::*get)();
        float GameData::*field;
    };
    const Row rows[] = {
        {&DataManager::SetSoundValue, &DataManager::SoundValue, &GameData::SoundValue},
        {&DataManager::SetMusicValue, &DataManager::MusicValue, &GameData::MusicValue},
        {&DataManager::SetVibrationValue, &DataManager::VibrationValue, &GameData::VibrationValue}};
    for (const Row& r : rows) {
        int saves = dm->SaveCount();
        (dm->*r.set)(0.0f, true);
        EXPECT_EQ(dm->SaveCount(), saves + 1);
        // With `true` the value is on disk as soon as the setter returns, without a frame. With
        // `false` live data and file differ on purpose: the getter gives 1 while the file still
        // holds 0.
        EXPECT_EQ(ReadBack().*r.field, 0.0f);
        (dm->*r.set)(1.0f, false);
        EXPECT_EQ(dm->SaveCount(), saves + 1);
        EXPECT_EQ((dm->*r.get)(), 1.0f);
        EXPECT_EQ(ReadBack().*r.field, 0.0f);
    }
}

TEST_F(ProfileTest, APendingSaveIsWrittenWhenTheGameQuits) {
    DataManager* dm = StartManager(Defaults());
    engine.RunSeconds(1.5, 50);
    // Both changes are still waiting when Quit() is called, with no frame in between, so only the
    // quit itself can have written them.
    dm->LevelCompleted(9);
    dm->SetLanguage(TypeLanguageEnum::Russian);
    ASSERT_TRUE(dm->IsDataDirty());
    engine.Quit();
    EXPECT_EQ(ReadBack().PlayerData.LevelFinished.back(), 9);
    EXPECT_FALSE(dm->IsDataDirty());
    // The stored preferences are flushed too.
    PlayerPrefs::Reload();
    // Reload drops the values held in memory, so a language that had not been flushed would come
    // back as the fallback -1. Russian is stored as 0.
    EXPECT_EQ(PlayerPrefs::GetInt("language", -1), 0);
}

TEST_F(ProfileTest, APendingSaveIsWrittenWhenTheManagerGoes) {
    {
        // A separate engine whose scope ends right after level 11 is opened. Neither Quit() nor
        // another frame runs, so the save has to happen while the manager is being destroyed.
        Engine inner;
        DataManager* dm = DataManager::Instance();
        dm->Init("MainProfile", false, Defaults(), "EN");
        inner.Frame(0.02);
        inner.RunSeconds(1.5, 50);
        dm->LevelCompleted(11);
    }
    EXPECT_EQ(ReadBack().PlayerData.LevelFinished.back(), 11);
}

// The stored level is Low, yet the device's memory decides at each start. Each configured level
// gets its own light count, its enum value plus one, so the 3 read back from the settings proves
// that High was applied and not just recorded.
TEST_F(ProfileTest, EveryStartAppliesTheDevicesDefaultQuality) {
    GameData stored;
    stored.QualityLevel = QualityLevel::Low;
    WriteProfileFile(stored);
    auto config = std::make_shared<QualityConfig>();
    for (QualityLevel l : {QualityLevel::Low, QualityLevel::Normal, QualityLevel::High}) {
        QualityLevelData q;
        q.qualityLevel = l;
        q.pixelLightCount = static_cast<int>(l) + 1;
        config->qualityLevels.push_back(q);
    }
    // The quality manager needs its levels before the data manager starts, since the start applies
    // the quality straight away.
    QualityManager::Instance()->Init(config);
    SetMemory(3000);
    LogCapture log;
    DataManager* dm = StartManager(Defaults());
    EXPECT_TRUE(log.Contains("Set default quality"));
    EXPECT_EQ(dm->GetCurrentData().QualityLevel, QualityLevel::High);
    EXPECT_EQ(QualitySettings::pixelLightCount(), 3);
    EXPECT_EQ(ReadBack().QualityLevel, QualityLevel::Low);  // not yet written
    engine.RunSeconds(1.1, 50);
    EXPECT_EQ(ReadBack().QualityLevel, QualityLevel::High);
}

TEST_F(ProfileTest, VolumesReachTheSoundManagerAtLoadAndOnEveryChange) {
    GameData stored;
    stored.SoundValue = 0.0f;
    stored.MusicValue = 0.25f;
    WriteProfileFile(stored);
    DataManager* dm = StartManager(Defaults());
    EXPECT_EQ(SoundManager::Instance().soundVolume(), 0.0f);
    EXPECT_EQ(SoundManager::Instance().musicVolume(), 0.25f);
    // Passing `false` skips only the immediate write; the sound manager must still hear of the new
    // volume.
    dm->SetMusicValue(1.0f, false);
    dm->SetSoundValue(1.0f, false);
    EXPECT_EQ(SoundManager::Instance().soundVolume(), 1.0f);
    EXPECT_EQ(SoundManager::Instance().musicVolume(), 1.0f);
    // Clear applies the default profile's volumes.
    dm->Clear();
    EXPECT_EQ(SoundManager::Instance().musicVolume(), 0.5f);
}

// ---- Progress, settings and purchases. ----

TEST_F(ProfileTest, LevelsAreOpenedOnceInOrder) {
    DataManager* dm = StartManager(Defaults());
    engine.RunSeconds(1.5, 50);
    // Opening 5 and then 3 appends them in that order. Opening 5 again neither adds a duplicate
    // nor moves it to the end, but still costs one save.
    dm->LevelCompleted(5);
    dm->LevelCompleted(3);
    EXPECT_EQ(dm->GetLastLevel(), 3);  // the most recent, not the highest
    engine.RunSeconds(1.5, 50);
    const int saves = dm->SaveCount();
    dm->LevelCompleted(5);
    EXPECT_TRUE(dm->IsDataDirty());  // a save is still scheduled
    engine.RunSeconds(1.5, 50);
    EXPECT_EQ(dm->SaveCount(), saves + 1);
    EXPECT_EQ(dm->GetCurrentData().PlayerData.LevelFinished, (std::vector<int>{0, 1, 5, 3}));
    EXPECT_TRUE(dm->IsLevelCompleted(5));
    EXPECT_FALSE(dm->IsLevelCompleted(2));
}

TEST_F(ProfileTest, LanguageChangesReachTextsListenersAndAnalytics) {
    DataManager* dm = StartManager(Defaults());
    std::vector<std::string> heard;
    LanguageLog a(&heard, "a"), b(&heard, "b");
    dm->AddLanguageListener(&a);
    dm->AddLanguageListener(&b);
    dm->AddLanguageListener(&a);  // once only
    // The analytics client has to be running before the first change, or the reports read from the
    // events file below would be incomplete.
    ASSERT_TRUE(GameAnalytic::InitProductClient("key", false));
    dm->SetLanguage(TypeLanguageEnum::Russian);
    EXPECT_EQ(DLocalizationManager::Instance()->language, "RU");
    EXPECT_EQ(PlayerPrefs::GetInt("language", -1), 0);
    EXPECT_TRUE(dm->IsDataDirty());
    // From here on only `b` hears changes, so `heard` gains two entries. The analytics report does
    // not depend on listeners and covers all three changes.
    dm->RemoveLanguageListener(&a);
    dm->SetLanguage(TypeLanguageEnum::Russian, false);  // the same language: every step still runs
    dm->SetLanguage(TypeLanguageEnum::English, false);
    EXPECT_EQ(DLocalizationManager::Instance()->language, "EN");
    EXPECT_EQ(PlayerPrefs::GetInt("language", -1), 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"a:Russian", "b:Russian", "b:Russian", "b:English"}));
    // Each change is reported with the language before and after it.
    ASSERT_TRUE(AnalyticsService::Get().Flush());
    // The events file holds one JSON object per line and may contain other events, so only
    // LANGUAGE ones are collected. The flush above is needed to get queued events into the file.
    std::vector<std::string> reports;
    std::ifstream events(data.File(AnalyticsFiles::Events));
    for (std::string line; std::getline(events, line);) {
        auto e = Storage::ParseJson(line);
        ASSERT_TRUE(e.has_value()) << line;
        if ((*e)["event"] == "LANGUAGE")
            reports.push_back((*e)["properties"]["OLD"].get<std::string>() + "->" +
                              (*e)["properties"]["NEW"].get<std::string>());
    }
    EXPECT_EQ(reports,
              (std::vector<std::string>{"English->Russian", "Russian->Russian", "Russian->English"}));
    // The listener is a local and the manager outlives it, so it must be unregistered before the
    // test ends. The second call checks that removing one that is no longer registered is
    // tolerated.
    dm->RemoveLanguageListener(&b);
    dm->RemoveLanguageListener(&b);
}

TEST_F(ProfileTest, ComicsAdsAndQualityAreSavedLater) {
    DataManager* dm = StartManager(Defaults());
    engine.RunSeconds(1.5, 50);
    // Created before DisableAds() so that there is a controller to receive the change; the flag in
    // the profile is checked separately.
    AdmobController* ads = GameObject::Create("AdmobController")->AddComponent<AdmobController>();
    dm->DisplayComics();
    dm->DisableAds();
    EXPECT_FALSE(ads->isEnabled) << "the ad controller was told";
    EXPECT_TRUE(dm->IsAdsDisabled());
    EXPECT_TRUE(dm->IsDataDirty());
    engine.RunSeconds(1.1, 50);
    GameData back = ReadBack();
    EXPECT_TRUE(back.DisplayComics);
    EXPECT_TRUE(back.PlayerData.adsDisabled);
}

// ---- Energy. ----

TEST_F(ProfileTest, AddEnergyClampsNotifiesAndSaves) {
    DataManager* dm = StartManager(Defaults());  // 50 of 50
    engine.RunSeconds(1.5, 50);
    EnergyLog log;
    dm->AddEnergyListener(&log);
    // Step by step: +10 stays at 50 and -30 gives 20; -100 stops at 0, adding 0 changes nothing,
    // and +1000 stops at the cap of 50. Listeners are called only when the value really moves,
    // hence three entries from five calls.
    dm->AddEnergy(10);  // already at the cap
    dm->AddEnergy(-30);
    dm->AddEnergy(-100);
    dm->AddEnergy(0);
    dm->AddEnergy(1000);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"20<50", "0<20", "50<0"}));
    EXPECT_TRUE(dm->IsDataDirty());  // also AddEnergy(0) and the capped call schedule a save
    dm->RemoveEnergyListener(&log);
    dm->AddEnergy(-1);
    EXPECT_EQ(log.calls.size(), 3u);
}

TEST_F(ProfileTest, AddEnergyOfZeroNotifiesNobodyButSchedulesASave) {
    DataManager* dm = StartManager(Defaults());
    // Gets the start-up save out of the way; otherwise the data would be dirty already and the
    // check below would prove nothing about AddEnergy(0).
    engine.RunSeconds(1.5, 50);
    EnergyLog log;
    dm->AddEnergyListener(&log);
    dm->AddEnergy(0);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_TRUE(dm->IsDataDirty());
    dm->RemoveEnergyListener(&log);
}

TEST_F(ProfileTest, SpendingEnergy) {
    auto defaults = Defaults();
    // Only the energy is lowered; the cap stays at 50. A refused spend leaves the 3 untouched, and
    // spending 2 leaves 1.
    defaults->profileData.PlayerData.energyInfo.Energy = 3;
    DataManager* dm = StartManager(defaults);
    EnergyLog log;
    dm->AddEnergyListener(&log);
    EXPECT_FALSE(dm->CheckForSpendEnergy(5));
    EXPECT_FALSE(dm->SpendEnergy(5));
    EXPECT_EQ(dm->Energy(), 3);
    EXPECT_TRUE(dm->SpendEnergy(2));
    EXPECT_EQ(dm->Energy(), 1);
    {
        LogCapture capture;
        // Subtracting a negative amount would add energy, so the call is refused with an error and
        // the value stays at 1.
        EXPECT_FALSE(dm->SpendEnergy(-10));
        EXPECT_EQ(capture.Count(LogLevel::Error, "negative"), 1);
    }
    EXPECT_EQ(dm->Energy(), 1);
    // Turning on endless energy notifies even though the value stays the same, giving "1<1 inf".
    // Spending then succeeds without taking anything and without a notification, so the log ends
    // at two entries.
    dm->EndlessEnergy();
    EXPECT_TRUE(dm->SpendEnergy(5));
    EXPECT_EQ(dm->Energy(), 1);
    EXPECT_FALSE(dm->CheckForSpendEnergy(5));  // the check ignores endless energy
    EXPECT_EQ(log.calls, (std::vector<std::string>{"1<3", "1<1 inf"}));
    dm->RemoveEnergyListener(&log);
}

TEST_F(ProfileTest, RaisingTheCapAddsOneAndNotifiesOnce) {
    auto defaults = Defaults();
    defaults->profileData.PlayerData.energyInfo = EnergyInformation(100, false);
    DataManager* dm = StartManager(defaults);
    EnergyLog log;
    dm->AddEnergyListener(&log);
    // The cap grows by the full 20, from 100 to 120, but the energy only by 1. Listeners get one
    // call for both changes, and the energy no longer counts as full.
    dm->AddMaxEnergy(20);
    EXPECT_EQ(dm->Energy(), 101);
    EXPECT_EQ(dm->EnergyInfo().MaxEnergy, 120);
    EXPECT_EQ(log.calls, std::vector<std::string>{"101<100"});
    EXPECT_FALSE(dm->IsFullEnergy());
    dm->RemoveEnergyListener(&log);
}

TEST_F(ProfileTest, ThePeriodStartIsTheLocalTimeNow) {
    DataManager* dm = StartManager(Defaults());
    // Moves the test clock away from its starting time, so a period start left over from start-up
    // would not equal the current time.
    clock.Advance(125);
    dm->CreateTimeRepairEnergy();
    DateTime start = DateTime::FromBinary(dm->GetTimerEnergy());
    EXPECT_EQ(start.Kind(), DateTimeKind::Local);
    EXPECT_EQ(start, WallClock::Now());
    // The binary form of a DateTime keeps its kind in the top bits, and a local time sets the sign
    // bit. A negative number is therefore normal here and must not be taken for an unset timer.
    EXPECT_LT(dm->GetTimerEnergy(), 0);
}
