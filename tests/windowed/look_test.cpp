// How a level looks at a glance: a paused level shows at once what can be
// switched (a glow around each such object), and characters and cars stand on
// soft contact shadows. QUEN_KEEP_PICTURES=<folder> keeps the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/level.h"
#include "game/level/quenrith.h"
#include "game/play/headless_play.h"
#include "platform/content.h"
#include "platform/input.h"
#include "windowed/shipped_level.h"
#include "windowed/support.h"

using namespace engine;
using namespace windowed_test;

namespace {

class Look : public ShippedLevel {
protected:
    // Presses Space as a player does (it starts the level from its briefing and
    // pauses and resumes it) until the level is in `mode`; false after ten seconds.
    bool PressSpaceUntil(game::Quenrith& root, game::GameModeEnum mode) {
        // Twenty frames a second: the screens' own timing, in fewer frames.
        for (int frame = 0; frame < 200; ++frame) {
            if (root.ControllerGameMode()->CurrentGameMode() == mode) return true;
            if (frame % 10 == 9) Input::InjectKey(KeyCode::Space);
            engine->Frame(1.0 / 20);
        }
        return false;
    }
    // Where the picture goes for a look (QUEN_KEEP_PICTURES names a folder).
    void Keep(const PixelImage& img, const std::string& name) {
        if (const char* dir = std::getenv("QUEN_KEEP_PICTURES"))
            Png::Write(std::string(dir) + "/" + name, img);
    }
};

// Pixels of the glow's yellow on and around an object (its renderers' box on
// screen, 20 pixels more on each side).
int GlowPixels(const PixelImage& img, const GameObject& go) {
    std::vector<Renderer*> renderers;
    go.GetComponentsInChildren(renderers, true);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Renderer* r : renderers) {
        Bounds b;
        if (!r->WorldBounds(b)) continue;
        for (int i = 0; i < 8; ++i) {
            const Vector2 p = Projected({(i & 1) ? b.max().x : b.min().x, (i & 2) ? b.max().y : b.min().y,
                                         (i & 4) ? b.max().z : b.min().z});
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    int n = 0;
    for (int y = std::max(0, static_cast<int>(y0) - 20); y < std::min(img.height, static_cast<int>(y1) + 20);
         ++y)
        for (int x = std::max(0, static_cast<int>(x0) - 20);
             x < std::min(img.width, static_cast<int>(x1) + 20); ++x) {
            const Color c = PixelAt(img, x, y);
            if (c.r > 0.85f && c.g > 0.7f && c.b < 0.45f) ++n;
        }
    return n;
}

TEST_F(Look, APausedLevelShowsItsSwitchableObjectsOutlined) {
    game::Quenrith* root = OpenShipped(10, 960, 540);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(PressSpaceUntil(*root, game::GameModeEnum::VideoMode));
    engine->RunFrames(30);  // the briefing has faded away
    const PixelImage playing = Shot();
    ASSERT_TRUE(PressSpaceUntil(*root, game::GameModeEnum::TacticalMode));
    engine->RunFrames(10);
    const PixelImage paused = Shot();
    Keep(playing, "look_playing.png");
    Keep(paused, "look_paused.png");
    int switchable = 0;
    for (const auto& ref : root->ControllerLevels()->CurrentLevel()->basicObjectGames) {
        const game::BasicObjectGame* o = ref.get();
        if (!o || !o->IsCanInteract()) continue;
        ++switchable;
        // A glow around it while paused, none while it plays.
        EXPECT_GT(GlowPixels(paused, o->gameObject()), 80) << o->gameObject().name();
        EXPECT_LT(GlowPixels(playing, o->gameObject()), 10) << o->gameObject().name();
    }
    EXPECT_GT(switchable, 0);
}

TEST_F(Look, CarsAndPeopleStandOnSoftContactShadows) {
    game::Quenrith* root = OpenShipped(2, 960, 540);
    ASSERT_NE(root, nullptr);
    QualitySettings::SetShadows(
        ShadowQuality::Disable);  // the sun casts nothing: only contact shadows are left
    root->ControllerLevels()->StartLevel();
    engine->RunFrames(60);
    const PixelImage img = Shot();
    Keep(img, "look_contact_shadows.png");
    auto brightness = [&](Vector3 at) {
        const Color c = PatchAt(img, Projected(at));
        return c.r + c.g + c.b;
    };
    for (const char* name : {"Van", "Girl"}) {
        GameObject* go = nullptr;
        for (const auto& ref : root->ControllerLevels()->CurrentLevel()->basicObjectGames)
            if (ref && ref->gameObject().name() == name) go = &ref->gameObject();
        ASSERT_NE(go, nullptr) << name;
        const Vector3 p = go->transform().position();
        const Vector3 side = go->transform().rotation() * Vector3::right();
        const float halfWidth = std::string(name) == "Van" ? 1.2f : 0.36f;
        // Just beside it on the ground: darker than the same ground two metres off,
        // softest at the rim.
        const float beside = brightness(p + side * halfWidth), away = brightness(p + side * (halfWidth + 2));
        EXPECT_LT(beside, away * 0.93f) << name;
    }
}
}  // namespace
