/*
 * Shows one tutorial tip: a text bubble or a dialog panel, a mask with a hole over a target, a
 * pointing finger, and the buttons that take the tap. SetTipType has to come first, because the
 * text and hiding calls use the type to choose their panel. The setters place things once;
 * LateUpdate then keeps the hole, finger, arrow and panel heights in step with moving targets and
 * changing text. Hide shrinks the current panel and destroys the object when that is done.
 */
#include "game/tips/situational_tip.h"

#include <algorithm>

#include "platform/input.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_RECORD(MaskControl) {
    t.Field("maskRectTransform", &MaskControl::maskRectTransform);
    t.Field("maskButton", &MaskControl::maskButton);
    t.Field("endShowButton", &MaskControl::endShowButton);
}

ENGINE_REGISTER_RECORD(TipArrow) {
    t.Field("type", &TipArrow::type);
    t.Field("arrowGO", &TipArrow::arrowGO);
}

ENGINE_REGISTER_RECORD(TipArrowControl) {
    t.Field("arrows", &TipArrowControl::arrows);
}

ENGINE_REGISTER_RECORD(DialogImage) {
    t.Field("type", &DialogImage::type);
    t.Field("image", &DialogImage::image);
}

ENGINE_REGISTER_RECORD(DialogImageType) {
    t.Field("type", &DialogImageType::type);
    t.Field("spriteImage", &DialogImageType::spriteImage);
}

ENGINE_REGISTER_RECORD(TipDialogImage) {
    t.Field("dialogImage", &TipDialogImage::dialogImage);
    t.Field("dialogTypeImage", &TipDialogImage::dialogTypeImage);
}

ENGINE_REGISTER(SituationalTip) {
    // Content keys starting with "_" are comments: the bubble is named without it.
    t.Field("tipRectTransform", &SituationalTip::_tipRectTransform);
    t.Field("messageText", &SituationalTip::messageText);
    t.Field("fingerImage", &SituationalTip::fingerImage);
    t.Field("tipArrowControl", &SituationalTip::tipArrowControl);
    t.Field("tipDialogImage", &SituationalTip::tipDialogImage);
    t.Field("maskCanvasGroup", &SituationalTip::maskCanvasGroup);
    t.Field("maskControl", &SituationalTip::maskControl);
    t.Field("dialogPanel", &SituationalTip::dialogPanel);
    t.Field("npcText", &SituationalTip::npcText);
    t.Field("minPanelHeight", &SituationalTip::minPanelHeight);
    // The methods below skip a missing part silently, so this check is where its absence gets
    // named. It goes on after a problem, so that one pass can report several.
    t.Check([](const SituationalTip& tip, CheckContext& ctx) {
        if (!tip._tipRectTransform) ctx.Problem("tipRectTransform", "is not set (the bubble)");
        if (!tip.maskControl.maskRectTransform) ctx.Problem("maskControl.maskRectTransform", "is not set");
        if (!tip.maskControl.maskButton) ctx.Problem("maskControl.maskButton", "is not set");
        if (!tip.maskControl.endShowButton) ctx.Problem("maskControl.endShowButton", "is not set");
        // Every mood a tip may ask for needs its picture.
        for (TypeImageEnum mood : {TypeImageEnum::Default, TypeImageEnum::Glad, TypeImageEnum::Sad}) {
            // An entry with the right mood but an empty sprite name does not count. None is not
            // asked for, because ShowDialogImageByType shows no picture for it.
            bool found = false;
            for (const DialogImageType& d : tip.tipDialogImage.dialogTypeImage)
                found = found || (d.type == mood && !d.spriteImage.empty());
            if (!found)
                ctx.Problem("tipDialogImage.dialogTypeImage",
                            "has no picture for the mood " + ToString(mood));
        }
    });
}

// ============================================================================
// PARTS
// ============================================================================

void MaskControl::SetMask(Vector3 position, Vector2 size) {
    RectTransform* rect = maskRectTransform.get();
    if (!rect) return;
    rect->SetPosition(position);
    rect->SetSizeDelta(size);
}

// Moves the hole under the target's parent for a moment: there the target's anchors, pivot, offset
// and size mean the same for both, so they can be copied as they are. The move back must keep the
// hole's place on screen, or it would miss the target. Without a hole, maskPos is left untouched.
void MaskControl::SetMask(RectTransform& target, Vector3& maskPos) {
    RectTransform* rect = maskRectTransform.get();
    if (!rect) return;
    Transform* parent = rect->parent();
    rect->SetParent(target.parent(), true);
    rect->SetLayout(target.anchorMin(), target.anchorMax(), target.pivot(), target.anchoredPosition(),
                    target.sizeDelta());
    rect->SetLocalPosition(target.localPosition());
    rect->SetLocalScale(target.localScale());
    rect->SetParent(parent, true);
    // The trip through another parent can change the hole's place among its siblings, so it is put
    // back as the second child (indices count from 0).
    rect->SetSiblingIndex(1);
    // Read after the return to its own parent, so the caller gets the final position.
    maskPos = rect->position();
}

