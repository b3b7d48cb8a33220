// The fake advertisement panel of development builds: a message and up to three
// buttons. Close runs the finish action, skip the skip action and cancel the
// cancel action; each then runs the close action. The cancel and skip buttons
// are shown only when their action is given.
#pragma once

#include <functional>
#include <string>

#include "platform/scene.h"
#include "platform/ui.h"

namespace game {

class FakeAdsPanel : public engine::Component {
    ENGINE_COMPONENT(FakeAdsPanel, engine::Component)
public:
    engine::Ref<engine::Button> CancelButton;
    engine::Ref<engine::Button> SkippButton;
    engine::Ref<engine::Button> CloseButton;
    engine::Ref<engine::TextGraphic> fakeAdevertText;

    // Fills the panel; null actions are allowed (the buttons of missing ones are hidden).
    void Init(const std::string& message, std::function<void()> finishAction,
              std::function<void()> cancelAction, std::function<void()> skippAction,
              std::function<void()> close);
    // Shows or hides the panel's object.
    void SetShown(bool shown);
    bool IsShown() const;

    // The presses, as the buttons make them.
    void PressClose();
    void PressSkip();
    void PressCancel();

    void Awake() override;

private:
    void Finish(std::function<void()>& action);

    std::function<void()> finishAction, cancelAction, skippAction, close;
};

}  // namespace game
