/*
 * Runs the game in fixed steps of 1/fps, so that waits are counted in frames and not in real time.
 * The constructor changes process-wide settings (content and data paths, language, content cache)
 * before it makes the engine, and the destructor puts them back once the engine is gone. Actions
 * queue input and then run a frame through Yield, while the reading methods look widgets up afresh
 * on each call and hold no pointers between frames.
 */
#include "tests/driver/scenario.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "game/core/game_manager.h"
#include "game/core/open_level.h"
#include "game/level/controller_levels.h"
#include "game/level/quenrith.h"
#include "game/localisation/system_language.h"
#include "game/play/player_taps.h"
#include "game/screens/widget_lookup.h"
#include "platform/content.h"
#include "platform/physics.h"

namespace scenario {

using namespace engine;

namespace {
// Separates the data folders of several drivers in one process; the process id in the folder name
// separates processes.
std::atomic<int> counter{0};
}  // namespace

Driver::Driver(Options options) : options_(std::move(options)) {
    savedContent_ = Application::contentPath();
    savedData_ = Application::persistentDataPath();
    if (options_.dataFolder.empty()) {
        data_ = (std::filesystem::temp_directory_path() /
                 ("quen_scenario_" + std::to_string(::getpid()) + "_" + std::to_string(counter++)))
                    .string();
        // Process ids get reused, so a folder left by an earlier run could otherwise bring old
        // player data into a fresh start.
        std::filesystem::remove_all(data_);
    } else {
        data_ = options_.dataFolder;
    }
    std::filesystem::create_directories(data_);
    Application::SetContentPath(options_.content.empty() ? QUEN_SOURCE_CONTENT_DIR : options_.content);
    Application::SetPersistentDataPath(data_);
    // Content cached under the previous path must not be served for the new one.
    Content::ClearCache();
    game::SetSystemLanguageOverride(options_.lang);
    engine_ = std::make_unique<Engine>();
    // Made after the engine because its time follows the engine's frames.
    if (options_.fakeClock)
        clock_ = std::make_unique<FakeClock>(DateTime::FromParts(2024, 5, 6, 10, 0, 0),
                                             FakeClock::Mode::EngineTime);
    engine_->System<PhysicsWorld>();
    EnsureUiSystems();
    UiScreen::SetSize(options_.width, options_.height);
    // The order of registration is the build order: policy comes first, so it is the scene that
    // LoadScene(0) opens.
    for (const char* name : {"policy", "menu", "loading", "game"})
        Content::RegisterScene(name, std::string("scenes/") + name + ".json");
    // Tested before startMenu, which is true by default, so setting startAtLaunch alone is enough.
    if (options_.startAtLaunch) {
        SceneManager::LoadScene(0);
        Yield(2);
    } else if (options_.startMenu) {
        SceneManager::LoadScene("menu");
        Yield(2);
    }
}

Driver::~Driver() {
    // The clock follows engine time, so it goes first. The engine goes before the paths are
    // restored, so anything it writes while closing still lands in this driver's folder.
    clock_.reset();
    engine_.reset();
    game::SetSystemLanguageOverride("");
    Content::ClearCache();
    Application::SetContentPath(savedContent_);
    Application::SetPersistentDataPath(savedData_);
    // With an error code the removal reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    if (options_.dataFolder.empty()) std::filesystem::remove_all(data_, ec);
}

::testing::AssertionResult Driver::OpenLevel(int id, double maxSeconds) {
    game::OpenLevel(id, game::LevelEntry::ThroughLoading);
    auto started = YieldUntil(
        [id] {
            // Searched for on each frame, since the root appears only with the game scene. A
            // search also creates nothing, unlike asking the singleton for its instance.
            auto* root = FindObjectOfType<game::Quenrith>();
            auto* levels = root ? root->ControllerLevels() : nullptr;
            return levels && levels->CurrentLevel() && levels->CurrentLevelInfo() &&
                   levels->CurrentLevelInfo()->idLevel == id;
        },
        maxSeconds, "level " + std::to_string(id) + " to start");
    // The screens shown at the start have had their first frame and their OnShow.
    if (started) Yield(2);
    return started;
}

::testing::AssertionResult Driver::StartLevel(double maxSeconds) {
    auto shown = YieldUntil([this] { return IsShown("ScreenBriefing"); }, maxSeconds, "the briefing");
    if (!shown) return shown;
    return Click("ScreenBriefing/nextButton");
}

::testing::AssertionResult Driver::Click(const std::string& widgetPath, double waitSeconds) {
    auto reachable = [&] {
        game::WidgetLookup w = game::FindWidget(widgetPath);
        Vector2 p;
        return w.widget && game::TapPointOf(*w.widget, p);
    };
    // One second at 60 fps allows up to 60 frames, ending early once the widget can be tapped.
    // Running out is not reported here: the tap below then fails and gives the reason.
    for (long i = 0, n = static_cast<long>(waitSeconds * options_.fps); i < n && !reachable(); ++i)
        engine_->Frame(dt());
    std::string why;
    if (!game::TapWidget(widgetPath, &why))
        return ::testing::AssertionFailure() << "Click " << widgetPath << ": " << why;
    Yield(1);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Driver::TapObject(const std::string& objectName) {
    GameObject* go = Object(objectName);
    if (!go)
        return ::testing::AssertionFailure() << "TapObject: no object \"" << objectName << "\" in the scene";
    std::string why;
    if (!game::TapObject(*go, &why)) return ::testing::AssertionFailure() << "TapObject " << why;
    Yield(1);
    return ::testing::AssertionSuccess();
}

void Driver::TapAt(Vector2 p) {
    Input::InjectTap(p.x, p.y);
    Yield(1);
}

void Driver::Key(KeyCode key) {
    Input::InjectKey(key);
    Yield(1);
}

void Driver::Yield(int frames) {
    for (int i = 0; i < frames; ++i)
        engine_->Frame(dt());
}

void Driver::YieldSeconds(double seconds) {
    // Rounds to the nearest frame: at 60 fps, 0.01 s is 0.6 of a frame and runs one, where plain
    // truncation would run none.
    Yield(static_cast<int>(seconds * options_.fps + 0.5));
}

::testing::AssertionResult Driver::YieldUntil(const std::function<bool()>& done, double maxSeconds,
                                              const std::string& what) {
    long frames = static_cast<long>(maxSeconds * options_.fps);
    for (long i = 0; i < frames; ++i) {
        if (done()) return ::testing::AssertionSuccess();
        engine_->Frame(dt());
    }
    // Looks once more after the last frame, so a condition met by that frame still counts. With
    // maxSeconds 0 this is the only look.
    if (done()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << maxSeconds << " s for " << what;
}

bool Driver::IsShown(const std::string& screenType) const {
    game::GUIScreen* s = game::FindScreenByTypeName(screenType);
    return s && s->IsShowed();
}

GameObject* Driver::Widget(const std::string& widgetPath) const {
    game::WidgetLookup w = game::FindWidget(widgetPath);
    if (!w.widget) ADD_FAILURE() << w.error;
    return w.widget;
}

bool Driver::IsVisible(const std::string& widgetPath) const {
    // Asks the lookup directly and not through Widget, so a missing widget is a plain false and no
    // test failure.
    game::WidgetLookup w = game::FindWidget(widgetPath);
    return w.widget && w.widget->activeInHierarchy();
}

std::string Driver::Text(const std::string& widgetPath) const {
    GameObject* go = Widget(widgetPath);
    if (!go) return {};
    if (auto* t = go->GetComponent<TextGraphic>()) return t->text;
    // A label on the object itself wins; otherwise the search goes below it and takes in inactive
    // children.
    if (auto* t = go->GetComponentInChildren<TextGraphic>(true)) return t->text;
    return {};
}

bool Driver::IsInteractable(const std::string& widgetPath) const {
    GameObject* go = Widget(widgetPath);
    Selectable* s = go ? go->GetComponent<Selectable>() : nullptr;
    return s && s->IsInteractable();
}

GameObject* Driver::Object(const std::string& name) const {
    // Names need not be unique: the first match in search order is returned, inactive objects
    // included.
    for (Transform* t : FindObjectsOfType<Transform>(true))
        if (t->gameObject().name() == name) return &t->gameObject();
    return nullptr;
}

const std::vector<UiDrawItem>& Driver::DrawList() {
    return Engine::Current().System<UiSystem>().BuildDrawList();
}

}  // namespace scenario