// The listener looks up the stored action at the click, so an empty action makes the tap do
// nothing. Old listeners go first, or each call would add another and one tap would run the action
// several times. The listener holds `this`, so this object must stay at its address while the
// button can be pressed.
void MaskControl::SetOnClickInMaskAction(std::function<void()> action) {
    OnMaskClickAction = std::move(action);
    if (Button* b = maskButton.get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] {
            if (OnMaskClickAction) OnMaskClickAction();
        });
    }
}

// Works like SetOnClickInMaskAction on the other button. The two actions are stored apart, so
// setting one leaves the other alone.
void MaskControl::SetOnEndShowClickAction(std::function<void()> action) {
    OnEndShowClickAction = std::move(action);
    if (Button* b = endShowButton.get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] {
            if (OnEndShowClickAction) OnEndShowClickAction();
        });
    }
}

void TipArrow::SetActive(bool value) const {
    if (GameObject* go = arrowGO.get()) go->SetActive(value);
}

// All arrows go off before one goes on, so a change of direction leaves no old arrow behind. The
// first entry of the type wins; a type without an entry leaves every arrow off.
void TipArrowControl::ShowArrowByType(ArrowDirectionType type) const {
    for (const TipArrow& a : arrows)
        a.SetActive(false);
    for (const TipArrow& a : arrows)
        if (a.type == type) {
            a.SetActive(true);
            return;
        }
}

// The sprite is set even when hiding, which lets the caller clear an old picture by passing an
// empty name.
void DialogImage::SetActive(bool value, const std::string& setImage) const {
    Image* img = image.get();
    if (!img) return;
    img->sprite = setImage;
    img->gameObject().SetActive(value);
}

// Picks the slot by the arrow's direction, then the picture by the mood: Left and Glad show the
// Glad sprite in the Left slot. With no such slot, no such picture or the mood None, all slots
// stay hidden as the first loop left them.
void TipDialogImage::ShowDialogImageByType(ArrowDirectionType type, TypeImageEnum typeImage) const {
    for (const DialogImage& d : dialogImage)
        d.SetActive(false, std::string());
    const DialogImage* slot = nullptr;
    for (const DialogImage& d : dialogImage)
        if (d.type == type) {
            slot = &d;
            break;
        }
    if (!slot || typeImage == TypeImageEnum::None) return;
    for (const DialogImageType& mood : dialogTypeImage)
        if (mood.type == typeImage) {
            slot->SetActive(true, mood.spriteImage);
            return;
        }
}

// Gives the position as fractions of the parent, x from the left and y from the bottom: TopRight
// is {1, 1}, BottomCenter {0.5, 0}. None falls to the default, the middle.
Vector2 AnchorPointOf(AnchorTipType type) {
    switch (type) {
        case AnchorTipType::TopLeft:
            return {0, 1};
        case AnchorTipType::TopCenter:
            return {0.5f, 1};
        case AnchorTipType::TopRight:
            return {1, 1};
        case AnchorTipType::MiddleLeft:
            return {0, 0.5f};
        case AnchorTipType::MiddleCenter:
            return {0.5f, 0.5f};
        case AnchorTipType::MiddleRight:
            return {1, 0.5f};
        case AnchorTipType::BottomLeft:
            return {0, 0};
        case AnchorTipType::BottomCenter:
            return {0.5f, 0};
        case AnchorTipType::BottomRight:
            return {1, 0};
        default:
            return {0.5f, 0.5f};
    }
}

// ============================================================================
// SHOWING
// ============================================================================

RectTransform* SituationalTip::tipRectTransform() {
    // Without a bubble set, the object's own transform serves as one and is remembered. The result
    // is still null if that is no RectTransform, so callers test it.
    if (!_tipRectTransform)
        _tipRectTransform = Ref<RectTransform>(dynamic_cast<RectTransform*>(&transform()));
    return _tipRectTransform.get();
}

