// Three recorded sessions of the game as a player plays it in the window, kept in
// tests/data/replays with the hashes their replays print:
//   level_02_fifty_retries: the van hits the girl fifty times, each time rewound
//       with Backspace; then a pause to open the hatch, a win and Return to go on;
//   level_13_two_pauses: a pause and a rewind in the middle of the first run, then
//       two pauses to open the urn and switch the light, and a win;
//   level_25_fail_and_two_switches: one failure, a rewind, two switches in one
//       pause (the fence and the ball), and a win.
// A scripted player makes each session through the game's own screens (the main
// menu's play, taps on the objects and on the buttons of their state popup, keys for
// the rest) while it is recorded. The test checks that the player still makes the same session and
// that the kept session replays to the kept hashes.
//
// A change to the screens or to the game changes the sessions and their hashes. When
// the change is meant, record them again and look at the diff:
//   QUEN_RERECORD_SESSIONS=1 build/dev/tests/test_app --gtest_filter='RecordedSessions.*'
// which writes tests/data/replays/<name>.json and <name>.hashes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/session.h"
#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/quenrith.h"
#include "game/localisation/system_language.h"
#include "game/objects/dynamic_object_game.h"
#include "game/objects/static_object_game.h"
#include "game/play/level_solution.h"
#include "game/play/player_taps.h"
#include "game/play/replay.h"
#include "game/profile/profile_file.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_change_state_object.h"
#include "platform/content.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/storage.h"
#include "platform/ui.h"
#include "support/accepted_policy.h"
#include "support/process.h"

namespace fs = std::filesystem;
using namespace engine;
using game::GameModeEnum;

