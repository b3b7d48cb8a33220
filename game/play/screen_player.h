// The player's hands for the headless player: every action is a tap on a
// widget or on a scene object at its projected point, delivered by the event
// system in the next frame, exactly as in the window. Pausing presses the
// bottom bar's pause button; a switch taps the object, presses the state's
// button in its popup (which pays from the profile) and closes the popup;
// resuming, rewinding and the reset after a failure press their buttons and
// wait for what the player waits for. Each returns why it could not be done,
// empty when it was.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/play/level_solution.h"

namespace game {

class Level;

class ScreenPlayer {
public:
    // `frame` runs one frame (and whatever watches it); `fps` is its rate.
    ScreenPlayer(std::function<void()> frame, double fps) : frame_(std::move(frame)), fps_(fps) {}

    // Waits through the intro and the title until the briefing is shown.
    std::string WaitForBriefing();
    // Waits for the briefing and presses its start.
    std::string StartFromBriefing();
    // The pause button: tactical mode.
    std::string Pause();
    // Taps the object, chooses the state in its popup and closes the popup; the energy
    // the popup took from the profile is added to `spent`.
    std::string Switch(Level& level, const SolutionSwitch& sw, int& spent);
    // Waits for the tactical panel and presses resume.
    std::string Resume();
    // The rewind button; waits until the recording is back at its start.
    std::string Rewind();
    // Waits until the fail popup is shown (after the death panel).
    std::string WaitForFailPopup();
    // Waits for the fail popup and presses its rewind; waits until the level stands at its
    // start in tactical mode.
    std::string ResetAfterFail();
    // Follows a tutorial's tips until its win popup is shown: each tip, once it may be
    // dismissed, is tapped where it asks to be (inside its hole, or on its background when
    // it has none) and nowhere else. The step of every tip tapped is added to `tips`; why
    // not, when a tap did not dismiss its tip or the win popup did not come within `seconds`.
    // `tapped` hears of each tip as it goes.
    std::string FollowTips(std::vector<int>& tips, double seconds,
                           const std::function<void(int)>& tapped = {});

private:
    // Runs frames until `ready` holds, at most `seconds`; false if it never did.
    bool WaitFor(const std::function<bool()>& ready, double seconds);
    // Waits until the widget can be tapped, taps it and runs the frame that delivers it.
    std::string Press(const std::string& widgetPath, double waitSeconds = 1.0);
    std::function<void()> frame_;
    double fps_;
};

}  // namespace game
