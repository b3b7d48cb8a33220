// Rect transforms, the window size and canvases with their scaler.
#include <cmath>

#include "platform/rendering.h"
#include "platform/ui.h"

namespace engine {

// ============================================================================
// SCREEN SIZE
// ============================================================================

namespace UiScreen {
// One window size for the cameras and the canvases, so a tap's pixel means the
// same to both.
void SetSize(int width, int height) {
    // The resolution is stored before the canvases refresh, because Canvas::Refresh reads the size
    // back through UiScreen::width() and height(). The other way round they would be laid out for
    // the previous size.
    Screen::SetResolution(width, height);
    // The size may be set before there is an engine or a UiSystem. Nothing is refreshed then, and
    // a canvas picks the size up when its own OnEnable refreshes it.
    if (Engine::HasCurrent())
        if (UiSystem* ui = Engine::Current().FindSystem<UiSystem>()) ui->RefreshCanvases();
}
int width() {
    return Screen::width();
}
int height() {
    return Screen::height();
}
}  // namespace UiScreen

// ============================================================================
// RECT TRANSFORM
// ============================================================================

ENGINE_REGISTER(RectTransform) {
    // The five values registered here are the inputs of the layout. The resulting size_ is left
    // out because Relayout derives it from them and the parent's size.
    t.Field("anchorMin", &RectTransform::anchorMin_);
    t.Field("anchorMax", &RectTransform::anchorMax_);
    t.Field("pivot", &RectTransform::pivot_);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition_);
    t.Field("sizeDelta", &RectTransform::sizeDelta_);
}

RectTransform::RectTransform() = default;

// Null both without a parent and under a parent with a plain Transform. The layout code then
// counts the parent's size as zero, so the anchors add nothing and sizeDelta alone gives the size.
RectTransform* RectTransform::parentRect() const {
    Transform* p = parent();
    return p ? dynamic_cast<RectTransform*>(p) : nullptr;
}

