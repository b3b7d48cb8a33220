/*
 * Plays a session by tapping named widgets and scene objects, running frames through the callback
 * it was given. Button actions share Press, which waits until the widget can be reached, queues a
 * tap and runs the frame that delivers it; the action then looks at the game mode, a popup or the
 * bar's lock to learn whether the tap worked. Reasons for failure travel up as text, so each step
 * is tested for a non-empty string before the next one starts. Waiting is measured in frames, not
 * on a real clock.
 */
#include "game/play/screen_player.h"

#include <fmt/format.h>

#include <cmath>

#include "game/level/controller_game_mode.h"
#include "game/level/level.h"
#include "game/level/play_state.h"
#include "game/objects/state_popup_seam.h"
#include "game/play/headless_play.h"
#include "game/play/player_taps.h"
#include "game/play/tip_taps.h"
#include "game/profile/data_manager.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_bottom_bar.h"
#include "game/screens/screen_briefing.h"
#include "game/screens/screen_change_state_object.h"
#include "game/screens/screen_result_popups.h"
#include "game/screens/widget_lookup.h"
#include "game/store/shop_screens.h"
#include "game/time/controller_time.h"
#include "game/tips/situational_tips_controller.h"

namespace game {

using namespace engine;

namespace {

// The result may be null, for instance while no GUI controller exists, so callers test it before
// use.
template <class T>
T* Screen() {
    GUIController* gui = GUIController::TryInstance();
    return gui ? gui->FoundScreen<T>() : nullptr;
}

template <class T>
bool Shown() {
    T* s = Screen<T>();
    return s && s->IsShowed();
}

// The point itself is thrown away: here it only matters that the widget exists and has a place
// where a tap reaches it.
bool Tappable(const std::string& path) {
    WidgetLookup w = FindWidget(path);
    Vector2 p;
    return w.widget && TapPointOf(*w.widget, p);
}

}  // namespace

// The limit becomes a whole number of frames: 2 seconds at 60 fps is 120. The condition is tested
// before each frame, so one that already holds costs no frame, and a limit of 0 tests once without
// running any.
bool ScreenPlayer::WaitFor(const std::function<bool()>& ready, double seconds) {
    for (long i = 0, n = std::lround(seconds * fps_); i < n; ++i) {
        if (ready()) return true;
        frame_();
    }
    // The loop's last frame has not been tested yet, so a condition that comes true exactly at the
    // limit still counts.
    return ready();
}

// The result of the wait is ignored on purpose: after a timeout TapWidget is still tried and
// supplies the reason. An empty result means the tap was queued and one frame ran, not that the
// button had its effect; callers check that themselves.
std::string ScreenPlayer::Press(const std::string& widgetPath, double waitSeconds) {
    // A button that is sliding or scaling in is pressed once the player can reach it.
    WaitFor([&] { return Tappable(widgetPath); }, waitSeconds);
    std::string why;
    if (!TapWidget(widgetPath, &why)) return why;
    frame_();
    return {};
}

std::string ScreenPlayer::WaitForBriefing() {
    if (!WaitFor([] { return Shown<ScreenBriefing>(); }, 15)) return "the briefing was never shown";
    return {};
}

std::string ScreenPlayer::StartFromBriefing() {
    if (std::string why = WaitForBriefing(); !why.empty()) return why;
    return Press("ScreenBriefing/nextButton");
}

std::string ScreenPlayer::Pause() {
    // With no waiting time the tap goes into the very next frame or fails, so the moment of the
    // pause does not drift from the one the caller chose.
    if (std::string why = Press("ScreenBottomBar/pauseButton", 0); !why.empty()) return why;
    if (CurrentGameModeOrNone() != GameModeEnum::TacticalMode) return "the pause button did not pause";
    return {};
}

// Nothing is added to `spent` on the refusals before the payment. If only the closing press fails,
// the payment is already counted.
std::string ScreenPlayer::Switch(Level& level, const SolutionSwitch& sw, int& spent) {
    BasicObjectGame* object = nullptr;
    int id = 0;
    if (std::string why = ResolveSwitch(level, sw, object, id); !why.empty()) return why;
    // The popup tells which object it was opened for.
    BasicObjectGame* openedFor = nullptr;
    // The handler opens the popup itself as well as noting the object. The token is declared after
    // openedFor, which the handler writes by reference, so it is destroyed first on return.
    HookToken watching = StatePopup().Install([&](const StatePopupRequest& r) {
        openedFor = r.object;
        OpenStatePopupScreen(r);
    });
    std::string why;
    if (!TapObject(object->gameObject(), &why)) return "tap " + why;
    frame_();
    ScreenChangeStateObject* popup = Screen<ScreenChangeStateObject>();
    // A tap that lands on a neighbour opens a popup for the wrong object, and a popup left from
    // before leaves openedFor null; both are refused here.
    if (openedFor != object || !popup || !popup->IsShowed()) return sw.object + " cannot be selected";
    const auto& states = popup->InformationStates();
    // The button's number is the state's position in the popup's list, not its id: with ids 3, 5,
    // 7 and a wanted id of 5, stateButton1 is pressed.
    int button = -1;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].idState == id) button = static_cast<int>(i);
    if (button < 0) return sw.object + " offers no state " + sw.state;
    // Energy and cost are read before the press, because the press pays and may close the popup,
    // and the refusal message needs both values as they were.
    const int before = DataManager::Instance()->Energy();
    const int cost = popup->CostChangeState();
    if (std::string w = Press(fmt::format("ScreenChangeStateObject/stateButton{}", button)); !w.empty())
        return w;
    if (!popup->IsShowed()) {
        // Refused: the low-energy popup stands in the popup's place; the player closes it.
        if (Shown<ScreenPopupLowEnergy>()) Press("ScreenPopupLowEnergy/closeButton");
        return fmt::format("not enough energy for {} ({} needed, {} left)", sw.object, cost, before);
    }
    // Counts what really left the profile instead of trusting the shown cost: 10 before and 7
    // after adds 3.
    spent += before - DataManager::Instance()->Energy();
    return Press("ScreenChangeStateObject/closeButton");
}

