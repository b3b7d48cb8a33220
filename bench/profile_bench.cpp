// Profile figures: one save (serialise, write a temporary, flush it to the
// disk, rename it over the profile, flush the folder) and one load (read,
// parse, check) of a profile with forty opened levels, in a temporary data
// folder on the ordinary disk.
#include <stdlib.h>

#include <chrono>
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
using bench::BenchFolder;
using bench::MicrosecondsPerRun;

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
    double us = MicrosecondsPerRun(state, [&] { ok = dm->Save() && ok; });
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
    double us = MicrosecondsPerRun(state, [&] {
        GameData loaded;
        ok = LoadProfileFile(path, loaded) == ProfileLoad::Loaded && ok;
        benchmark::DoNotOptimize(loaded);
    });
    if (!ok) state.SkipWithError("a load failed");
    bench::ReportFigure(state, us, "us");
});

}  // namespace