// The size is the anchors' share of the parent plus sizeDelta. With a parent 800 wide, anchors at
// 0.25 and 0.75 and a sizeDelta of -20, the width is 800 * 0.5 - 20 = 380.
Vector2 RectTransform::ComputeSize(const RectTransform* p) const {
    Vector2 ps = p ? p->size_ : Vector2{};
    Vector2 s{ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
              ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    // The layout minimum raises the result without touching sizeDelta_, so the rectangle returns
    // to its anchored size once the minimum is gone.
    if (layout_ && !layout_->ignoreLayout) {
        s.x = std::fmax(s.x, layout_->minWidth());
        s.y = std::fmax(s.y, layout_->minHeight());
    }
    return s;
}

// The point the pivot sits on when anchoredPosition is zero, in the parent's local units.
Vector2 RectTransform::ReferencePoint(const RectTransform* p) const {
    if (!p) return {};
    Vector2 ps = p->size_;
    // The pivot's share of the way between the two anchors, as a fraction of the parent. For a
    // parent 800 wide with a pivot of 0.5 and both anchors at 1, x becomes -400 + 800 * 1 = 400,
    // the parent's right edge.
    Vector2 a{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
              anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
    return {-p->pivot_.x * ps.x + ps.x * a.x, -p->pivot_.y * ps.y + ps.y * a.y};
}

// Turns the anchored values into a size and a local position. Children are laid out again when the
// size changed or the caller forces it; a mere move needs neither, as their positions are relative
// to this transform.
void RectTransform::Relayout(bool forceChildren) {
    RectTransform* p = parentRect();
    Vector2 newSize = ComputeSize(p);
    Vector2 local = ReferencePoint(p) + anchoredPosition_;
    // The parent and position are noted as the last state the anchored values agree with.
    // OnTransformChanged compares against them to recognise a move that did not come from here.
    syncedParent_ = parent();
    synced_ = true;
    Vector3 lp = localPosition();
    syncedLocal_ = local;
    if (lp.x != local.x || lp.y != local.y) {
        // While this is set OnTransformChanged returns at once. Otherwise the position written
        // here could be handled as a move from outside. The z value is passed through because the
        // layout decides x and y alone.
        pushing_ = true;
        SetLocalPosition({local.x, local.y, lp.z});
        pushing_ = false;
    }
    bool changed = !(newSize == size_);
    // Must be stored before the children are visited, since their ComputeSize and ReferencePoint
    // read the parent's size_.
    size_ = newSize;
    if (changed || forceChildren) RelayoutChildren();
}

// Goes down one level and lets each child decide whether to go on, so a branch ends at a rectangle
// whose size stays the same. Children with a plain Transform are skipped, together with what is
// below them.
void RectTransform::RelayoutChildren() {
    GameObject& go = gameObject();
    for (size_t i = 0; i < go.childCount(); ++i)
        if (auto* rt = dynamic_cast<RectTransform*>(&go.child(i)->transform())) rt->Relayout(false);
}

void RectTransform::Awake() {
    // Fields may have been read from content straight into the members.
    Relayout(true);
}

// Takes over moves and re-parenting done through the plain transform, by adjusting the anchored
// values to match. Without this the next Relayout would put the rectangle back where it was.
void RectTransform::OnTransformChanged() {
    if (pushing_) return;
    if (!synced_) {
        // First placement: the anchored values decide.
        Relayout(true);
        return;
    }
    Vector3 lp = localPosition();
    Vector2 local{lp.x, lp.y};
    if (parent() != syncedParent_) {
        // An unchanged local position under a new parent is the sign that the local placement was
        // meant to stay.
        if (local == syncedLocal_) {
            // Re-parented keeping the local placement: keep the anchored values.
            Relayout(true);
            return;
        }
        // Re-parented keeping the world placement: keep the rectangle's size and
        // derive the anchored values against the new parent.
        RectTransform* p = parentRect();
        Vector2 ps = p ? p->size_ : Vector2{};
        // ComputeSize solved for sizeDelta. A rectangle 200 wide under a new parent 500 wide, with
        // anchors at 0 and 1, gets 200 - 500 = -300.
        sizeDelta_ = {size_.x - ps.x * (anchorMax_.x - anchorMin_.x),
                      size_.y - ps.y * (anchorMax_.y - anchorMin_.y)};
        anchoredPosition_ = local - ReferencePoint(p);
        syncedParent_ = parent();
        syncedLocal_ = local;
        return;
    }
    if (!(local == syncedLocal_)) {
        // The reference point has not moved, so a shift of the local position is the same shift of
        // the anchored one. Going from x = 10 to x = 25 adds 15.
        anchoredPosition_ += local - syncedLocal_;
        syncedLocal_ = local;
    }
}

void RectTransform::SetAnchorMin(Vector2 v) {
    anchorMin_ = v;
    Relayout(false);
}

void RectTransform::SetAnchorMax(Vector2 v) {
    anchorMax_ = v;
    Relayout(false);
}

// Sets both anchors before a single Relayout, so the children are not laid out for a size that
// mixes an old anchor with a new one.
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    Relayout(false);
}

void RectTransform::SetPivot(Vector2 v) {
    pivot_ = v;
    Relayout(true);  // children are placed against the pivot
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    anchoredPosition_ = v;
    Relayout(false);
}

void RectTransform::SetSizeDelta(Vector2 v) {
    sizeDelta_ = v;
    Relayout(false);
}

// Applies all five values with one Relayout. The pivot is compared before it is overwritten,
// because a new pivot shifts the children even when the size stays equal.
void RectTransform::SetLayout(Vector2 aMin, Vector2 aMax, Vector2 piv, Vector2 anchored, Vector2 delta) {
    bool pivotChanged = !(piv == pivot_);
    anchorMin_ = aMin;
    anchorMax_ = aMax;
    pivot_ = piv;
    anchoredPosition_ = anchored;
    sizeDelta_ = delta;
    Relayout(pivotChanged);
}

// Distance of the lower left corner from the anchorMin point, as the anchored values give it; a
// layout minimum is not counted in. offsetMax does the same for the upper right corner and
// anchorMax.
Vector2 RectTransform::offsetMin() const {
    return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

// Moves the lower left corner and leaves offsetMax as it was. With anchoredPosition 0, sizeDelta
// 100 and pivot 0.5 the offsets are -50 and 50; setting -30 gives sizeDelta 80 and position 10, so
// the upper offset is still 50.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 offset = v - offsetMin();
    sizeDelta_ -= offset;
    anchoredPosition_ += Vector2::Scale(offset, Vector2::one() - pivot_);
    Relayout(false);
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 offset = v - offsetMax();
    sizeDelta_ += offset;
    anchoredPosition_ += Vector2::Scale(offset, pivot_);
    Relayout(false);
}

// Solves ComputeSize for sizeDelta on one axis, against the parent's present size. With stretched
// anchors the result still follows later changes of the parent, and a layout minimum can still
// hold the size above the one asked for.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    RectTransform* p = parentRect();
    Vector2 ps = p ? p->size_ : Vector2{};
    if (axis == Axis::Horizontal)
        sizeDelta_.x = size - ps.x * (anchorMax_.x - anchorMin_.x);
    else
        sizeDelta_.y = size - ps.y * (anchorMax_.y - anchorMin_.y);
    Relayout(false);
}

