#include "app/session.h"

#include <string>

#include "app/window_play.h"
#include "game/core/open_level.h"
#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/quenrith.h"
#include "platform/content.h"
#include "platform/scene.h"

namespace app {

using namespace engine;

void RegisterScenes() {
    for (const char* name : {"menu", "loading", "game"})
        SceneManager::Register(name, Content::SceneFromFile(std::string("scenes/") + name + ".json"));
}

Session::Session(const Options& o) : playLevel_(o.playLevel) {
    if (playLevel_ < 0) play_ = std::make_unique<WindowPlay>();
}

Session::~Session() = default;

void Session::Start() {
    RegisterScenes();
    // --play-level: the game scene with that level, as a chosen level starts, and the
    // level set going once it stands (no briefing screen starts it on this path).
    if (playLevel_ >= 0)
        game::OpenLevel(playLevel_, game::LevelEntry::Direct);
    else
        SceneManager::LoadScene(0);
}

void Session::AfterFrame() {
    if (playLevel_ >= 0 && !levelStarted_) {
        game::Quenrith* root = FindObjectOfType<game::Quenrith>();
        game::ControllerLevels* levels = root ? root->ControllerLevels() : nullptr;
        if (levels && levels->CurrentLevel() && root->ControllerGameMode()) {
            levelStarted_ = true;
            if (root->ControllerGameMode()->CurrentGameMode() == game::GameModeEnum::None)
                levels->StartLevel();
        }
    }
    if (play_) play_->AfterFrame();
}

}  // namespace app
