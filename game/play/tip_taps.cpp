/*
 * Finds points in the window that reach the current tip's buttons and queues taps there. Both
 * searches start from TipReady; one asks for the key button's own tap point, the other tries fixed
 * places until a raycast leads to the background button. The tap functions only queue input, so
 * the caller must run a frame before looking for a result.
 */
#include "game/play/tip_taps.h"

#include "game/screens/widget_lookup.h"
#include "game/tips/situational_tip.h"
#include "game/tips/situational_tips_controller.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace game {

using namespace engine;

namespace {
// Readiness is judged by ShownTip, the configured record, but the object returned is CurrentTip,
// the component that holds the buttons and the mask.
SituationalTip* TipReady(std::string* why) {
    SituationalTipsController* tips = SituationalTipsController::TryInstance();
    if (!tips || !tips->ShownTip()) {
        if (why) *why = "no tip on screen";
        return nullptr;
    }
    return tips->CurrentTip();
}
}  // namespace

const AddSituationalTips* TipOnScreen() {
    SituationalTipsController* tips = SituationalTipsController::TryInstance();
    return tips ? tips->ShownTip() : nullptr;
}

// The point is meaningful only when this returns true.
bool TipTapPoint(Vector2& point, std::string* why) {
    SituationalTip* tip = TipReady(why);
    if (!tip) return false;
    Button* button = tip->KeyButton();
    if (!button) {
        if (why) *why = "the tip has no button to tap";
        return false;
    }
    return TapPointOf(button->gameObject(), point, why);
}

bool BesideTipPoint(Vector2& point, std::string* why) {
    SituationalTip* tip = TipReady(why);
    if (!tip) return false;
    Button* background = tip->Control().endShowButton.get();
    RectTransform* hole = tip->Control().MaskRectTransform();
    if (!background) {
        if (why) *why = "the tip has no background";
        return false;
    }
    const Rect holeRect = hole ? hole->GetWorldRect() : Rect{};
    const float w = static_cast<float>(UiScreen::width()), h = static_cast<float>(UiScreen::height());
    // Round the window's edge first, where nothing of the tip but its dimmed layer lies.
    const Vector2 tries[] = {{0.08f, 0.5f},  {0.92f, 0.5f},  {0.5f, 0.08f},  {0.5f, 0.92f}, {0.08f, 0.08f},
                             {0.92f, 0.92f}, {0.08f, 0.92f}, {0.92f, 0.08f}, {0.3f, 0.3f},  {0.7f, 0.7f}};
    UiSystem& ui = Engine::Current().System<UiSystem>();
    for (Vector2 f : tries) {
        // The tries are fractions of the window: in 1280 x 720 the first one becomes (102.4, 360).
        Vector2 p{f.x * w, f.y * h};
        if (holeRect.Contains(p)) continue;
        Graphic* hit = ui.Raycast(p);
        // The graphic under the point need not be the button itself, so the object that would
        // receive the click is compared, not the graphic that was hit.
        if (hit && EventSystem::FindClickTarget(&hit->gameObject()) == &background->gameObject()) {
            point = p;
            return true;
        }
    }
    if (why) *why = "no place beside the hole reaches the tip's background";
    return false;
}

bool TapTip(std::string* why) {
    Vector2 p;
    if (!TipTapPoint(p, why)) return false;
    Input::InjectTap(p.x, p.y);
    return true;
}

bool TapBesideTip(std::string* why) {
    Vector2 p;
    if (!BesideTipPoint(p, why)) return false;
    Input::InjectTap(p.x, p.y);
    return true;
}

}  // namespace game