// In local units with the pivot as origin: 200 wide with a pivot of 0.5 runs from -100 to 100.
Rect RectTransform::rect() const {
    return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y};
}

// Corners come in the order lower left, upper left, upper right, lower right.
void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    Rect r = rect();
    const Matrix4x4& m = localToWorldMatrix();
    out[0] = m.MultiplyPoint3x4({r.xMin(), r.yMin(), 0});
    out[1] = m.MultiplyPoint3x4({r.xMin(), r.yMax(), 0});
    out[2] = m.MultiplyPoint3x4({r.xMax(), r.yMax(), 0});
    out[3] = m.MultiplyPoint3x4({r.xMax(), r.yMin(), 0});
}

// The upright box around all four corners, so for a rotated rectangle it covers more than the
// rectangle itself.
Rect RectTransform::GetWorldRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::fmin(x0, c[i].x);
        x1 = std::fmax(x1, c[i].x);
        y0 = std::fmin(y0, c[i].y);
        y1 = std::fmax(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vector2 RectTransform::ScreenToLocalPoint(Vector2 screenPoint) const {
    // Screen pixels are taken as world coordinates, which fits the way Canvas::Refresh scales and
    // places a root canvas. The rectangle's own z puts the point at its depth.
    Vector3 l = worldToLocalMatrix().MultiplyPoint3x4({screenPoint.x, screenPoint.y, position().z});
    return {l.x, l.y};
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
    Rect r = rect();
    Vector2 l = ScreenToLocalPoint(screenPoint);
    // The test is done in local space, so it follows rotation and scale. All four edges count as
    // inside.
    return l.x >= r.xMin() && l.x <= r.xMax() && l.y >= r.yMin() && l.y <= r.yMax();
}

// ============================================================================
// CANVAS SCALER
// ============================================================================

ENGINE_REGISTER(CanvasScaler) {
    t.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
    t.Field("referenceResolution", &CanvasScaler::referenceResolution);
    t.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    t.Field("scaleFactor", &CanvasScaler::scaleFactor);
    t.Check([](const CanvasScaler& s, CheckContext& ctx) {
        if (s.referenceResolution.x <= 0 || s.referenceResolution.y <= 0)
            ctx.Problem("referenceResolution", "needs a positive width and height");
        if (s.scaleFactor <= 0) ctx.Problem("scaleFactor", "needs to be above 0");
    });
}

float CanvasScaler::ComputeScale(float w, float h) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    // The logarithms below need positive ratios, so a window or reference without an area falls
    // back to scale 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1.0f;
    // Blend in log space so that width and height weigh evenly at 0.5.
    float lw = std::log2(w / referenceResolution.x);
    float lh = std::log2(h / referenceResolution.y);
    float m = Mathf::Clamp01(matchWidthOrHeight);
    // A 1600 x 600 window with an 800 x 600 reference has logs 1 and 0. A match of 0.5 gives
    // 2^0.5, about 1.41; 0 follows the width (2) and 1 the height (1).
    return std::pow(2.0f, lw + (lh - lw) * m);
}

