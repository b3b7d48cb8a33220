#include "app/session.h"

#include <string>

#include "game/core/open_level.h"
#include "game/play/level_start.h"
#include "platform/content.h"
#include "platform/scene.h"

namespace app {

using namespace engine;

void RegisterScenes() {
    for (const char* name : {"policy", "menu", "loading", "game"})
        Content::RegisterScene(name, std::string("scenes/") + name + ".json");
}

Session::Session(const Options& o) : playLevel_(o.playLevel) {}

Session::~Session() = default;

void Session::Start() {
    RegisterScenes();
    // --play-level: the game scene with that level, as a chosen level starts, and the
    // level set going once it stands, past its intro, title and briefing.
    if (playLevel_ >= 0)
        game::OpenLevel(playLevel_, game::LevelEntry::Direct);
    else
        SceneManager::LoadScene(0);
}

void Session::AfterFrame() {
    if (playLevel_ >= 0 && !levelStarted_) levelStarted_ = game::StartLevelAtOnce();
}

}  // namespace app
