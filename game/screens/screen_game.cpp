/*
 * Shows the level's title and runs the tutorial tips of the playing field. Init stores the title's
 * key, from which the text is written again at a language change; StartAnimation fires the
 * trigger, and leaving the animator state brings up the briefing. ShowTips works as a state
 * machine on the shared number IdTutor: it shows the tip that is due, and that tip's callback
 * moves the number on, then either calls ShowTips again or hands over to the level, the bottom bar
 * or the tutorial.
 */
#include "game/screens/screen_game.h"

#include "game/core/game_manager.h"
#include "game/level/controller_levels.h"
#include "game/level/play_state.h"
#include "game/level/quenrith.h"
#include "game/level/tutorial_seam.h"
#include "game/localisation/text_source.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_bottom_bar.h"
#include "game/tips/situational_tips_controller.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(ScreenGame) {
    t.Field("titleAnimator", &ScreenGame::titleAnimator);
    t.Field("titleText", &ScreenGame::titleText);
    t.Field("keyTitle", &ScreenGame::keyTitle);
}

// The title animation's end shows the briefing.
class EndAnimationTitleScreenGame : public StateMachineBehaviour {
public:
    void OnStateExit(Animator&, const AnimatorStateInfo&) override {
        if (Quenrith* root = Quenrith::TryInstance()) root->ShowBriefing();
    }
};
ENGINE_STATE_BEHAVIOUR(EndAnimationTitleScreenGame);

void ScreenGame::Start() {
    DataManager::Instance()->AddLanguageListener(this);
    listening = true;
}

void ScreenGame::OnDestroy() {
    // The flag is set only in Start, so a screen destroyed before it has nothing to remove.
    // IsAwake covers a shutdown in which the data manager went first.
    if (listening && DataManager::IsAwake()) DataManager::Instance()->RemoveLanguageListener(this);
    listening = false;
    GUIScreen::OnDestroy();
}

void ScreenGame::Init(const std::string& titleKey) {
    keyTitle = titleKey;
    WriteTitle();
}

void ScreenGame::WriteTitle() {
    if (TextMeshProUGUI* t = titleText.get())
        t->text = DLocalizationManager::Instance()->GetLocalText(keyTitle);
}

void ScreenGame::StartAnimation() {
    if (Animator* a = titleAnimator.get()) a->SetTrigger("Startlevel");
}

void ScreenGame::HidePanel() {
    if (Animator* a = titleAnimator.get()) a->gameObject().SetActive(false);
    GUIController::Instance()->HideScreen<ScreenGame>();
}

void ScreenGame::OnLanguageChange(TypeLanguageEnum) {
    WriteTitle();
}

namespace {

SituationalTipsController& Tips() {
    return *SituationalTipsController::Instance();
}

void BarTips() {
    if (auto* bar = GUIController::Instance()->FoundScreen<ScreenBottomBar>()) bar->ShowTips();
}

}  // namespace

void ScreenGame::ShowTips() {
    if (Tips().IdTutor == 23) return BarTips();
    int id = 0;
    const AddSituationalTips* found = DueTip(id, true);
    if (!found) return;
    // A copy, since found points to const data and cases 6 and 24 set the tip's mask target.
    AddSituationalTips tip = *found;
    // The callback may run after this screen is gone; the Ref is asked again then, and a null ends
    // the chain.
    Ref<ScreenGame> self(this);
    auto again = [self] {
        if (ScreenGame* s = self.get()) s->ShowTips();
    };
    // Both helpers capture tip by reference, which holds because they are called before ShowTips
    // returns. They differ in which argument of ShowTip gets the action.
    auto onEnd = [&](std::function<void()> action) { Tips().ShowTip(tip, nullptr, std::move(action)); };
    auto onClick = [&](std::function<void()> action) { Tips().ShowTip(tip, std::move(action), nullptr); };
    switch (id) {
        case 0:
            return onEnd([again] {
                Tips().IdTutor = 1;
                again();
            });
        case 1:
            // Unlike cases 0 and 2 this does not call again: the number stays at 2 until ShowTips
            // is next called from elsewhere.
            return onEnd([] {
                if (ControllerLevels* levels = LiveLevelController()) levels->StartLevel();
                Tips().IdTutor = 2;
            });
        case 2:
            return onEnd([again] {
                Tips().IdTutor = 3;
                again();
            });
        case 3:
            return onEnd([] {
                Tips().IdTutor = 4;
                BarTips();
            });
        case 5:
            // This tip's end does not put the state back; case 8 sets Game when its own tip ends.
            GameManager::Instance()->SetStateGame(StateGameEnum::Menu);
            return onEnd([again] {
                Tips().IdTutor = 6;
                again();
            });
        case 6:
        case 24:
            tip.maskTargetRectTransform = Ref<RectTransform>(Tips().GetTutorImage());
            return onClick([id] {
                // The number moves on (6 to 7, 24 to 25) before the tap, so whatever the tap sets
                // off already sees the new step.
                Tips().IdTutor = id == 6 ? 7 : 25;
                tutorial::TapTutorObject();
            });
        case 8:
            return onEnd([] {
                Tips().IdTutor = 9;
                GameManager::Instance()->SetStateGame(StateGameEnum::Game);
            });
        case 9:
            return onEnd([] { tutorial::EndTutor(); });
        default:
            return;
    }
}

}  // namespace game