void CanvasScaler::OnEnable() {
    if (Canvas* c = GetComponent<Canvas>()) c->Refresh();
}

void CanvasScaler::OnDisable() {
    if (Canvas* c = GetComponent<Canvas>()) c->Refresh();
}

// ============================================================================
// CANVAS
// ============================================================================

ENGINE_REGISTER(Canvas) {
    t.Field("sortingOrder", &Canvas::sortingOrder);
}

RectTransform* Canvas::rectTransform() const {
    return dynamic_cast<RectTransform*>(&transform());
}

Rect Canvas::pixelRect() const {
    return {0, 0, static_cast<float>(UiScreen::width()), static_cast<float>(UiScreen::height())};
}

// Ancestors whose canvas is inactive or disabled do not count, so the answer can change when one
// of them is switched on or off.
bool Canvas::isRootCanvas() const {
    for (GameObject* g = gameObject().parent(); g; g = g->parent())
        if (Canvas* c = g->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return false;
    return true;
}

// Fits a root canvas to the window. A nested canvas returns early and keeps the layout its own
// anchors give it.
void Canvas::Refresh() {
    RectTransform* rt = rectTransform();
    if (!rt || !isRootCanvas()) return;
    int w = UiScreen::width(), h = UiScreen::height();
    CanvasScaler* scaler = GetComponent<CanvasScaler>();
    float s = (scaler && scaler->isActiveAndEnabled())
                  ? scaler->ComputeScale(static_cast<float>(w), static_cast<float>(h))
                  : 1.0f;
    // Written as a negated test so that NaN is replaced as well; s is a divisor further down.
    if (!(s > 0)) s = 1.0f;
    if (w == appliedW_ && h == appliedH_ && s == appliedScale_) return;
    appliedW_ = w;
    appliedH_ = h;
    appliedScale_ = s;
    scale_ = s;
    rt->SetLocalScale({s, s, 1});
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // The size is divided by the scale that the transform multiplies back in. A 1600 x 1200 window
    // at scale 2 gives 800 x 600 units, centred on pixel (800, 600), so the canvas covers the
    // window exactly.
    rt->SetLayout({0, 0}, {0, 0}, {0.5f, 0.5f}, {fw * 0.5f, fh * 0.5f}, {fw / s, fh / s});
}

void Canvas::Awake() {
    EnsureUiSystems();
    if (!rectTransform()) Debug::LogError("Canvas on " + gameObject().path() + " needs a RectTransform");
}

// The width of -1 cannot equal a real window width, so Refresh gets past its early return and
// applies everything again.
void Canvas::OnEnable() {
    if (RectTransform* rt = rectTransform()) rt->canvas_ = this;
    appliedW_ = -1;  // the scaler or the window may have changed while disabled
    Refresh();
    Engine::Current().System<UiSystem>().AddCanvas(this);
}

void Canvas::OnDisable() {
    // The pointer is cleared only while it still names this canvas, so one set by another canvas
    // survives.
    if (RectTransform* rt = rectTransform(); rt && rt->canvas_ == this) rt->canvas_ = nullptr;
    if (UiSystem* ui = Engine::Current().FindSystem<UiSystem>()) ui->RemoveCanvas(this);
}

void Canvas::OnDestroy() {
    if (UiSystem* ui = Engine::Current().FindSystem<UiSystem>()) ui->RemoveCanvas(this);
}

}  // namespace engine