std::string ScreenPlayer::Resume() {
    if (std::string why = Press("ScreenBottomBar/resumeButton", 2); !why.empty()) return why;
    if (CurrentGameModeOrNone() != GameModeEnum::VideoMode) return "the resume button did not resume";
    return {};
}

std::string ScreenPlayer::Rewind() {
    ScreenBottomBar* bar = Screen<ScreenBottomBar>();
    if (!bar) return "no bottom bar";
    if (std::string why = Press("ScreenBottomBar/rewindTimeButton", 2); !why.empty()) return why;
    // The bar's lock marks a running rewind. The first test comes right after the frame Press ran,
    // so the lock has to be set within that frame.
    if (!WaitFor([bar] { return !bar->IsLocked(); }, 120)) return "the rewind did not reach the start";
    return {};
}

std::string ScreenPlayer::WaitForFailPopup() {
    if (!WaitFor([] { return Shown<ScreenPopupFail>(); }, 10)) return "the fail popup was never shown";
    return {};
}

std::string ScreenPlayer::ResetAfterFail() {
    ScreenBottomBar* bar = Screen<ScreenBottomBar>();
    if (!bar) return "no bottom bar";
    if (std::string why = WaitForFailPopup(); !why.empty()) return why;
    if (std::string why = Press("ScreenPopupFail/resetTimeButton"); !why.empty()) return why;
    // Unlocking alone is not enough: the level must also be back in tactical mode before the next
    // switch is made.
    if (!WaitFor([bar] { return !bar->IsLocked() && CurrentGameModeOrNone() == GameModeEnum::TacticalMode; },
                 120))
        return "the rewind did not reach the start";
    return {};
}

std::string ScreenPlayer::FollowTips(std::vector<int>& tips, double seconds,
                                     const std::function<void(int)>& tapped) {
    // A tip counts as ready once it is on screen, may be hidden and is not already being
    // dismissed.
    auto ready = [] {
        SituationalTipsController* c = SituationalTipsController::TryInstance();
        return c && TipOnScreen() && c->IsCanHide() && !c->IsDismissing();
    };
    for (long i = 0, n = std::lround(seconds * fps_); i < n; ++i) {
        // Tested before the tip, so the run ends with the win popup even if a tip is still up.
        if (Shown<ScreenPopupWin>()) return {};
        if (!ready()) {
            frame_();
            continue;
        }
        // The id is taken before the tap, since TipOnScreen gives null once the tip has gone and
        // the id is still needed for messages and the list.
        const int id = TipOnScreen()->IdSituationalTip;
        std::string why;
        if (!TapTip(&why)) return fmt::format("tip {}: {}", id, why);
        frame_();
        // The tap dismisses it 0.1 s later; then it fades out.
        if (!WaitFor([] { return !TipOnScreen(); }, 1))
            return fmt::format("the tap on tip {} did not dismiss it", id);
        // Added only after the tip has left the screen, so the list holds dismissed steps in
        // order, and the same tip is not tapped again while it fades.
        tips.push_back(id);
        if (tapped) tapped(id);
    }
    if (Shown<ScreenPopupWin>()) return {};
    return "the win popup was never shown";
}

}  // namespace game
