/*
 * Each request passes a drop check and an optional test hook, then joins a queue that a single
 * coroutine drains. For each entry the coroutine creates the tip object, waits for the end of the
 * frame, configures it and wires its taps. A tap goes through RequestHide and, after a short
 * real-time delay, OnEndShow, which hides the tip and runs the actions. The tip's own destruction
 * empties currentTip, and that lets the coroutine go on to the next entry.
 */
#include "game/tips/situational_tips_controller.h"

#include "game/localisation/text_source.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_select_level.h"
#include "game/screens/screen_tips.h"
#include "game/tips/situational_tip.h"
#include "platform/log.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(SituationalTipsController) {
    t.Field("tipPrefab", &SituationalTipsController::tipPrefab);
    t.Field("canvasTransform", &SituationalTipsController::canvasTransform);
    t.Field("timeToShow", &SituationalTipsController::timeToShow);
    t.Check([](const SituationalTipsController& c, CheckContext& ctx) {
        // Written as a negated comparison so that NaN is reported too.
        if (!(c.timeToShow >= 0)) ctx.Problem("timeToShow", "must not be negative");
        if (c.tipPrefab && !c.tipPrefab->RootHasComponent("SituationalTip"))
            ctx.Problem("tipPrefab", c.tipPrefab->path() + " has no SituationalTip on its root");
    });
}

SituationalTipsController::ShowTipHook& SituationalTipsController::ShowTipView() {
    static ShowTipHook hook;
    return hook;
}

bool SituationalTipsController::IsTipShown() {
    SituationalTipsController* c = TryInstance();
    return c && c->CurrentTip();
}

SituationalTip* SituationalTipsController::CurrentTip() const {
    return currentTip.get();
}

// Null between the tip's creation and Present, when shown_ does not yet describe it.
const AddSituationalTips* SituationalTipsController::ShownTip() const {
    SituationalTip* tip = currentTip.get();
    return tip && presented_ && !tip->IsHiding() ? &shown_ : nullptr;
}

namespace {
bool LevelSelectionOpen() {
    GUIController* gui = GUIController::TryInstance();
    ScreenSelectLevel* selection = gui ? gui->FoundScreen<ScreenSelectLevel>() : nullptr;
    return selection && selection->IsShowed();
}
}  // namespace

void SituationalTipsController::ShowTip(const AddSituationalTips& tip, std::function<void()> OnClickAction,
                                        std::function<void()> OnEndShowAction) {
    if (LevelSelectionOpen()) {
        Debug::Log("tip " + std::to_string(tip.IdSituationalTip) + " dropped: the level selection is open");
        return;
    }
    // With a handler installed, neither the queue nor the dismissal timer is touched.
    if (ShowTipView().Installed())
        return ShowTipView()(tip, std::move(OnClickAction), std::move(OnEndShowAction));
    // The timer runs on real time because the tip may freeze game time, which would hold back a
    // scaled timer.
    isCanHide = false;
    InvokeRealtime([this] { isCanHide = true; }, timeToShow);
    queue_.push_back({tip, std::move(OnClickAction), std::move(OnEndShowAction)});
    // One coroutine serves the whole queue; a second one would compete for currentTip.
    if (!routine_.running()) routine_ = StartCoroutine(ShowRoutine());
}

void SituationalTipsController::SetPause() {
    // At any other speed, such as 0 or 0.5, nothing is changed or remembered, so this call gives
    // OnEndShow nothing to restore.
    if (Time::timeScale() != 1.0f) return;
    isSetedPause = true;
    Time::SetTimeScale(0);
}

Routine SituationalTipsController::ShowRoutine() {
    auto gone = [this] { return !currentTip; };
    while (!queue_.empty()) {
        // One tip at a time: the next waits until the one on screen has been destroyed.
        co_await Until(gone);
        if (queue_.empty()) break;
        Pending p = std::move(queue_.front());
        queue_.pop_front();
        OnEndShowAction = p.onEnd;
        currentClick_ = p.onClick;
        isEnded = false;
        if (p.tip.isNeedPause) SetPause();
        Transform* parent = canvasTransform.get();
        if (!p.tip.isDefaultContainer && p.tip.extraContainer) parent = &p.tip.extraContainer->transform();
        GameObject* go = tipPrefab ? Content::Instantiate(*tipPrefab, parent) : nullptr;
        SituationalTip* tip = go ? go->GetComponent<SituationalTip>() : nullptr;
        if (!tip) {
            Debug::LogError("tip " + std::to_string(p.tip.IdSituationalTip) +
                            ": no tip template to show it with");
            if (go) Destroy(go);
            continue;
        }
        currentTip = Ref<SituationalTip>(tip);
        presented_ = false;
        // The tip has laid itself out by the end of the frame.
        co_await EndOfFrame{};
        // The tip may have been destroyed during the wait, and Present dereferences currentTip.
        if (!currentTip) continue;
        Present(p);
    }
}

