/*
 * Resolves a textual path to a scene object and works out where a tap would reach it. FindWidget
 * splits off the first part, takes it as a screen class or else as a root object's name, and looks
 * up the rest below it, first directly and then through FindBelow. TapPointOf then checks the
 * found object against the real raycast, so a covered widget is reported instead of tapped.
 */
#include "game/screens/widget_lookup.h"

#include <vector>

#include "game/screens/gui_controller.h"
#include "platform/ui.h"

namespace game {

using namespace engine;

namespace {

// The object the relative path leads to from the nearest object below `root` it
// resolves from (breadth first).
GameObject* FindBelow(GameObject& root, std::string_view path) {
    // The root itself is not tried here, because FindWidget has already done so. Going level by
    // level makes the shallowest match win; within a level the earlier child wins.
    std::vector<GameObject*> level{&root};
    while (!level.empty()) {
        std::vector<GameObject*> next;
        for (GameObject* g : level)
            for (size_t i = 0; i < g->childCount(); ++i) {
                GameObject* c = g->child(i);
                if (Transform* t = c->transform().Find(path)) return &t->gameObject();
                next.push_back(c);
            }
        level = std::move(next);
    }
    return nullptr;
}

// An object counts as below itself, so a graphic on the widget's own object passes.
bool IsBelow(const GameObject* g, const GameObject* root) {
    for (; g; g = g->parent())
        if (g == root) return true;
    return false;
}

}  // namespace

GUIScreen* FindScreenByTypeName(const std::string& typeName) {
    GUIController* gui = GUIController::TryInstance();
    return gui ? gui->FoundScreenByName(typeName) : nullptr;
}

WidgetLookup FindWidget(const std::string& path) {
    WidgetLookup out;
    size_t slash = path.find('/');
    // Without a slash `slash` is npos, and substr then yields the whole path as the name.
    std::string screenName = path.substr(0, slash);
    out.screen = FindScreenByTypeName(screenName);
    // A scene without screens (the privacy gate) is reached by the name of its root object.
    GameObject* sceneRoot = out.screen ? nullptr : GameObject::Find(screenName);
    if (!out.screen && !sceneRoot) {
        out.error = "no screen " + screenName + " in the scene's screen manager";
        return out;
    }
    GameObject& root = out.screen ? out.screen->gameObject() : *sceneRoot;
    if (slash == std::string::npos) {
        out.widget = &root;
        return out;
    }
    std::string rest = path.substr(slash + 1);
    if (Transform* t = root.transform().Find(rest))
        out.widget = &t->gameObject();
    else
        out.widget = FindBelow(root, rest);
    if (!out.widget) out.error = "no widget \"" + rest + "\" in " + screenName;
    return out;
}

bool TapPointOf(GameObject& widget, Vector2& point, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why) *why = widget.path() + ": " + reason;
        return false;
    };
    if (!widget.activeInHierarchy()) return fail("not shown");
    auto* rt = dynamic_cast<RectTransform*>(&widget.transform());
    if (!rt) return fail("not a widget (no rect transform)");
    Rect r = rt->GetWorldRect();
    if (r.width <= 0 || r.height <= 0) return fail("has no area");
    // Written before the remaining checks, so `point` may have changed even when the result is
    // false.
    point = r.center();
    // The right and top limits are exclusive: at a width of 1080, x = 1079.5 passes and 1080
    // fails.
    if (point.x < 0 || point.y < 0 || point.x >= UiScreen::width() || point.y >= UiScreen::height())
        return fail("outside the window");
    Graphic* hit = Engine::Current().System<UiSystem>().Raycast(point);
    if (!hit) return fail("nothing catches a tap at its centre");
    GameObject* target = EventSystem::FindClickTarget(&hit->gameObject());
    // Either the hit graphic lies in the widget's subtree, or the click it would cause is routed
    // to the widget.
    if (IsBelow(&hit->gameObject(), &widget) || target == &widget) return true;
    return fail("covered by " + hit->gameObject().path());
}

}  // namespace game