// Sets the starting values that the showing calls animate from: scale 0 for Grow and alpha 0 for
// FadeMask.
void SituationalTip::Awake() {
    if (RectTransform* bubble = tipRectTransform()) bubble->SetLocalScale(Vector3::zero());
    if (RectTransform* panel = dialogPanel.get()) panel->SetLocalScale(Vector3::zero());
    if (CanvasGroup* g = maskCanvasGroup.get()) g->alpha = 0;
    if (Image* finger = fingerImage.get()) finger->gameObject().SetActive(false);
    // No hole (and no tap area in it) until one is placed.
    if (RectTransform* hole = maskControl.maskRectTransform.get()) hole->gameObject().SetActive(false);
}

// A running fade is killed first, so a Hide during the fade-in goes on from the alpha reached
// instead of working against it. SetTarget ties the tween to the group, which is what the next
// Kill looks for. Getter and setter test their Ref, so a group that is gone is not touched.
void SituationalTip::FadeMask(float to, float seconds) {
    CanvasGroup* g = maskCanvasGroup.get();
    if (!g) return;
    Ref<CanvasGroup> group(g);
    Tween::Kill(g);
    Tween::To([group] { return group ? group->alpha : 0.0f; },
              [group](float a) {
                  if (group) group->alpha = a;
              },
              to, seconds)
        .SetTarget(g)
        .SetUpdate(true);
}

// Scales from wherever the panel stands now to 1, after ending any tween that still works on it.
void SituationalTip::Grow(Transform* panel) {
    if (!panel) return;
    Tween::Kill(panel);
    Tween::Scale(*panel, 1.0f, kShowSeconds).SetUpdate(true);
}

// Stores the type that SetMessageText, AimArrow and Hide go by. The two branches mirror each
// other: one container grows and is switched on, the other is switched off.
void SituationalTip::SetTipType(TipType tipType) {
    curTipType = tipType;
    RectTransform* bubble = tipRectTransform();
    if (tipType == TipType::OnlyText) {
        Show();
        if (TextMeshProUGUI* t = messageText.get()) t->gameObject().SetActive(true);
        if (bubble) bubble->gameObject().SetActive(true);
        if (RectTransform* panel = dialogPanel.get()) panel->gameObject().SetActive(false);
    } else if (tipType == TipType::Dialog) {
        Grow(dialogPanel.get());
        FadeMask(1, kShowSeconds);
        if (TextMeshProUGUI* t = messageText.get()) t->gameObject().SetActive(false);
        if (bubble) bubble->gameObject().SetActive(false);
        if (RectTransform* panel = dialogPanel.get()) panel->gameObject().SetActive(true);
    }
}

void SituationalTip::Show() {
    Grow(tipRectTransform());
    FadeMask(1, kShowSeconds);
}

void SituationalTip::SetMessageText(const std::string& text) {
    const bool dialog = curTipType == TipType::Dialog;
    TextMeshProUGUI* label = dialog ? npcText.get() : messageText.get();
    if (label) label->text = text;
    // An empty text hides the whole panel of the current type. A later text does not bring it
    // back; SetTipType does.
    if (text.empty()) {
        Transform* panel = dialog ? static_cast<Transform*>(dialogPanel.get()) : tipRectTransform();
        if (panel) panel->gameObject().SetActive(false);
    }
}

// One point serves as both anchors and as pivot, so with TopRight and an anchored position of 0
// the panel's top right corner lies on its parent's. Offset and size are carried over unchanged.
void SituationalTip::SetAnchor(AnchorTipType anchorType, bool isDialog) {
    RectTransform* panel = isDialog ? dialogPanel.get() : tipRectTransform();
    if (!panel) return;
    const Vector2 p = AnchorPointOf(anchorType);
    panel->SetLayout(p, p, p, panel->anchoredPosition(), panel->sizeDelta());
}

void SituationalTip::SetAnchoredPosition(Vector2 position, bool isDialog) {
    if (RectTransform* panel = isDialog ? dialogPanel.get() : tipRectTransform())
        panel->SetAnchoredPosition(position);
}

void SituationalTip::SetArrow(ArrowDirectionType type) {
    tipArrowControl.ShowArrowByType(type);
}

void SituationalTip::SetImage(ArrowDirectionType type, TypeImageEnum typeImage) {
    tipDialogImage.ShowDialogImageByType(type, typeImage);
}

void SituationalTip::SetMask(Vector3 position, Vector2 size) {
    // A hole at a fixed place has no target: a kept one would let FollowTarget pull the hole back
    // to it. It also makes KeyButton choose endShowButton.
    maskTarget_.reset();
    if (RectTransform* hole = maskControl.maskRectTransform.get()) hole->gameObject().SetActive(true);
    maskControl.SetMask(position, size);
}

