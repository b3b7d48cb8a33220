// Selectables (button, slider), canvas groups, layout elements and rect masks.
#include <cmath>

#include "platform/ui.h"

namespace engine {

// ============================================================================
// SELECTABLE
// ============================================================================

ENGINE_REGISTER_RECORD(ColorBlock) {
    t.Field("normalColor", &ColorBlock::normalColor);
    t.Field("highlightedColor", &ColorBlock::highlightedColor);
    t.Field("pressedColor", &ColorBlock::pressedColor);
    t.Field("disabledColor", &ColorBlock::disabledColor);
    t.Field("colorMultiplier", &ColorBlock::colorMultiplier);
}

ENGINE_REGISTER(Selectable) {
    t.Field("interactable", &Selectable::interactable);
    t.Field("targetGraphic", &Selectable::targetGraphic);
    t.Field("colors", &Selectable::colors);
}

// One CanvasGroup with interactable off, on this object or on an ancestor, blocks everything below
// it; a group further down cannot lift that. Ancestors with a plain Transform are passed over.
bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    for (GameObject* g = &gameObject(); g; g = g->parent())
        if (auto* rt = dynamic_cast<RectTransform*>(&g->transform()))
            if (CanvasGroup* cg = rt->canvasGroup(); cg && !cg->interactable) return false;
    return true;
}

// Being disabled wins over being pressed, so a control that is blocked while held down shows the
// disabled colour at once.
Color Selectable::CurrentTint() const {
    Color c =
        !IsInteractable() ? colors.disabledColor : (pressed_ ? colors.pressedColor : colors.normalColor);
    // The multiplier applies to alpha too, and the clamp cuts off what goes beyond 1: 0.8 * 2
    // becomes 1, while 0.3 * 2 stays 0.6.
    float m = colors.colorMultiplier;
    return {Mathf::Clamp01(c.r * m), Mathf::Clamp01(c.g * m), Mathf::Clamp01(c.b * m),
            Mathf::Clamp01(c.a * m)};
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) pressed_ = true;
}

void Selectable::OnPointerUp(const PointerEventData&) {
    // Cleared without asking IsInteractable, so a control that was blocked between press and
    // release does not stay pressed.
    pressed_ = false;
}

// Claims the graphic to be tinted: the one assigned, else one on the same object. tinted_
// remembers the choice, so OnDisable releases that graphic even if targetGraphic has been changed
// since.
void Selectable::OnEnable() {
    Graphic* g = targetGraphic.get();
    if (!g) g = GetComponent<Graphic>();
    tinted_ = Ref<Graphic>(g);
    if (g) g->tintedBy_ = Ref<Selectable>(this);
}

void Selectable::OnDisable() {
    pressed_ = false;
    // Another Selectable may have claimed the same graphic in the meantime, and its claim must
    // stay.
    if (Graphic* g = tinted_.get(); g && g->tintedBy_.get() == this) g->tintedBy_.reset();
    tinted_.reset();
}

// ============================================================================
// BUTTON
// ============================================================================

ENGINE_REGISTER(Button) {}

// The event is not read, so a caller without pointer data can pass null.
void Button::OnPointerClick(const PointerEventData*) {
    Press();
}

void Button::Press() {
    // Whether the button may act is decided at the moment of the press, so one blocked after the
    // pointer went down does not fire.
    if (IsInteractable()) onClick.Invoke();
}

// ============================================================================
// SLIDER
// ============================================================================

ENGINE_REGISTER(Slider) {
    t.Field("fillRect", &Slider::fillRect);
    t.Field("handleRect", &Slider::handleRect);
    t.Field("direction", &Slider::direction);
    t.Field("minValue", &Slider::minValue);
    t.Field("maxValue", &Slider::maxValue);
    t.Field("wholeNumbers", &Slider::wholeNumbers);
    t.Field("value", &Slider::value_);
    t.Check([](const Slider& s, CheckContext& ctx) {
        if (!(s.maxValue > s.minValue)) ctx.Problem("maxValue", "needs to be above minValue");
    });
}

void Slider::Awake() {
    // The value may have been read from content straight into the member. This brings it into
    // range and places the fill and handle, without telling listeners.
    Set(value_, false);
}

// Value changes come through here, from code, pointer or Awake. The value is compared after
// clamping and rounding, so setting 3.2 on a whole-number slider that stands at 3 raises no event.
void Slider::Set(float v, bool notify) {
    // Sorted, so that the clamp gets a valid range even when the limits are swapped.
    float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    bool changed = v != value_;
    value_ = v;
    // Runs even for an equal value, since in Awake the visuals may not match it yet. It comes
    // before the event, so listeners find the slider up to date.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(v);
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

float Slider::normalizedValue() const {
    // With equal limits there is no range to divide by, and the slider counts as empty.
    if (maxValue == minValue) return 0;
    return Mathf::InverseLerp(minValue, maxValue, value_);
}

void Slider::SetNormalizedValue(float v) {
    SetValue(minValue + (maxValue - minValue) * Mathf::Clamp01(v));
}

// Shows the value through anchors, so fill and handle keep their place when the slider is resized,
// with no further call here.
void Slider::UpdateVisuals() {
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    float nv = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        Vector2 aMin{0, 0}, aMax{1, 1};
        Image* img = fill->GetComponent<Image>();
        // A filled image shows its amount by itself, so its rectangle keeps the full anchors 0 to
        // 1.
        if (img && img->type == Image::Type::Filled) {
            img->SetFillAmount(nv);
        } else if (vertical) {
            if (reverse)
                aMin.y = 1 - nv;
            else
                aMax.y = nv;
        } else {
            if (reverse)
                aMin.x = 1 - nv;
            else
                aMax.x = nv;
        }
        // At a value of 0.3 the fill spans 0 to 0.3 from left to right and 0.7 to 1 from right to
        // left. The other axis stays stretched.
        fill->SetAnchors(aMin, aMax);
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 aMin{0, 0}, aMax{1, 1};
        float p = reverse ? 1 - nv : nv;
        if (vertical)
            aMin.y = aMax.y = p;
        else
            aMin.x = aMax.x = p;
        // Both anchors meet at one point along the slider, so the handle's length there comes from
        // its sizeDelta; across the slider it stretches.
        handle->SetAnchors(aMin, aMax);
    }
}

