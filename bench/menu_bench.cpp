// Menu figures: building the level selection (its pages and a button for every
// level, with names, looks and pictures) for a catalogue of thirty levels, as the
// screen does the first time it is shown in a scene.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/figures.h"
#include "game/core/menu_manager.h"
#include "game/level/controller_levels.h"
#include "game/profile/data_manager.h"
#include "game/screens/screen_select_level.h"
#include "platform/content.h"
#include "platform/ui.h"

namespace {

using namespace engine;
using namespace game;
using Clock = std::chrono::steady_clock;

// Thirty levels made of the shipped ones (ids of their own, so that every button differs).
std::shared_ptr<LevelConfig> ThirtyLevels() {
    auto shipped = Content::LoadAsset<LevelConfig>("configs/levels.json");
    auto config = std::make_shared<LevelConfig>();
    if (!shipped || shipped->LevelsInformation.empty()) return config;
    for (int i = 0; i < 30; ++i) {
        LevelInfo l = shipped->LevelsInformation[static_cast<size_t>(i) % shipped->LevelsInformation.size()];
        l.idLevel = 100 + i;
        config->LevelsInformation.push_back(l);
    }
    return config;
}

QUEN_FIGURE("ui.select_level_build_ms", [](benchmark::State& state) {
    const std::string savedContent = Application::contentPath(),
                      savedData = Application::persistentDataPath();
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "quen_bench_select_level";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    Application::SetContentPath(QUEN_SOURCE_CONTENT_DIR);
    Application::SetPersistentDataPath(data.string());
    Content::ClearCache();
    {
        Engine engine;
        UiScreen::SetSize(1920, 1080);
        EnsureUiSystems();
        DataManager::Instance()->Init("MainProfile", false, nullptr, "EN");
        DataManager::Instance()->LevelCompleted(100);
        DataManager::Instance()->LevelCompleted(101);
        GameObject* menu = GameObject::Create("MenuManager");
        auto* levels = menu->AddComponent<ControllerLevels>();
        levels->Init(ThirtyLevels());
        menu->AddComponent<MenuManager>()->levelController = Ref<ControllerLevels>(levels);
        GameObject* canvas = GameObject::CreateWith<RectTransform>("UI");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        auto prefab = Content::LoadPrefab("screens/select_level.json");
        std::vector<double> ms;
        for (auto _ : state) {
            auto t0 = Clock::now();
            GameObject* go = prefab ? Content::Instantiate(*prefab, &canvas->transform()) : nullptr;
            ScreenSelectLevel* screen = go ? go->GetComponent<ScreenSelectLevel>() : nullptr;
            if (screen) screen->Start();  // what the first showing does before its first frame
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (screen && screen->Pages().size() != 10)
                state.SkipWithError("the selection did not build 10 pages");
            if (go) DestroyImmediate(go);
            engine.Frame(1.0 / 60.0);  // what is left of it goes, as between frames of the game
        }
        std::sort(ms.begin(), ms.end());
        bench::ReportFigure(state, ms.empty() ? 0.0 : ms[ms.size() / 2], "ms");
    }
    Content::ClearCache();
    Application::SetContentPath(savedContent);
    Application::SetPersistentDataPath(savedData);
    std::filesystem::remove_all(data);
});

}  // namespace
