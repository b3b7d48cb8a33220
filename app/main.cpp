// Quenrith: command line, backend choice, scene registration and the frame loop.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/options.h"
#include "app/paths.h"
#include "app/session.h"
#include "app/session_run.h"
#include "app/windowed.h"
#include "game/localisation/system_language.h"
#include "game/play/headless_play.h"
#include "game/play/level_check.h"
#include "game/play/level_solver.h"
#include "game/play/replay.h"
#include "platform/advertising.h"
#include "platform/clock.h"
#include "platform/content.h"
#include "platform/purchasing.h"
#include "platform/scene.h"
#include "platform/ui.h"

#if QUEN_HAVE_SDL
#include "platform/backend/sdl/text.h"
#endif

namespace {

using namespace engine;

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
    app::RegisterScenes();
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
#ifdef __EMSCRIPTEN__
    return true;  // the page's canvas
#endif
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

// QUEN_FAKE_NOW ("2030-01-01T09:00:00Z", UTC) as a moment; false when it is not one.
bool ParseFakeNow(const char* text, DateTime& out) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char zone = 0;
    if (std::sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &zone) != 7 || zone != 'Z')
        return false;
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return false;
    out = DateTime::FromParts(y, mo, d, h, mi, s);
    return true;
}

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
    // A development build takes its wall clock from QUEN_FAKE_NOW when it is set, running
    // on from there, so that tests can move the clock between runs (TZ moves the zone).
    std::optional<FakeClock> fakeNow;
    if (const char* now = std::getenv("QUEN_FAKE_NOW"); now && *now && Application::isDebugBuild()) {
        DateTime moment;
        if (!ParseFakeNow(now, moment)) {
            std::fprintf(stderr, "quenrith: QUEN_FAKE_NOW '%s' is not a moment like 2030-01-01T09:00:00Z\n",
                         now);
            return 2;
        }
        fakeNow.emplace(moment, FakeClock::Mode::RealTime);
    }
    // A replay plays as its session was recorded: its frame rate, window and level.
    std::optional<game::Replay> replay;
    if (!o.replay.empty()) {
        std::string error;
        replay = game::ReadReplayFile(o.replay, error);
        if (!replay) {
            std::fprintf(stderr, "quenrith: %s\n", error.c_str());
            return 2;
        }
        o.fps = replay->fps;
        o.windowWidth = replay->windowWidth;
        o.windowHeight = replay->windowHeight;
        o.playLevel = replay->playLevel;
        o.lang = replay->lang;
    }
    const bool session = replay || o.soak > 0;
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
        (o.checkLevels || o.checkContent || o.level >= 0 || o.solve >= 0 || session) && o.dataDir.empty();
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
    const bool tool = o.checkLevels || o.checkContent || o.level >= 0 || o.solve >= 0 || session;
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
    if (replay) game::RestoreReplayFiles(*replay);
    if (!session && o.headless && o.frames >= 0) return RunHeadless(o);
    if (!session && o.headless) return app::RunDemo(o);
    if (!session && !o.offscreen && !HasDisplay()) {
        std::printf("quenrith: no display found, running the headless demo\n");
        return app::RunDemo(o);
    }
    auto play = std::make_unique<app::Session>(o);
    app::Session* running = play.get();
    auto start = [running] { running->Start(); };
    auto afterFrame = [running] { running->AfterFrame(); };
    if (replay) return app::RunReplay(*replay, start, afterFrame);
    if (o.soak > 0) return app::RunSoak(o, start, afterFrame);
    int code = 0;
    switch (app::RunWindowed(o, start, afterFrame, code)) {
        case app::WindowedResult::NoWindow:
            return app::RunDemo(o);
        case app::WindowedResult::Running:
            // A page plays on after main() returns: the session stays with it.
            play.release();
            return code;
        default:
            return code;
    }
}
