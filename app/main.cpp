// Quenrith: command line, backend choice, scene registration and the frame loop.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/options.h"
#include "app/paths.h"
#include "app/windowed.h"
#include "game/core/game_manager.h"
#include "game/core/open_level.h"
#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/quenrith.h"
#include "game/localisation/system_language.h"
#include "game/play/headless_play.h"
#include "game/play/level_check.h"
#include "game/play/level_solver.h"
#include "game/play/level_start.h"
#include "platform/advertising.h"
#include "platform/content.h"
#include "platform/purchasing.h"
#include "platform/scene.h"
#include "platform/ui.h"

#if QUEN_HAVE_SDL
#include "platform/backend/sdl/text.h"
#endif

namespace {

using namespace engine;

// Scenes in build order: the first one creates the managers.
void RegisterScenes() {
    for (const char* name : {"menu", "loading", "game"})
        SceneManager::Register(name, Content::SceneFromFile(std::string("scenes/") + name + ".json"));
}

int CheckContent() {
    Engine engine;
#if QUEN_HAVE_SDL
    // The layout check measures text with the font the window draws with.
    sdl::TextRenderer font;
    std::string fontError;
    bool realFont = font.Open(fontError);
    if (realFont)
        TextMeasuring::SetMeasurer(&font);
    else
        std::printf("check-content: %s; text is measured with fixed advances\n", fontError.c_str());
#endif
    int files = 0;
    std::vector<ContentProblem> problems = Content::CheckAll(&files);
    for (const ContentProblem& p : problems)
        std::printf("%s\n", p.ToString().c_str());
#if QUEN_HAVE_SDL
    if (realFont) TextMeasuring::SetMeasurer(nullptr);
#endif
    if (!problems.empty()) {
        std::printf("check-content: %zu problem(s) in %d file(s)\n", problems.size(), files);
        return 1;
    }
    std::printf("check-content: %d files, no problems\n", files);
    return 0;
}

int RunHeadless(const app::Options& o) {
    Engine engine;
    RegisterScenes();
    SceneManager::LoadScene(0);
    long frame = 0;
    const double dt = 1.0 / o.fps;
    while (!engine.quitRequested() && (o.frames < 0 || frame < o.frames)) {
        engine.Frame(dt);
        ++frame;
    }
    engine.Quit();
    return 0;
}

// --play-level: the game scene with that level, as a chosen level starts, and the
// level set going once it stands (no briefing screen starts it on this path).
void OpenLevel(int idLevel) {
    RegisterScenes();
    game::OpenLevel(idLevel, game::LevelEntry::Direct);
}

// The local store and ad network as the command line sets them; the store answers
// in the device's language, as a phone's store does.
bool ConfigureServices(const app::Options& o, std::string& error) {
    LocalStoreSettings store;
    store.language = game::GetSystemLanguage() == game::SystemLanguage::Russian ? "ru" : "en";
    if (!o.store.empty() && !ParseStoreSettings(o.store, store, error)) {
        error = "bad value '" + o.store + "' for option '--store': " + error;
        return false;
    }
    SetLaunchStoreSettings(store);
    AdNetworkSettings ads;
    const bool isFile = !o.ads.empty() && o.ads.find('=') == std::string::npos;
    if (!o.ads.empty() &&
        !(isFile ? ReadAdSettingsFile(o.ads, ads, error) : ParseAdSettings(o.ads, ads, error))) {
        error = "bad value '" + o.ads + "' for option '--ads': " + error;
        return false;
    }
    SetLaunchAdSettings(ads);
    return true;
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::Options o;
    app::ParseResult parsed = app::Parse(args, o);
    if (!parsed.ok) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return 2;
    }
    if (o.help) {
        std::printf("%s", app::HelpText().c_str());
        return 0;
    }
    if (o.version) {
        std::printf("quenrith %s%s\n", Application::rawVersion().c_str(),
                    Application::isDebugBuild() ? " (development build)" : "");
        return 0;
    }
    std::string content = o.contentDir.empty() ? app::DefaultContentDir() : o.contentDir;
    std::string data = o.dataDir.empty() ? app::DefaultDataDir() : o.dataDir;
    std::error_code ec;
    if (!std::filesystem::is_directory(content, ec)) {
        std::fprintf(stderr, "quenrith: content folder '%s' not found\n", content.c_str());
        return 2;
    }
    // Checking tools play levels; whatever the game saves meanwhile goes to a scratch
    // folder, never to the player's own, unless a data folder is named.
    const bool checking =
        (o.checkLevels || o.checkContent || o.level >= 0 || o.solve >= 0) && o.dataDir.empty();
    std::optional<app::ScratchDataFolder> scratch;
    if (checking) {
        scratch.emplace();
        data = scratch->path();
        if (data.empty()) {
            std::fprintf(stderr, "quenrith: cannot make a scratch data folder\n");
            return 2;
        }
    }
    std::filesystem::create_directories(data, ec);
    if (ec) {
        std::fprintf(stderr, "quenrith: cannot create the data folder '%s': %s\n", data.c_str(),
                     ec.message().c_str());
        return 2;
    }
    Application::SetContentPath(std::filesystem::absolute(content).string());
    Application::SetPersistentDataPath(std::filesystem::absolute(data).string());
    if (!Application::isDebugBuild()) Logger::SetEnabled(false);
    // Warnings and errors of a game the player plays are kept for a bug report, even when
    // the console is silent; the checking tools keep none.
    const bool tool = o.checkLevels || o.checkContent || o.level >= 0 || o.solve >= 0;
    if (!tool) Logger::SetFile(Application::persistentDataPath() + "/quenrith.log");
    if (!o.lang.empty()) game::SetSystemLanguageOverride(o.lang);
    if (std::string error; !ConfigureServices(o, error)) {
        std::fprintf(stderr, "quenrith: %s\n", error.c_str());
        return 2;
    }

    if (o.checkContent) return CheckContent();
    if (o.checkLevels) {
        game::CheckLevelsOptions options;
        options.jobs = o.jobs;
        return game::CheckLevelsCommand(options);
    }
    if (o.level >= 0) return game::RunLevelCommand(o.level, o.solution, o.fps, o.verbose);
    if (o.solve >= 0) {
        game::SolveRequest request;
        request.idLevel = o.solve;
        request.maxSwitches = o.maxSwitches;
        request.step = static_cast<float>(o.step);
        request.jobs = o.jobs;
        return game::SolveCommand(request, o.writeSolution);
    }
    if (!o.solution.empty()) {
        std::fprintf(stderr, "quenrith: --solution needs --level ID\n");
        return 2;
    }
    if (o.headless && o.frames >= 0) return RunHeadless(o);
    if (o.headless) return app::RunDemo(o);
    if (!o.offscreen && !HasDisplay()) {
        std::printf("quenrith: no display found, running the headless demo\n");
        return app::RunDemo(o);
    }
    bool levelStarted = false;
    // The window opens the main menu (the menu scene shows it); a level is played
    // through its own screens.
    auto start = [&] {
        if (o.playLevel >= 0) {
            OpenLevel(o.playLevel);
        } else {
            RegisterScenes();
            SceneManager::LoadScene(0);
        }
    };
    auto afterFrame = [&] {
        if (o.playLevel >= 0 && !levelStarted) levelStarted = game::StartLevelAtOnce();
    };
    int code = 0;
    if (app::RunWindowed(o, start, afterFrame, code) != app::WindowedResult::NoWindow) return code;
    return app::RunDemo(o);
}
