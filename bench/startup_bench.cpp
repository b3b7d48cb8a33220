// Start-up figures: the game binary's start to the first frame of the main menu
// (windowed offscreen, for a player who accepted the privacy policy before), and
// the way from the menu's Play into a level: the loading scene, the game scene's
// load and its root building the level, headless with frames run back to back.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "game/core/game_manager.h"
#include "game/level/controller_levels.h"
#include "game/level/quenrith.h"
#include "game/localisation/system_language.h"
#include "platform/content.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Five timed runs, each with `data` made an empty folder first; `run` gives its
// milliseconds, or a negative number when it did not get there.
template <class Run>
std::vector<double> FiveRuns(benchmark::State& state, const std::filesystem::path& data, Run run) {
    std::vector<double> runs;
    for (auto _ : state) {
        runs.clear();
        for (int i = 0; i < 5; ++i) {
            std::filesystem::remove_all(data);
            std::filesystem::create_directories(data);
            const double ms = run();
            if (ms >= 0) runs.push_back(ms);
        }
    }
    std::filesystem::remove_all(data);
    return runs;
}

#if defined(QUEN_GAME_BINARY) && QUEN_HAVE_SDL
QUEN_FIGURE("startup.menu_ms", [](benchmark::State& state) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "quen_bench_startup_menu";
    const std::vector<double> runs = FiveRuns(state, data, [&] {
        // A returning player: the policy accepted, the comics seen (the profile of an earlier start).
        std::ofstream(data / "prefs.json") << R"({"PrivacyPolicyAccepted":{"type":"int","value":1}})";
        return bench::TimeToLine("--offscreen --no-vsync --frames 12 --data-dir " + data.string(),
                                 "first frame of scene menu");
    });
    bench::ReportFigure(state, Median(runs), "ms");
});
#endif

QUEN_FIGURE("scene.load_game_ms", [](benchmark::State& state) {
    const std::string savedContent = Application::contentPath(),
                      savedData = Application::persistentDataPath();
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "quen_bench_load_game";
    Application::SetContentPath(QUEN_SOURCE_CONTENT_DIR);
    game::SetSystemLanguageOverride("en");
    const std::vector<double> runs = FiveRuns(state, data, [&] {
        Application::SetPersistentDataPath(data.string());
        Content::ClearCache();
        Engine engine;
        bench::AddGameSystems(engine);
        for (const char* name : {"policy", "menu", "loading", "game"})
            Content::RegisterScene(name, std::string("scenes/") + name + ".json");
        SceneManager::LoadScene("menu");
        engine.RunFrames(3);
        // Play, as the menu's button does, then frames until the level stands.
        game::GameManager* gm = game::GameManager::Instance();
        const auto t0 = Clock::now();
        gm->SetLevel(2, false);
        gm->StartGame(game::StateGameEnum::Menu, true);
        double ms = -1;
        for (int f = 0; f < 600 && ms < 0; ++f) {
            engine.Frame(1.0 / 60.0);
            auto* root = FindObjectOfType<game::Quenrith>();
            if (root && root->ControllerLevels() && root->ControllerLevels()->CurrentLevel())
                ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        }
        engine.Quit();
        return ms;
    });
    game::SetSystemLanguageOverride("");
    Content::ClearCache();
    Application::SetContentPath(savedContent);
    Application::SetPersistentDataPath(savedData);
    bench::ReportFigure(state, Median(runs), "ms");
});

}  // namespace