namespace {

const fs::path kKept = fs::path(QUEN_TEST_DATA_DIR) / "replays";

std::string Slurp(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Plays the window's session headless as the recorded game runs it, with a player
// who acts on what the screens show.
class Player {
public:
    Player(const fs::path& data, const std::vector<int>& openLevels)
        : clock(DateTime::FromParts(2030, 1, 1, 9, 0)) {
        // A fixed moment and time zone, so the session starts the same on every machine.
        clock.SetUtcOffsetSeconds(3 * 3600);
        Application::SetContentPath(QUEN_SOURCE_CONTENT_DIR);
        Application::SetPersistentDataPath(data.string());
        game::GameData profile;
        profile.DisplayComics = true;  // the comics were seen on an earlier start
        profile.PlayerData.LevelFinished = openLevels;
        Storage::WriteFileAtomic(data.string() + "/MainProfile.json", game::WriteProfile(profile));
        test_support::AcceptPrivacyPolicy(data);  // and the privacy policy accepted
        PlayerPrefs::Reload();
        game::SetSystemLanguageOverride("en");
        app::Options o;
        // As main() makes it: the session first, then the engine it runs in.
        session = std::make_unique<app::Session>(o);
        engine = std::make_unique<Engine>();
        EnsureUiSystems();
        UiScreen::SetSize(1280, 720);
        recorder = std::make_unique<game::ReplayRecorder>(60.0, 1280, 720, -1, "en");
        session->Start();
    }
    ~Player() {
        recorder.reset();
        engine->Quit();
        engine.reset();
        session.reset();
        Content::ClearCache();
        game::SetSystemLanguageOverride("");
    }

    void Frame() {
        engine->Frame(1.0 / 60.0);
        session->AfterFrame();
        ++frames;
    }
    // Frames until `done` holds; false after `seconds` without it.
    bool Until(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i)
            Frame();
        return done();
    }
    void Key(KeyCode k) {
        Input::InjectKey(k);
        Frame();
        Frame();
    }
    void Tap(Vector2 at) {
        Input::InjectTap(at.x, at.y);
        Frame();
        Frame();
    }
    GameModeEnum Mode() const {
        game::Quenrith* q = game::Quenrith::TryInstance();
        return q && q->ControllerGameMode() ? q->ControllerGameMode()->CurrentGameMode() : GameModeEnum::None;
    }
    float Timer() const {
        game::Quenrith* q = game::Quenrith::TryInstance();
        return q && q->ControllerTime() ? q->ControllerTime()->CurrentTime() : 0.0f;
    }
    // Whether the screen of that class is up.
    bool Shown(const std::string& screen) const {
        game::GUIController* gui = game::GUIController::TryInstance();
        game::GUIScreen* s = gui ? gui->FoundScreenByName(screen) : nullptr;
        return s && s->IsShowed();
    }
    // A button of the state popup, by its object name.
    Button* PopupButton(const std::string& name) const {
        game::GUIController* gui = game::GUIController::TryInstance();
        auto* popup = gui ? gui->FoundScreen<game::ScreenChangeStateObject>() : nullptr;
        Transform* t = popup ? popup->transform().Find("Panel/" + name) : nullptr;
        return t ? t->gameObject().GetComponent<Button>() : nullptr;
    }

    // The main menu's play button, once it can be pressed.
    Button* MenuPlay() const {
        for (Button* b : FindObjectsOfType<Button>())
            if (b->gameObject().name() == "startGameButton" && b->gameObject().activeInHierarchy() &&
                b->IsInteractable())
                return b;
        return nullptr;
    }
    // The main menu's play, then the briefing's start.
    void Start() {
        ASSERT_TRUE(Until([&] { return MenuPlay() != nullptr; }, 10)) << "no main menu";
        Frames(30);
        Tap(static_cast<RectTransform*>(&MenuPlay()->transform())->GetWorldRect().center());
        ASSERT_TRUE(Until([&] { return Shown("ScreenBriefing"); }, 10)) << "no briefing";
        Frames(10);
        Key(KeyCode::Space);
        ASSERT_EQ(Mode(), GameModeEnum::VideoMode);
    }
    // From tactical mode, once the tactical panel has slid in, Space presses resume.
    void Resume() {
        if (Mode() != GameModeEnum::TacticalMode) return;
        Frames(15);
        Key(KeyCode::Space);
    }
    // Plays on (from tactical mode), watches the accident, then rewinds it with Backspace
    // to tactical mode.
    void FailAndRewind() {
        Resume();
        ASSERT_TRUE(Until([&] { return Mode() == GameModeEnum::FailMode; }, 40))
            << "no accident: mode " << static_cast<int>(Mode()) << " at " << Timer() << " s, frame "
            << frames;
        ASSERT_TRUE(Until([&] { return Shown("ScreenPopupFail") || Shown("ScreenSkipLevel"); }, 5))
            << "no fail popup";
        Frames(20);  // it grows in
        if (Shown("ScreenSkipLevel")) {
            // Every sixth failure in a row offers the skip; the back key declines it and the
            // fail popup comes in its place.
            Key(KeyCode::Escape);
            ASSERT_TRUE(Shown("ScreenPopupFail")) << "declining the skip showed no fail popup";
            Frames(20);
        }
        Key(KeyCode::Backspace);
        ASSERT_TRUE(Until([&] { return Mode() == GameModeEnum::TacticalMode; }, 40)) << "no rewind";
    }
    // Plays on from tactical mode (Space) until the timer shows `time`, then pauses.
    void PauseAt(float time) {
        Resume();
        ASSERT_TRUE(Until([&] { return Timer() >= time; }, 60)) << "never reached " << time << " s";
        Key(KeyCode::Space);
        ASSERT_EQ(Mode(), GameModeEnum::TacticalMode);
    }
    // Taps the object, then the button of the state on its panel.
    void Switch(const std::string& object, const std::string& state) {
        game::BasicObjectGame* o = nullptr;
        for (auto* b : FindObjectsOfType<game::BasicObjectGame>())
            if (b->gameObject().name() == object) o = b;
        ASSERT_NE(o, nullptr) << object;
        Frames(15);  // the tactical panel slides in
        Vector2 at;
        std::string why;
        ASSERT_TRUE(game::ObjectTapPoint(o->gameObject(), at, &why)) << why;
        Tap(at);
        ASSERT_TRUE(Shown("ScreenChangeStateObject")) << "a tap on " << object << " opened no states";
        int index = -1, id = -1;
        if (auto* d = dynamic_cast<game::DynamicObjectGame*>(o)) {
            ASSERT_TRUE(EnumInfoOf<game::DynamicStateObjectEnum>().ValueOf(state, id));
            for (size_t i = 0; i < d->InfoState().size(); ++i)
                if (static_cast<int>(d->InfoState()[i].State) == id) index = static_cast<int>(i);
        } else if (auto* st = dynamic_cast<game::StaticObjectGame*>(o)) {
            ASSERT_TRUE(EnumInfoOf<game::StaticStateObjectEnum>().ValueOf(state, id));
            for (size_t i = 0; i < st->InfoState().size(); ++i)
                if (static_cast<int>(st->InfoState()[i].State) == id) index = static_cast<int>(i);
        }
        ASSERT_GE(index, 0) << object << " offers no " << state;
        Button* b = PopupButton("stateButton" + std::to_string(index));
        ASSERT_NE(b, nullptr);
        Tap(static_cast<RectTransform*>(&b->transform())->GetWorldRect().center());
        auto* st = dynamic_cast<game::StaticObjectGame*>(o);
        auto* dy = dynamic_cast<game::DynamicObjectGame*>(o);
        ASSERT_EQ(
            st ? static_cast<int>(st->CurrentStateObject()) : static_cast<int>(dy->CurrentStateObject()), id)
            << "the state button of " << object << " did not take the tap";
        // The popup stays for another choice; its close button puts it away.
        Tap(static_cast<RectTransform*>(&PopupButton("closeButton")->transform())->GetWorldRect().center());
        ASSERT_FALSE(Shown("ScreenChangeStateObject"));
    }
    void Win() {
        Resume();
        ASSERT_TRUE(Until([&] { return Mode() == GameModeEnum::WinMode; }, 60)) << "no win";
    }

    std::string Finish() {
        Frames(60);
        std::string out = game::WriteReplay(Recorded());
        return out;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    game::Replay Recorded() const {
        game::Replay r = recorder->replay();
        r.frames = frames;
        return r;
    }

    FakeClock clock;
    std::unique_ptr<app::Session> session;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<game::ReplayRecorder> recorder;
    std::uint64_t frames = 0;
};

struct Session {
    const char* name;
    std::vector<int> openLevels;
    std::function<void(Player&)> play;
};

const Session kSessions[] = {
    {"level_02_fifty_retries",
     {2},
     [](Player& p) {
         p.Start();
         for (int i = 0; i < 50 && !testing::Test::HasFatalFailure(); ++i)
             p.FailAndRewind();
         p.PauseAt(0.5f);
         p.Switch("Hatch", "Open");
         p.Win();
         p.Frames(30);
         p.Key(KeyCode::Return);  // on to the next level
         p.Until([&] { return p.Shown("ScreenBriefing"); }, 10);
     }},
    {"level_13_two_pauses",
     {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
     [](Player& p) {
         p.Start();
         p.Frames(90);
         p.Key(KeyCode::Space);  // a look at the street mid-run
         p.Frames(30);
         p.Key(KeyCode::Backspace);  // and back to the start
         ASSERT_TRUE(p.Until([&] { return p.Mode() == GameModeEnum::TacticalMode && p.Timer() == 0; }, 20));
         p.PauseAt(0.5f);
         p.Switch("Urn", "Open");
         p.PauseAt(13.0f);
         p.Switch("TrafficLight", "Close");
         p.Win();
     }},
    {"level_25_fail_and_two_switches",
     {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25},
     [](Player& p) {
         p.Start();
         p.FailAndRewind();
         p.Tap({20, 20});  // a tap on nothing in particular
         p.PauseAt(0.5f);
         p.Switch("Fence", "Close");
         p.Switch("Ball", "Move");
         p.Win();
     }},
};

class RecordedSessions : public ::testing::Test {
protected:
    void SetUp() override {
        savedContent = Application::contentPath();
        savedData = Application::persistentDataPath();
        work = fs::temp_directory_path() / ("quen_sessions_" + std::to_string(::getpid()));
        fs::remove_all(work);
        fs::create_directories(work);
    }
    void TearDown() override {
        Application::SetContentPath(savedContent);
        Application::SetPersistentDataPath(savedData);
        fs::remove_all(work);
    }
    static bool Rerecord() {
        const char* v = std::getenv("QUEN_RERECORD_SESSIONS");
        return v && *v && std::string(v) != "0";
    }
    static std::string Replayed(const fs::path& file) {
        test_support::Outcome r = test_support::Run(
            std::string(QUEN_BINARY_DIR) + "/app/quenrith --replay " + test_support::Quoted(file.string()),
            /*withStderr=*/false);
        EXPECT_EQ(r.code, 0) << r.out;
        return r.out;
    }
    fs::path work;
    std::string savedContent, savedData;
};

}  // namespace

// The scripted player still makes the kept sessions, event for event.
TEST_F(RecordedSessions, ThePlayerMakesTheKeptSessions) {
    for (const Session& s : kSessions) {
        SCOPED_TRACE(s.name);
        fs::path data = work / s.name;
        fs::create_directories(data);
        std::string made;
        {
            Player player(data, s.openLevels);
            s.play(player);
            ASSERT_FALSE(HasFatalFailure());
            made = player.Finish();
        }
        const fs::path kept = kKept / (std::string(s.name) + ".json");
        if (Rerecord()) {
            fs::create_directories(kKept);
            ASSERT_TRUE(Storage::WriteFileAtomic(kept.string(), made));
            const fs::path hashes = kKept / (std::string(s.name) + ".hashes");
            ASSERT_TRUE(Storage::WriteFileAtomic(hashes.string(), Replayed(kept)));
            continue;
        }
        // A difference means the screens or the game changed: see the header to record again.
        EXPECT_EQ(made, Slurp(kept)) << "the session differs from " << kept;
    }
}

// Each kept session replays to the hashes kept beside it, once a game second.
TEST_F(RecordedSessions, EveryKeptSessionReplaysToItsKeptHashes) {
    for (const Session& s : kSessions) {
        SCOPED_TRACE(s.name);
        const fs::path file = kKept / (std::string(s.name) + ".json");
        const fs::path hashes = kKept / (std::string(s.name) + ".hashes");
        ASSERT_TRUE(fs::exists(file)) << file;
        const std::string kept = Slurp(hashes);
        ASSERT_FALSE(kept.empty()) << hashes;
        EXPECT_EQ(Replayed(file), kept);
    }
}
