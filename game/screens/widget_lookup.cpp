#include "game/screens/widget_lookup.h"

#include "game/screens/gui_controller.h"
#include "platform/ui.h"

namespace game {

using namespace engine;

namespace {

GameObject* FindByName(GameObject& root, std::string_view name) {
    for (size_t i = 0; i < root.childCount(); ++i) {
        GameObject* c = root.child(i);
        if (c->name() == name) return c;
    }
    for (size_t i = 0; i < root.childCount(); ++i)
        if (GameObject* found = FindByName(*root.child(i), name)) return found;
    return nullptr;
}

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
    std::string screenName = path.substr(0, slash);
    out.screen = FindScreenByTypeName(screenName);
    if (!out.screen) {
        out.error = "no screen " + screenName + " in the scene's screen manager";
        return out;
    }
    GameObject& root = out.screen->gameObject();
    if (slash == std::string::npos) {
        out.widget = &root;
        return out;
    }
    std::string rest = path.substr(slash + 1);
    if (Transform* t = root.transform().Find(rest)) {
        out.widget = &t->gameObject();
    } else if (rest.find('/') == std::string::npos) {
        out.widget = FindByName(root, rest);
    }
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
    point = r.center();
    Graphic* hit = Engine::Current().System<UiSystem>().Raycast(point);
    if (!hit) return fail("nothing catches a tap at its centre");
    GameObject* target = EventSystem::FindClickTarget(&hit->gameObject());
    if (IsBelow(&hit->gameObject(), &widget) || target == &widget) return true;
    return fail("covered by " + hit->gameObject().path());
}

}  // namespace game
