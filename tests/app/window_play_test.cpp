// The window's play overlay, driven headless: a player opens the first level,
// watches it go wrong, rewinds, opens the hatch, resumes and wins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/window_play.h"
#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/quenrith.h"
#include "game/profile/data_manager.h"
#include "platform/content.h"
#include "platform/input.h"
#include "platform/rendering.h"

using namespace engine;
using game::GameModeEnum;

namespace {

struct WindowPlayTest : ::testing::Test {
    std::filesystem::path data;
    std::string savedContent, savedData;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<app::WindowPlay> play;

    void SetUp() override {
        savedContent = Application::contentPath();
        savedData = Application::persistentDataPath();
        data = std::filesystem::temp_directory_path() / ("quen_window_play_" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        Application::SetContentPath(QUEN_SOURCE_CONTENT_DIR);
        Application::SetPersistentDataPath(data.string());
        Content::ClearCache();
        engine = std::make_unique<Engine>();
        for (const char* name : {"menu", "loading", "game"})
            SceneManager::Register(name, Content::SceneFromFile(std::string("scenes/") + name + ".json"));
        SceneManager::LoadScene("menu");
        play = std::make_unique<app::WindowPlay>();
        Frames(2);
        play->OpenLastLevel();
    }
    void TearDown() override {
        play.reset();
        engine.reset();
        Content::ClearCache();
        Application::SetContentPath(savedContent);
        Application::SetPersistentDataPath(savedData);
        std::filesystem::remove_all(data);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine->Frame(1.0 / 60.0);
            if (play) play->AfterFrame();
        }
    }
    // Runs frames until `done` holds, at most `seconds` of game time.
    template <class F>
    bool FramesUntil(F done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i)
            Frames(1);
        return done();
    }
    GameModeEnum Mode() { return game::Quenrith::Instance()->ControllerGameMode()->CurrentGameMode(); }
    void Key(KeyCode k) {
        Input::InjectKey(k);
        Frames(2);
    }
    Transform* Named(const std::string& name) {
        for (auto* t : FindObjectsOfType<Transform>())
            if (t->gameObject().name() == name) return t;
        return nullptr;
    }

    // ---- A player with a game pad (number kPad). ----
    static constexpr int kPad = 3;
    void PadPress(PadButton b) {
        Input::QueuePadButton(kPad, b, true);
        Frames(1);
        Input::QueuePadButton(kPad, b, false);
        Frames(2);
    }
    // Steers the cursor onto a screen point as a player would: full tilt while far,
    // gently when close; false when it never gets there.
    bool SteerTo(Vector2 target) {
        const float dz = InputSystem::kDeadZone;
        const float fullStep = InputSystem::kCursorSpeed * static_cast<float>(Screen::height()) / 60.0f;
        for (int i = 0; i < 600; ++i) {
            PadCursor c = Input::padCursor();
            Vector2 delta = target - (c.visible ? c.position : Vector2{-1e4f, -1e4f});
            if (c.visible && delta.magnitude() < 1.5f) {
                Input::QueuePadAxis(kPad, PadAxis::LeftX, 0);
                Input::QueuePadAxis(kPad, PadAxis::LeftY, 0);
                Frames(1);
                return true;
            }
            if (!c.visible) delta = {1, 0};
            float want = std::min(delta.magnitude(), fullStep);
            float m = dz + std::sqrt(want / fullStep) * (1 - dz);
            Vector2 dir = delta / delta.magnitude();
            Input::QueuePadAxis(kPad, PadAxis::LeftX, dir.x * m);
            Input::QueuePadAxis(kPad, PadAxis::LeftY, -dir.y * m);  // a pad's y points down
            Frames(1);
        }
        return false;
    }
};

}  // namespace

