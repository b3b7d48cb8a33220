// The window's play overlay, driven headless: a player opens the first level,
// watches it go wrong, rewinds, opens the hatch, resumes and wins.
#include <gtest/gtest.h>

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