// Remembers the target and its present rect, so that FollowTarget can tell when it has moved.
void SituationalTip::SetMask(RectTransform& target, Vector3& maskPos) {
    if (RectTransform* hole = maskControl.maskRectTransform.get()) hole->gameObject().SetActive(true);
    maskControl.SetMask(target, maskPos);
    maskTarget_ = Ref<RectTransform>(&target);
    maskTargetRect_ = target.GetWorldRect();
}

void SituationalTip::SetOnClickInMaskAction(std::function<void()> action) {
    maskControl.SetOnClickInMaskAction(std::move(action));
}

void SituationalTip::SetOnEndShowClickAction(std::function<void()> action) {
    maskControl.SetOnEndShowClickAction(std::move(action));
}

// Here deltaMove is the finger's position itself, not an offset. Dropping the target keeps
// FollowTarget from moving the finger away from it.
void SituationalTip::SetFinger(bool enabled, Vector3 deltaMove, float zRotation) {
    Image* finger = fingerImage.get();
    if (!finger) return;
    fingerTarget_.reset();
    finger->gameObject().SetActive(enabled);
    if (!enabled) return;
    finger->transform().SetPosition(deltaMove);
    finger->transform().SetLocalEulerAngles({0, 0, zRotation});
}

// The local offset is added after the position is set; in the other order SetPosition would
// overwrite it.
void SituationalTip::SetFinger(bool enabled, Vector3 deltaMove, Vector3 deltaMoveLocal, float zRotation) {
    SetFinger(enabled, deltaMove, zRotation);
    if (Image* finger = fingerImage.get(); finger && enabled)
        finger->transform().SetLocalPosition(finger->transform().localPosition() + deltaMoveLocal);
}

// Here deltaMove is an offset from the target's centre. The values are stored and PlaceFinger does
// the placing, so that FollowTarget can repeat it when the target moves. Disabling the finger
// drops the target and so ends the following.
void SituationalTip::SetFinger(bool enabled, RectTransform& maskTargetRectTransform, Vector3 deltaMove,
                               float zRotation) {
    Image* finger = fingerImage.get();
    if (!finger) return;
    finger->gameObject().SetActive(enabled);
    fingerTarget_.reset();
    if (!enabled) return;
    fingerTarget_ = Ref<RectTransform>(&maskTargetRectTransform);
    fingerTargetRect_ = maskTargetRectTransform.GetWorldRect();
    fingerDelta_ = deltaMove;
    fingerAngle_ = zRotation;
    finger->transform().SetAsLastSibling();
    PlaceFinger();
    // A finger that taps keeps drawing the eye to where the player must tap.
    if (!fingerPulse_.IsActive())
        fingerPulse_ = Tween::Scale(finger->transform(), 0.86f, 0.42f)
                           .SetLoops(-1, LoopType::Yoyo)
                           .SetEase(Ease::InOutQuad)
                           .SetUpdate(true);
}

void SituationalTip::PlaceFinger() {
    Image* finger = fingerImage.get();
    RectTransform* target = fingerTarget_.get();
    if (!finger || !target) return;
    // At the target's centre, then moved in the finger's own units.
    RectTransform* rect = finger->rectTransform();
    const Vector2 centre = target->GetWorldRect().center();
    // The anchors and pivot are centred before the position is set, because changing them
    // afterwards could shift the finger off the target.
    if (rect)
        rect->SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, rect->anchoredPosition(),
                        rect->sizeDelta());
    finger->transform().SetPosition({centre.x, centre.y, 0});
    finger->transform().SetLocalPosition(finger->transform().localPosition() + fingerDelta_);
    finger->transform().SetLocalEulerAngles({0, 0, fingerAngle_});
}

// Places things again only when a rect has changed, since SetMask moves the hole through two
// parents each time. Hole and finger are tested separately because each has its own target.
void SituationalTip::FollowTarget() {
    if (RectTransform* target = maskTarget_.get()) {
        const Rect now = target->GetWorldRect();
        if (!(now == maskTargetRect_)) {
            maskTargetRect_ = now;
            Vector3 at;
            maskControl.SetMask(*target, at);
        }
    }
    if (RectTransform* target = fingerTarget_.get()) {
        const Rect now = target->GetWorldRect();
        if (!(now == fingerTargetRect_)) {
            fingerTargetRect_ = now;
            PlaceFinger();
        }
    }
}

