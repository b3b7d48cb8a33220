// The level's screens on one frame: every screen a level shows (bars, tips, the
// state popup, the briefing, the message and the result popups; not the shop's or
// the menus' screens the scene also carries) shown at once over a paused level (the
// worst a frame can be), each one's per-frame work run, every rectangle laid out
// again, and the draw and hit lists rebuilt.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <string_view>

#include "bench/figures.h"
#include "game/core/open_level.h"
#include "game/level/controller_game_mode.h"
#include "game/level/quenrith.h"
#include "game/screens/gui_controller.h"
#include "platform/content.h"
#include "platform/physics.h"

namespace {

using namespace engine;
using namespace game;

constexpr std::array<std::string_view, 10> kLevelScreens = {
    "ScreenGame",     "ScreenTips",     "ScreenTopBar",    "ScreenBottomBar", "ScreenChangeStateObject",
    "ScreenBriefing", "ScreenPopupWin", "ScreenPopupFail", "ScreenSkipLevel", "ScreenMessage"};

QUEN_FIGURE("ui.hud_frame_us", [](benchmark::State& state) {
    namespace fs = std::filesystem;
    const std::string savedContent = Application::contentPath(),
                      savedData = Application::persistentDataPath();
    const fs::path data = fs::temp_directory_path() / ("quen_hud_bench_" + std::to_string(::getpid()));
    fs::create_directories(data);
    Application::SetContentPath(QUEN_SOURCE_CONTENT_DIR);
    Application::SetPersistentDataPath(data.string());
    Content::ClearCache();
    {
        Engine engine;
        bench::AddGameSystems(engine);
        SceneManager::Register("game", Content::SceneFromFile("scenes/game.json"));
        OpenLevel(2, LevelEntry::Direct);
        engine.RunFrames(3);
        Quenrith* root = FindObjectOfType<Quenrith>();
        if (root && root->ControllerGameMode())
            root->ControllerGameMode()->SetGameMode(GameModeEnum::TacticalMode);
        GUIController* gui = GUIController::Instance();
        std::vector<GUIScreen*> screens = gui->Screens();
        std::erase_if(screens, [](GUIScreen* s) {
            return std::find(kLevelScreens.begin(), kLevelScreens.end(), s->GetTypeInfo().name()) ==
                   kLevelScreens.end();
        });
        // A skipped benchmark runs no iteration; the folders are still put back below.
        if (screens.size() != kLevelScreens.size())
            state.SkipWithError("the game scene lacks a level screen");
        for (GUIScreen* s : screens)
            gui->ShowScreen(s);
        engine.RunFrames(30);  // the effects settle
        UiSystem& ui = engine.System<UiSystem>();
        int hits = 0;
        bool wide = false;
        long iterations = 0;
        auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            wide = !wide;
            // A pixel of width more or less lays every rectangle of every screen out again.
            UiScreen::SetSize(wide ? 1921 : 1920, 1080);
            ui.RefreshCanvases();
            for (GUIScreen* s : screens)
                if (s->isActiveAndEnabled()) s->Update();
            hits += ui.Raycast({960, 540}) != nullptr;
            benchmark::DoNotOptimize(ui.BuildDrawList().size());
            ++iterations;
        }
        benchmark::DoNotOptimize(hits);
        double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        bench::ReportFigure(state, iterations ? us / static_cast<double>(iterations) : 0.0, "us");
    }
    Content::ClearCache();
    Application::SetContentPath(savedContent);
    Application::SetPersistentDataPath(savedData);
    UiScreen::SetSize(1920, 1080);
    std::error_code ec;
    fs::remove_all(data, ec);
});

}  // namespace
