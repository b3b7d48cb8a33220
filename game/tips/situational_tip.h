// One tutorial tip on screen, made from its template by the tip controller:
// a text bubble with a direction arrow or a dialog panel with a character's
// picture, over a dimming mask whose highlighted rectangle (its hole) can be
// fitted exactly over a screen element, and an optional pointing finger. Taps
// reach the tip through the mask's two buttons: the hole's and the dimmed
// background's. Every animation runs on real time, so a tip plays while game
// time is frozen; hiding ends by destroying the tip.
//
// Its parts are small plain records set in the template: MaskControl (the
// hole and the two buttons), TipArrowControl (the bubble's arrows) and
// TipDialogImage (the dialog's picture slots and the character's moods).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/tips/add_situational_tips.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace game {

// ---- The mask: the highlighted rectangle and the taps on it and beside it. ----
class MaskControl {
public:
    ENGINE_RECORD(MaskControl);
    engine::Ref<engine::RectTransform> maskRectTransform;
    // Tap area of the highlighted rectangle.
    engine::Ref<engine::Button> maskButton;
    // Tap area of the dimmed background.
    engine::Ref<engine::Button> endShowButton;
    std::function<void()> OnMaskClickAction;
    std::function<void()> OnEndShowClickAction;

    engine::RectTransform* MaskRectTransform() const { return maskRectTransform.get(); }
    // The highlighted rectangle's world position and size.
    void SetMask(engine::Vector3 position, engine::Vector2 size);
    // Fits the highlighted rectangle exactly over `target` (anchors, pivot, placement, scale
    // and size, taken under the target's parent), draws it above the background (second
    // child of its parent) and returns its world position in `maskPos`.
    void SetMask(engine::RectTransform& target, engine::Vector3& maskPos);
    // Replaces every listener of the hole's button with one that runs `action`.
    void SetOnClickInMaskAction(std::function<void()> action);
    // The same for the background's button.
    void SetOnEndShowClickAction(std::function<void()> action);
};

// ---- The bubble's arrows. ----
struct TipArrow {
    ENGINE_RECORD(TipArrow);
    ArrowDirectionType type = ArrowDirectionType::None;
    engine::Ref<engine::GameObject> arrowGO;
    void SetActive(bool value) const;
};

class TipArrowControl {
public:
    ENGINE_RECORD(TipArrowControl);
    std::vector<TipArrow> arrows;
    // Every arrow off, then the first of this type on (none for a type without an arrow).
    void ShowArrowByType(ArrowDirectionType type) const;
};

// ---- The dialog's character. ----
// A picture slot of the dialog panel, on the side (or at the place) `type` names.
struct DialogImage {
    ENGINE_RECORD(DialogImage);
    ArrowDirectionType type = ArrowDirectionType::None;
    engine::Ref<engine::Image> image;
    // The slot's object on or off, showing `setImage`.
    void SetActive(bool value, const std::string& setImage) const;
};

// The character's picture for one mood.
struct DialogImageType {
    ENGINE_RECORD(DialogImageType);
    TypeImageEnum type = TypeImageEnum::None;
    std::string spriteImage;
};

class TipDialogImage {
public:
    ENGINE_RECORD(TipDialogImage);
    std::vector<DialogImage> dialogImage;
    std::vector<DialogImageType> dialogTypeImage;
    // Every slot off and cleared; then the first slot of `type` shows the mood `typeImage`
    // (nothing for the mood None or a type without a slot).
    void ShowDialogImageByType(ArrowDirectionType type, TypeImageEnum typeImage) const;
};

// The anchor point of an anchor type in its parent's normalised space (the centre for
// None and any value outside the table).
engine::Vector2 AnchorPointOf(AnchorTipType type);

class SituationalTip : public engine::Component {
    ENGINE_COMPONENT(SituationalTip, engine::Component)
public:
    // Seconds of real time the tip's animations take.
    static constexpr float kShowSeconds = 0.2f;
    static constexpr float kMaskHideSeconds = 0.19f;

