// Queues tutorial tips and shows them on the tips screen, and keeps the
// tutorial's step counter IdTutor. Showing a tip goes through a hook until the
// tip view exists: the fallback writes the tip to the log and shows nothing
// (its actions wait for a dismissal that does not come).
#pragma once

#include <functional>

#include "game/core/hook.h"
#include "game/core/singleton.h"
#include "game/tips/add_situational_tips.h"
#include "platform/ui.h"

namespace game {

class SituationalTipsController : public Singleton<SituationalTipsController> {
    ENGINE_COMPONENT(SituationalTipsController, Singleton<SituationalTipsController>)
public:
    int IdTutor = 0;

    // Queues the tip; `OnClickAction` runs when it is dismissed by a tap in its mask's
    // hole, `OnEndShowAction` on every dismissal. Either may be empty.
    void ShowTip(const AddSituationalTips& tip, std::function<void()> OnClickAction,
                 std::function<void()> OnEndShowAction);
    // The tips screen's picture, which some tips spotlight; null without one.
    engine::RectTransform* GetTutorImage() const;

    using ShowTipHook = Hook<void(const AddSituationalTips&, std::function<void()>, std::function<void()>)>;
    // Where the tip view is installed.
    static ShowTipHook& ShowTipView();
};

}  // namespace game
