// The profile reader through DataManager's start-up: any bytes as the profile
// file. A readable file is loaded and round-trips; one with unusable values is
// loaded with those at their defaults and kept aside; an unreadable one is kept
// aside byte for byte and a fresh profile is made from the default profile.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/profile/data_manager.h"
#include "game/profile/profile_file.h"
#include "platform/storage.h"
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/scratch_folder.h"

namespace {

using namespace engine;
using namespace game;

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "profile fuzz: %s\n", what);
    std::abort();
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct World {
    Engine* engine;
    std::string folder;
    std::shared_ptr<DefaultProfile> defaults;
};

World& Setup() {
    static World w = [] {
        World x;
        Logger::SetPrintToStderr(false);
        Storage::SetDurableWritesForTests(false);
        x.engine = new Engine();
        std::string templ = quen_fuzz::MakeScratchFolder("profile-fuzz");
        x.folder = templ;
        x.defaults = std::make_shared<DefaultProfile>();
        x.defaults->profileData.PlayerData.LevelFinished = {0, 1};
        x.defaults->profileData.PlayerData.energyInfo = EnergyInformation(42, false);
        return x;
    }();
    return w;
}

}  // namespace

QUEN_FUZZ_TARGET(profile) {
    World& w = Setup();
    Application::SetPersistentDataPath(w.folder);
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string path = w.folder + "/MainProfile.json";
    quen_fuzz::EmptyFolder(w.folder);
    {
        std::ofstream out(path, std::ios::binary);
        out << input;
    }

    GameData parsed;
    std::string error;
    std::vector<std::string> notes, bad;
    const bool readable = ReadProfile(input, parsed, error, &notes, &bad);
    if (readable) {
        // What was read writes back to a document that reads as the same profile.
        GameData again;
        std::string text = WriteProfile(parsed);
        Require(ReadProfile(text, again, error), "a written profile does not read back");
        Require(WriteProfile(again) == text, "a profile does not round-trip");
    }

    DataManager* dm = DataManager::Instance();
    dm->Init("MainProfile", false, w.defaults, "EN");
    const GameData& live = dm->GetCurrentData();
    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(w.folder)) {
        std::string name = e.path().filename().string();
        if (name.rfind("MainProfile.json.corrupt-", 0) != 0) continue;
        ++aside;
        Require(Slurp(e.path().string()) == input, "the file kept aside is not the file that was read");
    }
    if (readable) {
        // One with unusable values is kept aside too, and loaded with those at their defaults.
        Require(aside == (bad.empty() ? 0 : 1), bad.empty()
                                                    ? "a readable profile was moved aside"
                                                    : "a profile with unusable values was not kept aside");
        Require(WriteProfile(live).substr(0, 40) == WriteProfile(parsed).substr(0, 40),
                "the loaded profile differs");
        Require(live.PlayerData.LevelFinished == parsed.PlayerData.LevelFinished, "the loaded levels differ");
    } else {
        Require(aside == 1, "an unreadable profile was not kept aside");
        Require(live.PlayerData.LevelFinished == w.defaults->profileData.PlayerData.LevelFinished,
                "the fresh profile is not the default profile");
        Require(live.PlayerData.energyInfo.Energy == 42, "the fresh profile has the wrong energy");
        GameData fresh;
        Require(ReadProfile(Slurp(path), fresh, error), "the fresh profile file does not read");
    }
    Require(!live.PlayerData.LevelFinished.empty(), "no level is open");
    DestroyImmediate(&dm->gameObject());
    w.engine->Frame(0.0);  // lets the engine drop the destroyed manager's delayed save
    return 0;
}