TEST_F(WindowPlayTest, APlayerLosesRewindsSwitchesAndWins) {
    ASSERT_TRUE(FramesUntil([&] { return play->ShowsBriefing(); }, 5)) << "no briefing";
    EXPECT_EQ(game::GameManager::Instance()->CurrentIdLevel(), 2);
    Key(KeyCode::Space);  // the briefing's start
    EXPECT_FALSE(play->ShowsBriefing());
    EXPECT_EQ(Mode(), GameModeEnum::VideoMode);

    // Left alone, the van hits the girl.
    ASSERT_TRUE(FramesUntil([&] { return Mode() == GameModeEnum::FailMode; }, 10));
    FramesUntil([&] { return !play->Message().empty(); }, 3);
    EXPECT_FALSE(play->Message().empty());

    Key(KeyCode::Backspace);  // rewind to the start, then tactical mode
    ASSERT_TRUE(FramesUntil([&] { return Mode() == GameModeEnum::TacticalMode; }, 20));

    // A tap on the hatch opens its two states; the second one costs energy.
    Transform* hatch = nullptr;
    for (auto* t : FindObjectsOfType<Transform>())
        if (t->gameObject().name() == "Hatch") hatch = t;
    ASSERT_NE(hatch, nullptr);
    Vector3 s = Camera::main()->WorldToScreenPoint(hatch->position());
    Input::InjectTap(s.x, s.y);
    Frames(3);
    ASSERT_TRUE(play->ShowsStates());
    int before = game::DataManager::Instance()->Energy();
    ASSERT_NE(play->StateButton(1), nullptr);
    play->StateButton(1)->Press();
    EXPECT_FALSE(play->ShowsStates());
    EXPECT_LT(game::DataManager::Instance()->Energy(), before);

    Key(KeyCode::Space);  // resume
    EXPECT_EQ(Mode(), GameModeEnum::VideoMode);
    ASSERT_TRUE(FramesUntil([&] { return Mode() == GameModeEnum::WinMode; }, 20));
    Frames(1);
    EXPECT_TRUE(game::DataManager::Instance()->IsLevelCompleted(3));  // the next level is open

    Key(KeyCode::Return);  // on to it
    ASSERT_TRUE(FramesUntil(
        [&] { return game::GameManager::Instance()->CurrentIdLevel() == 3 && play->ShowsBriefing(); }, 8));
}

// The same level with a game pad alone: Start pauses, the stick brings the cursor
// onto the hatch and A opens its states, A on the paid state switches it, and
// Start plays on to the win.
TEST_F(WindowPlayTest, APadPlayerPausesSwitchesTheHatchWithTheCursorAndResumesToAWin) {
    Input::QueuePadConnected(kPad, true);
    ASSERT_TRUE(FramesUntil([&] { return play->ShowsBriefing(); }, 5)) << "no briefing";
    PadPress(PadButton::A);  // no cursor yet: A presses Return, the briefing's start
    ASSERT_FALSE(play->ShowsBriefing());
    EXPECT_EQ(Mode(), GameModeEnum::VideoMode);
    Frames(20);
    PadPress(PadButton::Start);
    ASSERT_EQ(Mode(), GameModeEnum::TacticalMode);

    Transform* hatch = Named("Hatch");
    ASSERT_NE(hatch, nullptr);
    Vector3 s = Camera::main()->WorldToScreenPoint(hatch->position());
    ASSERT_TRUE(SteerTo({s.x, s.y}));
    PadPress(PadButton::A);
    ASSERT_TRUE(play->ShowsStates()) << "A at the cursor taps the hatch";

    const int before = game::DataManager::Instance()->Energy();
    Button* paid = play->StateButton(1);
    ASSERT_NE(paid, nullptr);
    Rect r = static_cast<RectTransform*>(&paid->transform())->GetWorldRect();
    ASSERT_TRUE(SteerTo(r.center()));
    PadPress(PadButton::A);
    EXPECT_FALSE(play->ShowsStates());
    EXPECT_LT(game::DataManager::Instance()->Energy(), before);

    PadPress(PadButton::Start);
    EXPECT_EQ(Mode(), GameModeEnum::VideoMode);
    ASSERT_TRUE(FramesUntil([&] { return Mode() == GameModeEnum::WinMode; }, 20));
}

// The wheel brings the street a little closer, no closer than the limit, and a tap
// still lands on what the closer view shows.
TEST_F(WindowPlayTest, TheWheelZoomsTheLevelALittleAndTapsFollowTheZoom) {
    ASSERT_TRUE(FramesUntil([&] { return play->ShowsBriefing(); }, 5));
    Key(KeyCode::Space);
    Frames(10);
    Key(KeyCode::Pause);
    ASSERT_EQ(Mode(), GameModeEnum::TacticalMode);
    Input::QueueScroll(30);
    Frames(60);
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->zoom, 1.6f, 1e-3f);

    Transform* hatch = Named("Hatch");
    ASSERT_NE(hatch, nullptr);
    Vector3 s = camera->WorldToScreenPoint(hatch->position());
    Input::InjectTap(s.x, s.y);
    Frames(3);
    EXPECT_TRUE(play->ShowsStates());

    Input::QueueScroll(-30);
    Frames(60);
    EXPECT_NEAR(camera->zoom, 1.0f, 1e-3f);
}
