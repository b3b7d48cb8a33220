// Profile figures: one save (serialise, write a temporary, flush it to the
// disk, rename it over the profile, flush the folder) and one load (read,
// parse, check) of a profile with forty opened levels, in a temporary data
// folder on the ordinary disk.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bench/figures.h"
#include "game/profile/data_manager.h"
#include "game/profile/profile_file.h"
#include "platform/scene.h"
#include "platform/storage.h"

namespace {

using namespace engine;
using namespace game;

class BenchFolder {
public:
    BenchFolder() : previous_(Application::persistentDataPath()) {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/quen-bench-XXXXXX";
        if (::mkdtemp(templ.data())) path_ = templ;
        Application::SetPersistentDataPath(path_);
        PlayerPrefs::Reload();
    }
    ~BenchFolder() {
        PlayerPrefs::Reload();
        Application::SetPersistentDataPath(previous_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

DataManager* StartProfile(Engine& engine) {
    DataManager* dm = DataManager::Instance();
    dm->Init("MainProfile", false, nullptr, "EN");
    engine.Frame(0.02);
    for (int level = 1; level < 40; ++level)
        dm->LevelCompleted(level);
    return dm;
}

QUEN_FIGURE("profile.save_us", [](benchmark::State& state) {
    BenchFolder folder;
    Engine engine;
    DataManager* dm = StartProfile(engine);
    bool ok = true;
    double us = 1e6 * bench::SecondsPerRun(state, [&] { ok = dm->Save() && ok; });
    if (!ok) state.SkipWithError("a save failed");
    bench::ReportFigure(state, us, "us");
});

QUEN_FIGURE("profile.load_us", [](benchmark::State& state) {
    BenchFolder folder;
    Engine engine;
    DataManager* dm = StartProfile(engine);
    dm->Save();
    const std::string path = folder.path() + "/MainProfile.json";
    bool ok = true;
    double us = 1e6 * bench::SecondsPerRun(state, [&] {
                    GameData loaded;
                    ok = LoadProfileFile(path, loaded) == ProfileLoad::Loaded && ok;
                    benchmark::DoNotOptimize(loaded);
                });
    if (!ok) state.SkipWithError("a load failed");
    bench::ReportFigure(state, us, "us");
});

}  // namespace
