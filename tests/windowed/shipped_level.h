// An offscreen window with a level of the shipped content opened in it as the
// game opens one; the content folder goes back to what it was afterwards.
#pragma once

#include <string>

#include "game/level/quenrith.h"
#include "game/play/headless_play.h"
#include "platform/content.h"
#include "windowed/offscreen.h"

namespace windowed_test {

class ShippedLevel : public Offscreen {
protected:
    void SetUp() override { savedContent_ = engine::Application::contentPath(); }
    void TearDown() override {
        Offscreen::TearDown();
        engine::Application::SetContentPath(savedContent_);
    }
    // Opens a window of width x height (unless one is open) and level `id` in it,
    // with a few frames run; the game root, or null.
    game::Quenrith* OpenShipped(int id, int width, int height) {
        if (!window) Open(width, height);
        engine::Application::SetContentPath(QUEN_SOURCE_CONTENT_DIR);
        game::Quenrith* root = game::OpenLevelScene(*engine, "scenes/game.json", id, 1.0 / 60);
        engine->RunFrames(3);
        return root;
    }

private:
    std::string savedContent_;
};

}  // namespace windowed_test
