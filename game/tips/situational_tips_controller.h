// Shows tutorial tips one at a time, in the order they were asked for, and
// keeps the tutorial's step counter IdTutor. A tip asked for while another is
// on screen waits until that one has faded out and gone; a tip asked for while
// the level selection is open is dropped. A tip cannot be dismissed until
// timeToShow seconds of real time after it was asked for; a tap dismisses it
// 0.1 s later, once, and runs its actions. A tip may freeze game time while it
// is up (only from normal speed); hiding a tip puts normal speed back once
// this controller has frozen it.
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "game/core/hook.h"
#include "game/core/singleton.h"
#include "game/tips/add_situational_tips.h"
#include "platform/content.h"
#include "platform/ui.h"

namespace game {

class SituationalTip;

class SituationalTipsController : public Singleton<SituationalTipsController> {
    ENGINE_COMPONENT(SituationalTipsController, Singleton<SituationalTipsController>)
public:
    // Seconds of real time from a tap to the dismissal it asks for.
    static constexpr float kDismissDelay = 0.1f;

    // The tutorial step; 0 whenever the game scene is loaded.
    int IdTutor = 0;

    // Queues the tip; `OnClickAction` runs when it is dismissed by a tap in its mask's
    // hole (only for a tip with a mask target and isNeedActionOnClick), `OnEndShowAction`
    // on every dismissal. Either may be empty.
    void ShowTip(const AddSituationalTips& tip, std::function<void()> OnClickAction,
                 std::function<void()> OnEndShowAction);
    // The tips screen's picture, which the tips over the tutorial object spotlight; null
    // without one.
    engine::RectTransform* GetTutorImage() const;
    // Freezes game time when it runs at exactly normal speed, and remembers doing it.
    void SetPause();

    // The tip on screen (also while it fades out), or null.
    SituationalTip* CurrentTip() const;
    // The description of the tip on screen once it is configured and until it starts to
    // hide, or null.
    const AddSituationalTips* ShownTip() const;
    // Tips asked for and not yet shown.
    int WaitingTips() const { return static_cast<int>(queue_.size()); }
    // Whether the tip on screen may be dismissed yet.
    bool IsCanHide() const { return isCanHide; }
    // Whether a tap has asked for the dismissal of the tip on screen.
    bool IsDismissing() const { return isEnded; }
    // Whether a tip of the scene's controller is on screen (the screens then leave the keys to it).
    static bool IsTipShown();

    // Where tests stand in for the tip view: while a handler is installed it receives
    // every tip that is not dropped, instead of the queue.
    using ShowTipHook = Hook<void(const AddSituationalTips&, std::function<void()>, std::function<void()>)>;
    static ShowTipHook& ShowTipView();

    // ---- Scene. ----
    std::shared_ptr<const engine::Prefab> tipPrefab;
    // The tips' canvas (their default container).
    engine::Ref<engine::Transform> canvasTransform;
    float timeToShow = 2.0f;

private:
    struct Pending {
        AddSituationalTips tip;
        std::function<void()> onClick;
        std::function<void()> onEnd;
    };
    engine::Routine ShowRoutine();
    void Present(Pending& p);
    // A tap asks for the dismissal of the tip on screen, with the click action or without.
    void RequestHide(bool withClick);
    void OnEndShow(std::function<void()> clickAction);

    std::deque<Pending> queue_;
    AddSituationalTips shown_;
    bool presented_ = false;
    engine::Ref<SituationalTip> currentTip;
    std::function<void()> OnEndShowAction;
    std::function<void()> currentClick_;
    bool isCanHide = false;
    bool isSetedPause = false;
    bool isEnded = false;
    engine::RoutineHandle routine_;
};

}  // namespace game