void Slider::SetFromPointer(Vector2 screenPoint) {
    // Positions are read in the fill's area when there is one, else in the slider.
    RectTransform* area = nullptr;
    // The fill's anchors are fractions of its parent, so reading the pointer in that same area
    // puts the end of the fill under the finger.
    if (RectTransform* fill = fillRect.get()) area = fill->parentRect();
    if (!area) area = dynamic_cast<RectTransform*>(&transform());
    if (!area) return;
    Rect r = area->rect();
    Vector2 l = area->ScreenToLocalPoint(screenPoint);
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    // Fraction of the way along the area: with r.x = -100 and a width of 200, a local x of 50
    // gives 0.75. An area without extent gives 0 instead of a division by zero.
    float t =
        vertical ? (r.height > 0 ? (l.y - r.y) / r.height : 0) : (r.width > 0 ? (l.x - r.x) / r.width : 0);
    t = Mathf::Clamp01(t);
    // The reversed directions count from the far end, so 0.75 becomes 0.25, matching what
    // UpdateVisuals draws.
    SetNormalizedValue(reverse ? 1 - t : t);
}

// The base class notes the press for the tint; then the value jumps to the pressed point without
// waiting for a drag.
void Slider::OnPointerDown(const PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (IsInteractable()) SetFromPointer(data.position);
}

void Slider::OnBeginDrag(const PointerEventData& data) {
    if (IsInteractable()) SetFromPointer(data.position);
}

void Slider::OnDrag(const PointerEventData& data) {
    if (IsInteractable()) SetFromPointer(data.position);
}

// Nothing is left to do here, as the value is set while the drag goes on.
void Slider::OnEndDrag(const PointerEventData&) {}

// ============================================================================
// CANVAS GROUP, LAYOUT ELEMENT, RECT MASK
// ============================================================================

namespace {
// Null when the component sits on an object with a plain Transform; the callers below then do
// nothing.
RectTransform* RectOf(const Component& c) {
    return dynamic_cast<RectTransform*>(&c.transform());
}
}  // namespace

ENGINE_REGISTER(CanvasGroup) {
    t.Field("alpha", &CanvasGroup::alpha);
    t.Field("interactable", &CanvasGroup::interactable);
    t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    t.Check([](const CanvasGroup& g, CheckContext& ctx) {
        if (g.alpha < 0 || g.alpha > 1) ctx.Problem("alpha", "needs to be within 0..1");
    });
}

// The group registers itself on its rectangle, so that a walk up the parents can ask each
// rectangle for its group.
void CanvasGroup::OnEnable() {
    if (RectTransform* rt = RectOf(*this)) rt->group_ = this;
}

void CanvasGroup::OnDisable() {
    // Guards against clearing the entry of another group that has registered on the same rectangle
    // since.
    if (RectTransform* rt = RectOf(*this); rt && rt->group_ == this) rt->group_ = nullptr;
}

ENGINE_REGISTER(LayoutElement) {
    t.Field("minWidth", &LayoutElement::minWidth_);
    t.Field("minHeight", &LayoutElement::minHeight_);
    t.Field("ignoreLayout", &LayoutElement::ignoreLayout);
}

// The value is stored in any case, but the rectangle is laid out again only if this element is the
// one it uses. A disabled element takes effect when it is enabled.
void LayoutElement::SetMinWidth(float v) {
    minWidth_ = v;
    if (RectTransform* rt = RectOf(*this); rt && rt->layout_ == this) rt->Relayout(false);
}

void LayoutElement::SetMinHeight(float v) {
    minHeight_ = v;
    if (RectTransform* rt = RectOf(*this); rt && rt->layout_ == this) rt->Relayout(false);
}

void LayoutElement::OnEnable() {
    if (RectTransform* rt = RectOf(*this)) {
        // Set before Relayout, because ComputeSize reads the minimum sizes through this pointer.
        rt->layout_ = this;
        rt->Relayout(false);
    }
}

void LayoutElement::OnDisable() {
    if (RectTransform* rt = RectOf(*this); rt && rt->layout_ == this) {
        // Cleared before Relayout, so that the size is worked out without the minimum and falls
        // back to what the anchors and sizeDelta give.
        rt->layout_ = nullptr;
        rt->Relayout(false);
    }
}

ENGINE_REGISTER(RectMask2D) {}

void RectMask2D::OnEnable() {
    if (RectTransform* rt = RectOf(*this)) rt->mask_ = this;
}

// Like the group and layout entries, the mask entry is withdrawn only by the component that it
// names.
void RectMask2D::OnDisable() {
    if (RectTransform* rt = RectOf(*this); rt && rt->mask_ == this) rt->mask_ = nullptr;
}

}  // namespace engine
