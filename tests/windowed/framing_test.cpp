// Shipped levels drawn in windows of three shapes: every switchable object and
// every stretch of road inside the level's action area lies inside the picture
// (their bounds projected), and no object out of the picture throws its shadow
// into it (the dark shape at the right edge had a tree out of view as its
// caster). The pictures go to the temporary folder for looking at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/level/action_area.h"
#include "game/level/controller_levels.h"
#include "game/level/level.h"
#include "game/level/quenrith.h"
#include "game/objects/dynamic_object_game.h"
#include "game/objects/static_object_game.h"
#include "game/play/headless_play.h"
#include "platform/content.h"
#include "windowed/shipped_level.h"
#include "windowed/support.h"

using namespace engine;
using namespace windowed_test;

namespace {

struct Picture {
    int width, height;
};

// Where a world box lands on screen: the box of its corners' screen points, and
// whether all of them lie in front of the camera.
struct ScreenBox {
    float xMin = 1e9f, yMin = 1e9f, xMax = -1e9f, yMax = -1e9f;
    bool inFront = true;
};
ScreenBox Project(const Camera& camera, const Bounds& b) {
    ScreenBox s;
    for (int i = 0; i < 8; ++i) {
        const Vector3 c{(i & 1) ? b.max().x : b.min().x, (i & 2) ? b.max().y : b.min().y,
                        (i & 4) ? b.max().z : b.min().z};
        const Vector3 p = camera.WorldToScreenPoint(c);
        s.inFront = s.inFront && p.z > 0;
        s.xMin = std::min(s.xMin, p.x);
        s.xMax = std::max(s.xMax, p.x);
        s.yMin = std::min(s.yMin, p.y);
        s.yMax = std::max(s.yMax, p.y);
    }
    return s;
}
bool Inside(const ScreenBox& s, const Picture& p) {
    return s.inFront && s.xMin >= -0.5f && s.yMin >= -0.5f && s.xMax <= p.width + 0.5f &&
           s.yMax <= p.height + 0.5f;
}
bool Overlaps(const ScreenBox& s, const Picture& p) {
    return s.xMax > 0 && s.yMax > 0 && s.xMin < p.width && s.yMin < p.height;
}

// Whether any of a world box is in the camera's view (the six planes of its clip
// volume; a box reaching behind the camera can still be seen).
bool InView(const Camera& camera, const Bounds& b) {
    const Matrix4x4 vp = camera.projectionMatrix() * camera.worldToCameraMatrix();
    for (int i = 0; i < 3; ++i)
        for (float sign : {1.0f, -1.0f}) {
            float p[4];
            for (int col = 0; col < 4; ++col)
                p[col] = vp.at(3, col) + sign * vp.at(i, col);
            const float reach =
                b.extents.x * std::fabs(p[0]) + b.extents.y * std::fabs(p[1]) + b.extents.z * std::fabs(p[2]);
            if (p[0] * b.center.x + p[1] * b.center.y + p[2] * b.center.z + p[3] < -reach) return false;
        }
    return true;
}

// Where the shadow of a box falls on the street: its corners carried along the
// sun's direction down to the ground, within the depth of the action area (the
// band of pavements, roads and crossings in front of the houses, across the
// whole picture); false when none of it falls there.
bool StreetShadow(const Bounds& b, Vector3 sun, const Bounds& area, Bounds& out) {
    Vector3 lo{1e9f, 0, 1e9f}, hi{-1e9f, 0, -1e9f};
    for (int i = 0; i < 8; ++i) {
        const Vector3 c{(i & 1) ? b.max().x : b.min().x, (i & 2) ? b.max().y : b.min().y,
                        (i & 4) ? b.max().z : b.min().z};
        const Vector3 ground = c + sun * (std::max(c.y, 0.0f) / std::max(-sun.y, 1e-3f));
        lo = Vector3::Min(lo, {ground.x, 0, ground.z});
        hi = Vector3::Max(hi, {ground.x, 0, ground.z});
    }
    lo.z = std::max(lo.z, area.min().z);
    hi.z = std::min(hi.z, area.max().z);
    if (lo.z >= hi.z) return false;
    out = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
    return true;
}

class LevelFraming : public ShippedLevel {
protected:
    game::Level* OpenLevel(int id, int width, int height) {
        game::Quenrith* root = OpenShipped(id, width, height);
        return root && root->ControllerLevels() ? root->ControllerLevels()->CurrentLevel() : nullptr;
    }
};

TEST_F(LevelFraming, SwitchableObjectsAndTheAreasRoadsAreInViewAndNoShadowComesFromOutOfView) {
    const int levels[] = {2, 9, 10};
    const Picture pictures[] = {{1280, 720}, {720, 1280}, {1024, 768}};
    const std::string dir = TempDir("framing");
    for (const Picture& pic : pictures)
        for (int id : levels) {
            game::Level* level = OpenLevel(id, pic.width, pic.height);
            ASSERT_NE(level, nullptr) << id;
            const std::string where = "level " + std::to_string(id) + " at " + std::to_string(pic.width) +
                                      "x" + std::to_string(pic.height);
            PixelImage img = Shot();
            ASSERT_EQ(img.width, pic.width);
            EXPECT_TRUE(Png::Write(dir + "/level_" + std::to_string(id) + "_" + std::to_string(pic.width) +
                                       "x" + std::to_string(pic.height) + ".png",
                                   img));
            const Camera& camera = *Camera::main();
            Bounds area;
            ASSERT_TRUE(game::ActionArea::AreaOf(*level, area));

            // Every object the player can switch, whole.
            int switchable = 0;
            for (const auto& ref : level->basicObjectGames) {
                const game::BasicObjectGame* o = ref.get();
                if (!o || !o->IsCanInteract()) continue;
                ++switchable;
                std::vector<Renderer*> renderers;
                o->gameObject().GetComponentsInChildren(renderers, false);
                for (const Renderer* r : renderers) {
                    Bounds b;
                    if (r->enabled() && r->WorldBounds(b)) {
                        EXPECT_TRUE(Inside(Project(camera, b), pic))
                            << where << ": " << o->gameObject().name() << "/" << r->gameObject().name();
                    }
                }
            }
            EXPECT_GT(switchable, 0) << where;

            // Every road's surface, as far as the area reaches.
            int roads = 0;
            std::vector<game::DecorateObjectGame*> decor;
            level->gameObject().GetComponentsInChildren(decor, false);
            for (const game::DecorateObjectGame* d : decor) {
                if (d->NameObjectEnum() != game::NameObjectGameEnum::Road) continue;
                std::vector<Renderer*> renderers;
                d->gameObject().GetComponentsInChildren(renderers, false);
                for (const Renderer* r : renderers) {
                    Bounds b;
                    if (!r->WorldBounds(b)) continue;
                    const Vector3 lo = Vector3::Max(b.min(), area.min()),
                                  hi = Vector3::Min(b.max(), area.max());
                    if (lo.x > hi.x || lo.z > hi.z) continue;
                    ++roads;
                    const Bounds part{(lo + hi) * 0.5f,
                                      {(hi.x - lo.x) * 0.5f, b.extents.y, (hi.z - lo.z) * 0.5f}};
                    EXPECT_TRUE(Inside(Project(camera, part), pic))
                        << where << ": " << d->gameObject().name() << "/" << r->gameObject().name();
                }
            }
            EXPECT_GT(roads, 0) << where;

            // No still caster out of the picture throws a shadow onto the street in it.
            const Light* sun = nullptr;
            for (const Light* l : RenderingSystem::Get().lights())
                if (l->type == LightType::Directional) sun = l;
            ASSERT_NE(sun, nullptr);
            const Vector3 down = (sun->transform().rotation() * Vector3::forward()).normalized();
            for (const Renderer* r : RenderingSystem::Get().renderers()) {
                Bounds b;
                if (!r->castShadows || !r->gameObject().activeInHierarchy() || !r->WorldBounds(b)) continue;
                if (InView(camera, b)) continue;
                // Movers come into view and go out of it, their shadows with them.
                if (r->gameObject().GetComponentInParent<game::DynamicObjectGame>()) continue;
                Bounds onStreet;
                if (!StreetShadow(b, down, area, onStreet)) continue;
                const ScreenBox shadow = Project(camera, onStreet);
                EXPECT_FALSE(shadow.inFront && Overlaps(shadow, pic))
                    << where << ": " << r->gameObject().name() << " is out of view but its shadow is not";
            }
            TearDown();
        }
    std::filesystem::remove_all(dir);
}

TEST_F(LevelFraming, AResizeToPortraitKeepsTheSwitchableObjectsInView) {
    game::Level* level = OpenLevel(10, 1280, 720);
    ASSERT_NE(level, nullptr);
    window->Resize(720, 1280);
    Shot();
    const Camera& camera = *Camera::main();
    for (const auto& ref : level->basicObjectGames) {
        const game::BasicObjectGame* o = ref.get();
        if (!o || !o->IsCanInteract()) continue;
        std::vector<Renderer*> renderers;
        o->gameObject().GetComponentsInChildren(renderers, false);
        for (const Renderer* r : renderers) {
            Bounds b;
            if (r->enabled() && r->WorldBounds(b)) {
                EXPECT_TRUE(Inside(Project(camera, b), {720, 1280})) << o->gameObject().name();
            }
        }
    }
}

}  // namespace