    // OnlyText: the bubble grows in (Show); Dialog: the dialog panel grows in and the mask
    // fades in. Any other value is only remembered.
    void SetTipType(TipType tipType);
    // The bubble grows to full size and the mask fades in, over 0.2 s.
    void Show();
    // The dialog's text for a dialog, else the bubble's; an empty text switches that panel off.
    void SetMessageText(const std::string& text);
    void SetAnchor(AnchorTipType anchorType, bool isDialog);
    void SetAnchoredPosition(engine::Vector2 position, bool isDialog);
    void SetArrow(ArrowDirectionType type);
    void SetImage(ArrowDirectionType type, TypeImageEnum typeImage);
    void SetMask(engine::Vector3 position, engine::Vector2 size);
    // Fits the hole over `target`; the hole then stays over it while the target moves or
    // the window changes.
    void SetMask(engine::RectTransform& target, engine::Vector3& maskPos);
    void SetOnClickInMaskAction(std::function<void()> action);
    void SetOnEndShowClickAction(std::function<void()> action);
    // The finger on exactly when `enabled`; at world position `deltaMove`, turned by
    // `zRotation` degrees.
    void SetFinger(bool enabled, engine::Vector3 deltaMove, float zRotation);
    // As above, then `deltaMoveLocal` is added to its local position.
    void SetFinger(bool enabled, engine::Vector3 deltaMove, engine::Vector3 deltaMoveLocal, float zRotation);
    // The finger on the target's centre, drawn last, moved by `deltaMove` (local units) and
    // turned by `zRotation`; it follows the target as the hole does.
    void SetFinger(bool enabled, engine::RectTransform& maskTargetRectTransform, engine::Vector3 deltaMove,
                   float zRotation);
    // The mask fades out over 0.19 s and the panel shrinks away over 0.2 s; then the tip
    // destroys itself.
    void Hide();

    MaskControl& Control() { return maskControl; }
    TipType CurTipType() const { return curTipType; }
    engine::RectTransform* tipRectTransform();
    bool IsHiding() const { return hiding_; }
    // The button Return or Space presses, where the keyboard focus goes: the hole's when
    // the hole is over a target, else the background's.
    engine::Button* KeyButton() const;

    // ---- Template. ----
    engine::Ref<engine::RectTransform> _tipRectTransform;
    engine::Ref<engine::TextMeshProUGUI> messageText;
    engine::Ref<engine::Image> fingerImage;
    TipArrowControl tipArrowControl;
    TipDialogImage tipDialogImage;
    engine::Ref<engine::CanvasGroup> maskCanvasGroup;
    MaskControl maskControl;
    engine::Ref<engine::RectTransform> dialogPanel;
    engine::Ref<engine::TextMeshProUGUI> npcText;
    // The lowest a panel is drawn (canvas units); it grows to fit its text, keeping the
    // room its label leaves around it.
    float minPanelHeight = 120;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void FadeMask(float to, float seconds);
    void Grow(engine::Transform* panel);
    // Grows the panel's height to its label's text.
    void FitPanel(engine::RectTransform* panel, engine::TextMeshProUGUI* label);
    // Puts the hole and the finger back over the target when it has moved.
    void FollowTarget();
    // Slides the bubble's arrow along its edge to point at the target.
    void AimArrow();
    void PlaceFinger();

    TipType curTipType = TipType::OnlyText;
    // What the hole and the finger were put over, and where it stood then.
    engine::Ref<engine::RectTransform> maskTarget_;
    engine::Rect maskTargetRect_;
    engine::Ref<engine::RectTransform> fingerTarget_;
    engine::Rect fingerTargetRect_;
    engine::Vector3 fingerDelta_;
    float fingerAngle_ = 0;
    bool hiding_ = false;
    engine::Tweener fingerPulse_;
};

}  // namespace game
