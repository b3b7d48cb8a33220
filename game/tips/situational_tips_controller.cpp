#include "game/tips/situational_tips_controller.h"

#include "game/screens/gui_controller.h"
#include "game/screens/screen_tips.h"
#include "platform/log.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(SituationalTipsController) {}

SituationalTipsController::ShowTipHook& SituationalTipsController::ShowTipView() {
    static ShowTipHook hook{[](const AddSituationalTips& tip, std::function<void()>, std::function<void()>) {
        Debug::LogFormat("tip {} ({}): no tip view yet", tip.IdSituationalTip, tip.message);
    }};
    return hook;
}

void SituationalTipsController::ShowTip(const AddSituationalTips& tip, std::function<void()> OnClickAction,
                                        std::function<void()> OnEndShowAction) {
    ShowTipView()(tip, std::move(OnClickAction), std::move(OnEndShowAction));
}

RectTransform* SituationalTipsController::GetTutorImage() const {
    GUIController* gui = GUIController::TryInstance();
    ScreenTips* tips = gui ? gui->FoundScreen<ScreenTips>() : nullptr;
    Image* image = tips ? tips->TutorImage.get() : nullptr;
    return image ? image->rectTransform() : nullptr;
}

}  // namespace game
