/*
 * Works out the world-space boxes the camera has to show for a level. AreaOf uses the box authored
 * beside the Level, or else merges one from interactable objects and walkers' paths; ViewTargets
 * puts that area first and adds a box for each interactable object. Two content checks back this
 * up: one on the authored size, one that walks the content folder for levels without an area.
 */
#include "game/level/action_area.h"

#include <filesystem>

#include "game/level/level.h"
#include "game/objects/people_object_game.h"
#include "platform/content.h"
#include "platform/rendering.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(ActionArea) {
    t.Field("center", &ActionArea::center);
    t.Field("size", &ActionArea::size);
    t.Check([](const ActionArea& a, CheckContext& ctx) {
        // Written as a negated conjunction so that a NaN size is reported too, since comparisons
        // with NaN are false.
        if (!(a.size.x > 0.1f && a.size.y >= 0 && a.size.z > 0.1f))
            ctx.Problem("size", "needs a width and a depth of more than 0.1 and a height of at least 0");
    });
}

Bounds ActionArea::WorldBounds() const {
    // Bounds holds half sizes: a size of {20, 2, 12} becomes extents of {10, 1, 6} before the
    // transform is applied.
    return TransformBounds(transform().localToWorldMatrix(), {center, size * 0.5f});
}

namespace {

// --check-content: every level names its area. The content folder is walked for
// templates whose root holds a Level, so a level not yet in a catalogue is
// checked too.
void CheckLevelsHaveAnArea(std::vector<ContentProblem>& problems) {
    namespace fs = std::filesystem;
    const fs::path root(Application::contentPath());
    std::error_code ec;
    // The error_code forms report failure through ec instead of throwing, so a missing content
    // folder simply ends the loop.
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code kind;
        if (it->path().extension() != ".json" || !it->is_regular_file(kind)) continue;
        // Content names are relative to the root and use forward slashes on every platform, as in
        // "prefabs/managers.json".
        const std::string name = it->path().lexically_relative(root).generic_string();
        std::vector<ContentProblem> ignored;  // the file's own problems are reported by the main check
        auto prefab = Content::LoadPrefab(name, &ignored);
        if (!prefab || !prefab->tree().is_object() || !prefab->tree().contains("components")) continue;
        // Both flags are gathered before the test, so the order of the components does not matter.
        bool level = false, area = false;
        for (const Json& c : prefab->tree()["components"]) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
            level = level || c["type"] == "Level";
            area = area || c["type"] == "ActionArea";
        }
        if (level && !area)
            problems.push_back({name, "", "Level", "",
                                "names no area to keep in view: add an ActionArea beside the Level (the "
                                "roads, crossings and switchable objects that must stay on screen)"});
    }
}
[[maybe_unused]] const bool g_areasChecked =
    (Content::RegisterChecker("action areas", CheckLevelsHaveAnArea), true);

// The box around what an object shows (its active renderers), or a unit box at
// its place when it shows nothing.
Bounds ShownBounds(const GameObject& go) {
    std::vector<Renderer*> renderers;
    go.GetComponentsInChildren(renderers, false);
    Bounds all{go.transform().position(), {0.5f, 0.5f, 0.5f}};
    bool any = false;
    for (const Renderer* r : renderers) {
        Bounds b;
        if (!r->enabled() || !r->WorldBounds(b)) continue;
        // The first visible renderer replaces the unit box instead of growing it, so the object's
        // origin is not pulled into the result.
        all = any ? Encapsulate(all, b) : b;
        any = true;
    }
    return all;
}

}  // namespace

bool ActionArea::AreaOf(const Level& level, Bounds& out) {
    if (const ActionArea* area = level.gameObject().GetComponent<ActionArea>()) {
        out = area->WorldBounds();
        return true;
    }
    bool any = false;
    auto add = [&](const Bounds& b) {
        // The first box overwrites `out`, so the caller's initial value never counts; with no box
        // at all `out` stays untouched.
        out = any ? Encapsulate(out, b) : b;
        any = true;
    };
    for (const auto& ref : level.basicObjectGames) {
        const BasicObjectGame* o = ref.get();
        if (!o) continue;
        if (o->IsCanInteract()) add(ShownBounds(o->gameObject()));
        if (const auto* walker = dynamic_cast<const PeopleObjectGame*>(o))
            for (const Vector3& p : walker->pathMove)
                add({p, {0.5f, 1, 0.5f}});
    }
    // Extents are half sizes, so every face moves out by 2: a box 10 wide becomes 14. This is done
    // once, after merging.
    if (any) out.extents = out.extents + Vector3{2, 2, 2};
    return any;
}

std::vector<Bounds> ActionArea::ViewTargets(const Level& level) {
    std::vector<Bounds> targets;
    Bounds area;
    if (AreaOf(level, area)) targets.push_back(area);
    for (const auto& ref : level.basicObjectGames)
        if (const BasicObjectGame* o = ref.get(); o && o->IsCanInteract())
            targets.push_back(ShownBounds(o->gameObject()));
    return targets;
}

}  // namespace game
