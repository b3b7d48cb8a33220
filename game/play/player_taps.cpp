/*
 * Turns a widget path or a scene object into a screen point and injects a tap there. An object's
 * point comes from trying spots on its collider until one is clear of widgets and picks that
 * object. On failure nothing is injected and the reason goes to the caller's string, if there is
 * one.
 */
#include "game/play/player_taps.h"

#include "game/screens/widget_lookup.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace game {

using namespace engine;

bool TapWidget(const std::string& path, std::string* why) {
    WidgetLookup w = FindWidget(path);
    if (!w.widget) {
        if (why) *why = w.error;
        return false;
    }
    Vector2 p;
    if (!TapPointOf(*w.widget, p, why)) return false;
    Input::InjectTap(p.x, p.y);
    return true;
}

namespace {

// Climbs from the picked component through its parents, so hitting a child's collider counts as
// hitting the object.
bool Reaches(Component* picked, const GameObject& object) {
    for (const GameObject* g = picked ? &picked->gameObject() : nullptr; g; g = g->parent())
        if (g == &object) return true;
    return false;
}

}  // namespace

bool ObjectTapPoint(GameObject& object, Vector2& point, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why) *why = object.name() + ": " + reason;
        return false;
    };
    Camera* cam = Camera::main();
    if (!cam) return fail("no main camera");
    if (!object.activeInHierarchy()) return fail("not in the scene");
    Collider* collider = object.GetComponentInChildren<Collider>();
    // Without a collider the extents are zero and all nine trial points fall on the object's
    // position.
    Bounds b = collider ? collider->bounds() : Bounds{object.transform().position(), {}};
    // The middle first, then points towards the sides of the collider, as a player
    // taps what is visible of it.
    const float f[][3] = {{0, 0, 0},    {0, 0.5f, 0},  {0, -0.5f, 0},      {0.5f, 0, 0},        {-0.5f, 0, 0},
                          {0, 0, 0.5f}, {0, 0, -0.5f}, {0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, -0.5f}};
    UiSystem& ui = Engine::Current().System<UiSystem>();
    std::string blocked;
    for (const auto& k : f) {
        Vector3 world = b.center + Vector3(b.extents.x * k[0], b.extents.y * k[1], b.extents.z * k[2]);
        Vector3 s = cam->WorldToScreenPoint(world);
        Vector2 p{s.x, s.y};
        // A depth of zero or less lies behind the camera, where the projected x and y mean
        // nothing.
        if (s.z <= 0 || p.x < 0 || p.y < 0 || p.x >= UiScreen::width() || p.y >= UiScreen::height()) continue;
        // Widgets are tested before the scene, and the last obstacle met becomes the reported
        // reason.
        if (Graphic* g = ui.Raycast(p)) {
            blocked = "under " + g->gameObject().path();
            continue;
        }
        Component* picked = Physics::PickAtScreenPoint(p);
        if (Reaches(picked, object)) {
            point = p;
            return true;
        }
        blocked = picked ? "behind " + picked->gameObject().name() : "not hit by a tap";
    }
    return fail(blocked.empty() ? "off screen" : blocked);
}

bool TapObject(GameObject& object, std::string* why) {
    Vector2 p;
    if (!ObjectTapPoint(object, p, why)) return false;
    Input::InjectTap(p.x, p.y);
    return true;
}

}  // namespace game