void SituationalTip::FitPanel(RectTransform* panel, TextMeshProUGUI* label) {
    if (!panel || !label || !panel->gameObject().activeInHierarchy()) return;
    RectTransform* box = label->rectTransform();
    if (!box) return;
    // The label is stretched inside its panel with the padding around it: the panel is as
    // high as the wrapped text plus that padding.
    const float textHeight = label->layout().preferredSize.y;
    // A stretched label's sizeDelta.y is minus its padding, so subtracting adds it: a text 120
    // high with -40 wants 160, and a minPanelHeight of 200 would raise that to 200.
    const float wanted = std::max(minPanelHeight, textHeight - box->sizeDelta().y);
    Vector2 size = panel->sizeDelta();
    // Differences of up to half a unit are let be, so rounding does not resize the panel frame
    // after frame.
    if (std::abs(size.y - wanted) > 0.5f) panel->SetSizeDelta({size.x, wanted});
}

// While the hole follows a target, the keys press the button in the mask; otherwise they press
// endShowButton.
Button* SituationalTip::KeyButton() const {
    if (maskTarget_) return maskControl.maskButton.get();
    return maskControl.endShowButton.get();
}

void SituationalTip::Update() {
    if (hiding_) return;
    // Return and Space (a pad's A) do what a tap on the highlighted place does; the keys
    // that moved the focus onto one of the tip's buttons have pressed it already.
    const EventSystem* events = Engine::Current().FindSystem<EventSystem>();
    // At most one press comes of a frame: a key that is not down or already used passes on to the
    // next, and the first that counts ends the loop, even if its button cannot be pressed.
    for (KeyCode key : {KeyCode::Return, KeyCode::Space}) {
        if (!Input::GetKeyDown(key) || (events && events->UsedKey(key))) continue;
        if (Button* b = KeyButton(); b && b->IsInteractable()) b->Press();
        return;
    }
}

// Slides the shown arrow along the bubble until it is level with the target: up and down arrows
// move in x, the others in y. The other coordinate stays as it was laid out.
void SituationalTip::AimArrow() {
    RectTransform* target = maskTarget_.get();
    RectTransform* bubble = tipRectTransform();
    if (!target || !bubble || curTipType != TipType::OnlyText) return;
    const Rect b = bubble->GetWorldRect();
    const Vector2 at = target->GetWorldRect().center();
    // Clear of the bubble's rounded corners.
    const float margin = std::min(b.width, b.height) * 0.35f;
    // With the margin at 0.35 of the shorter side, this holds only for a bubble without area, such
    // as one still at scale 0. A bubble 300 by 100 has a margin of 35 and keeps the arrow's x
    // between 35 and 265 from its left edge.
    if (b.width <= 2 * margin || b.height <= 2 * margin) return;
    for (const TipArrow& a : tipArrowControl.arrows) {
        GameObject* go = a.arrowGO.get();
        if (!go || !go->activeSelf()) continue;
        Vector3 p = go->transform().position();
        if (a.type == ArrowDirectionType::Up || a.type == ArrowDirectionType::Down)
            p.x = std::clamp(at.x, b.xMin() + margin, b.xMax() - margin);
        else
            p.y = std::clamp(at.y, b.yMin() + margin, b.yMax() - margin);
        if (p != go->transform().position()) go->transform().SetPosition(p);
    }
}

// The hole is brought up to date before the arrow is aimed. A bubble that FitPanel resizes has its
// arrow aimed anew on the next call.
void SituationalTip::LateUpdate() {
    FollowTarget();
    AimArrow();
    FitPanel(tipRectTransform(), messageText.get());
    FitPanel(dialogPanel.get(), npcText.get());
}

// Takes effect once: hiding_ stays set, so further calls return and Update stops answering keys.
// The object is destroyed when the shrinking ends, and the Ref makes that step do nothing if the
// object has gone before.
void SituationalTip::Hide() {
    if (hiding_) return;
    hiding_ = true;
    FadeMask(0, kMaskHideSeconds);
    Transform* panel = curTipType == TipType::Dialog ? static_cast<Transform*>(dialogPanel.get())
                                                     : static_cast<Transform*>(tipRectTransform());
    Ref<GameObject> self(&gameObject());
    auto destroy = [self] {
        if (GameObject* go = self.get()) Destroy(go);
    };
    // With no panel to shrink there is no tween to wait for, so the object goes at once.
    if (!panel) return destroy();
    // A Grow still running would pull the scale towards 1 against the tween to 0.
    Tween::Kill(panel);
    Tween::Scale(*panel, 0.0f, kShowSeconds).SetUpdate(true).OnComplete(destroy);
}

// The finger's pulse loops without an end of its own, so it is stopped here.
void SituationalTip::OnDestroy() {
    fingerPulse_.Kill();
}

}  // namespace game