void SituationalTipsController::Present(Pending& p) {
    SituationalTip& tip = *currentTip;
    const AddSituationalTips& t = p.tip;
    const bool dialog = t.tipType == TipType::Dialog;
    // The type goes first because SetMessageText picks the dialog's or the bubble's label by it.
    tip.SetTipType(t.tipType);
    tip.SetMessageText(t.message.empty() ? std::string()
                                         : DLocalizationManager::Instance()->GetLocalText(t.message));
    tip.SetAnchor(t.achorType, dialog);
    tip.SetAnchoredPosition(t.anchoredPosition, dialog);
    if (t.tipType == TipType::OnlyText) tip.SetArrow(t.arrowDirection);
    tip.SetImage(t.arrowDirection, t.typeImageDialog);
    tip.SetFinger(t.isNeedFinger, t.fingerMove, t.fingerZAngle);
    RectTransform* target = t.maskTargetRectTransform.get();
    if (target) {
        Vector3 maskPos;
        tip.SetMask(*target, maskPos);
        // Replaces the placement made above: fingerMove was a world position there, and here it is
        // an offset from the target's centre.
        tip.SetFinger(t.isNeedFinger, *target, t.fingerMove, t.fingerZAngle);
    }
    // Copied because the queue entry ends with the coroutine's pass, while ShownTip hands out a
    // pointer to the description.
    shown_ = t;
    presented_ = true;
    if (target && t.isNeedActionOnClick) {
        // Only the hole dismisses it; a tap beside it does nothing.
        tip.SetOnClickInMaskAction([this] { RequestHide(true); });
        tip.SetOnEndShowClickAction(nullptr);
    } else {
        // Here the background dismisses the tip without the click action, and so does the hole
        // when there is a target.
        tip.SetOnEndShowClickAction([this] { RequestHide(false); });
        tip.SetOnClickInMaskAction(target ? std::function<void()>([this] { RequestHide(false); }) : nullptr);
    }
}

// isEnded drops further taps while one is pending, and after a successful dismissal it stays set
// until the next tip is taken from the queue. Whether the tip may go is decided when the delay
// ends, not at the tap: for a lone tip with timeToShow at 2 s, a tap at 1.95 s is judged at 2.05 s
// and accepted, while one at 1.5 s is judged at 1.6 s and forgotten.
void SituationalTipsController::RequestHide(bool withClick) {
    if (isEnded) return;
    isEnded = true;
    InvokeRealtime(
        [this, withClick] {
            // Too early: the tap is forgotten and the next one counts afresh.
            if (!isCanHide) {
                isEnded = false;
                return;
            }
            OnEndShow(withClick ? currentClick_ : nullptr);
        },
        kDismissDelay);
}

// Normal speed returns before the actions run, so they start in running game time. The end action
// is copied first, so the click action cannot change which one is run.
void SituationalTipsController::OnEndShow(std::function<void()> clickAction) {
    if (SituationalTip* tip = currentTip.get()) tip->Hide();
    if (isSetedPause) Time::SetTimeScale(1);
    // The actions may ask for the next tip: it waits until this one has gone.
    std::function<void()> endAction = OnEndShowAction;
    if (clickAction) clickAction();
    if (endAction) endAction();
}

RectTransform* SituationalTipsController::GetTutorImage() const {
    GUIController* gui = GUIController::TryInstance();
    ScreenTips* tips = gui ? gui->FoundScreen<ScreenTips>() : nullptr;
    Image* image = tips ? tips->TutorImage.get() : nullptr;
    return image ? image->rectTransform() : nullptr;
}

}  // namespace game
