// What a browser test may ask the page: where a player would touch to reach a
// widget, a scene object or the tutorial tip on screen, and which screens are up.
// Only places come back, as fractions of the canvas from its top-left corner
// ("x y"), or "" when there is no such place; the test touches the page itself,
// so every action goes through the browser's touch events as a player's does.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cstdio>
#include <string>

#include "game/play/player_taps.h"
#include "game/play/tip_taps.h"
#include "game/screens/widget_lookup.h"
#include "game/tips/situational_tips_controller.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace {

using namespace engine;

std::string& Answer() {
    static std::string answer;
    return answer;
}

const char* Place(bool found, Vector2 p) {
    if (!found || UiScreen::width() <= 0 || UiScreen::height() <= 0) {
        Answer().clear();
    } else {
        char text[64];
        std::snprintf(text, sizeof text, "%.5f %.5f", p.x / static_cast<float>(UiScreen::width()),
                      1.0f - p.y / static_cast<float>(UiScreen::height()));
        Answer() = text;
    }
    return Answer().c_str();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* quen_widget_point(const char* path) {
    game::WidgetLookup w = game::FindWidget(path);
    Vector2 p;
    return Place(w.widget && game::TapPointOf(*w.widget, p), p);
}

EMSCRIPTEN_KEEPALIVE const char* quen_object_point(const char* name) {
    GameObject* go = GameObject::Find(name);
    Vector2 p;
    return Place(go && game::ObjectTapPoint(*go, p), p);
}

// Only once the tip may be dismissed: a touch before that does nothing.
EMSCRIPTEN_KEEPALIVE const char* quen_tip_point() {
    game::SituationalTipsController* c = game::SituationalTipsController::TryInstance();
    Vector2 p;
    return Place(c && game::TipOnScreen() && c->IsCanHide() && !c->IsDismissing() && game::TipTapPoint(p), p);
}

EMSCRIPTEN_KEEPALIVE int quen_screen_shown(const char* typeName) {
    game::GUIScreen* s = game::FindScreenByTypeName(typeName);
    return s && s->IsShowed() ? 1 : 0;
}

}  // extern "C"

#endif
