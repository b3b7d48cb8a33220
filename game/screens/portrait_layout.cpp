/*
 * Switches a RectTransform between two placements as the window turns. Awake() captures the
 * authored values, and Apply() does nothing until that has happened. From then on LateUpdate()
 * compares the window's orientation with the one last applied and calls Apply() only when they
 * differ.
 */
#include "game/screens/portrait_layout.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(PortraitLayout) {
    t.Field("anchorMin", &PortraitLayout::anchorMin);
    t.Field("anchorMax", &PortraitLayout::anchorMax);
    t.Field("pivot", &PortraitLayout::pivot);
    t.Field("anchoredPosition", &PortraitLayout::anchoredPosition);
    t.Field("sizeDelta", &PortraitLayout::sizeDelta);
    t.Check([](const PortraitLayout& p, CheckContext& ctx) {
        if (!dynamic_cast<const RectTransform*>(&p.transform()))
            ctx.Problem("", "PortraitLayout needs a RectTransform on its object");
    });
}

namespace {
// Chooses for each coordinate separately: a portrait size of {600, kUnset} over a landscape one of
// {900, 120} gives {600, 120}. The exact comparison works because kUnset is stored as it is and
// not computed.
Vector2 Pick(Vector2 portrait, Vector2 landscape) {
    return {portrait.x == PortraitLayout::kUnset ? landscape.x : portrait.x,
            portrait.y == PortraitLayout::kUnset ? landscape.y : portrait.y};
}
}  // namespace

bool PortraitLayout::IsPortrait() {
    // A square window counts as landscape.
    return UiScreen::height() > UiScreen::width();
}

void PortraitLayout::Awake() {
    auto* rt = dynamic_cast<RectTransform*>(&transform());
    if (!rt) return;
    landscape_ = {rt->anchorMin(), rt->anchorMax(), rt->pivot(), rt->anchoredPosition(), rt->sizeDelta()};
    captured_ = true;
}

void PortraitLayout::Apply() {
    auto* rt = dynamic_cast<RectTransform*>(&transform());
    if (!rt || !captured_) return;
    bool portrait = IsPortrait();
    applied_ = portrait ? 1 : 0;
    // Both branches start from the captured values and not from the transform's present ones, so
    // turning back and forth does not build up changes.
    const Placement& l = landscape_;
    if (!portrait) {
        rt->SetLayout(l.anchorMin, l.anchorMax, l.pivot, l.anchoredPosition, l.sizeDelta);
        return;
    }
    rt->SetLayout(Pick(anchorMin, l.anchorMin), Pick(anchorMax, l.anchorMax), Pick(pivot, l.pivot),
                  Pick(anchoredPosition, l.anchoredPosition), Pick(sizeDelta, l.sizeDelta));
}

void PortraitLayout::OnEnable() {
    Apply();
}

void PortraitLayout::LateUpdate() {
    // The initial -1 equals neither orientation, so a placement not yet applied is applied here.
    if (applied_ != (IsPortrait() ? 1 : 0)) Apply();
}

}  // namespace game
