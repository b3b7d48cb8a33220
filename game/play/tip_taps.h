// Taps on the tutorial tip on screen, as a player makes them: inside the hole
// of its mask when the hole is over a target (the only place such a tip can be
// dismissed), else on its dimmed background; and beside the hole, where a tap
// must do nothing. Each point is checked to reach the tip's button it is meant
// for; the tap is queued for the next frame.
#pragma once

#include <string>

#include "platform/math.h"

namespace game {

struct AddSituationalTips;

// The configured tip on screen, or null (none, not laid out yet, or fading out).
const AddSituationalTips* TipOnScreen();
// Where a tap dismisses the tip on screen; false, with the reason, when there is none.
bool TipTapPoint(engine::Vector2& point, std::string* why = nullptr);
// A point on the dimmed background outside the hole; false when the tip covers no such place.
bool BesideTipPoint(engine::Vector2& point, std::string* why = nullptr);
bool TapTip(std::string* why = nullptr);
bool TapBesideTip(std::string* why = nullptr);

}  // namespace game
