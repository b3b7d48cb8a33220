/*
 * Drives a message panel whose buttons each end it with a different callback. Awake wires the
 * buttons, Init stores the callbacks for one showing, and a press goes through Finish, which runs
 * the matching callback and then the close action. Init does not make the panel visible; that
 * takes a separate SetShown call.
 */
#include "game/store/fake_ads_panel.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(FakeAdsPanel) {
    t.Field("CancelButton", &FakeAdsPanel::CancelButton);
    t.Field("SkippButton", &FakeAdsPanel::SkippButton);
    t.Field("CloseButton", &FakeAdsPanel::CloseButton);
    t.Field("fakeAdevertText", &FakeAdsPanel::fakeAdevertText);
}

void FakeAdsPanel::Awake() {
    // Clearing the listeners first keeps one press from running its action twice. The new
    // listeners hold a bare `this`, so the buttons must not outlive the panel.
    if (Button* b = CloseButton.get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] { PressClose(); });
    }
    if (Button* b = SkippButton.get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] { PressSkip(); });
    }
    if (Button* b = CancelButton.get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] { PressCancel(); });
    }
}

void FakeAdsPanel::Init(const std::string& message, std::function<void()> finish,
                        std::function<void()> cancel, std::function<void()> skipp,
                        std::function<void()> closeAction) {
    if (TextGraphic* label = fakeAdevertText.get()) label->text = message;
    finishAction = std::move(finish);
    cancelAction = std::move(cancel);
    skippAction = std::move(skipp);
    close = std::move(closeAction);
    // The parameters have been moved from by now, so the members decide what is visible. The close
    // button is left alone: it ends the panel even with a null finish action.
    if (Button* b = CancelButton.get()) b->gameObject().SetActive(static_cast<bool>(cancelAction));
    if (Button* b = SkippButton.get()) b->gameObject().SetActive(static_cast<bool>(skippAction));
}

void FakeAdsPanel::SetShown(bool shown) {
    gameObject().SetActive(shown);
}

bool FakeAdsPanel::IsShown() const {
    return gameObject().activeSelf();
}

// The actions are taken out before they run, so one press runs them once even when
// an action opens the panel again.
void FakeAdsPanel::Finish(std::function<void()>& action) {
    // `action` refers to one of the three members cleared below, so it has to be moved out first.
    // Clearing all three also drops the callbacks of the buttons that were not pressed.
    std::function<void()> run = std::move(action);
    std::function<void()> closing = std::move(close);
    finishAction = nullptr;
    cancelAction = nullptr;
    skippAction = nullptr;
    if (run) run();
    if (closing) closing();
}

void FakeAdsPanel::PressClose() {
    Finish(finishAction);
}

void FakeAdsPanel::PressSkip() {
    Finish(skippAction);
}

void FakeAdsPanel::PressCancel() {
    Finish(cancelAction);
}

}  // namespace game
