// Taps as a player makes them, for scenario tests and the headless player: on
// a widget named "ScreenType/widget" at the centre of its rectangle, or on a
// scene object at a point where its projection is not covered by the user
// interface or by another object. Each queues a real tap for the next frame;
// the event system delivers it as it would a finger's.
#pragma once

#include <string>

#include "platform/math.h"
#include "platform/scene.h"

namespace game {

// Queues a tap on the widget; false, with the reason, when it is missing, hidden or covered.
bool TapWidget(const std::string& path, std::string* why = nullptr);

// The screen point where a tap reaches `object` (its collider seen by the main camera,
// not under any widget); false, with the reason, when there is none.
bool ObjectTapPoint(engine::GameObject& object, engine::Vector2& point, std::string* why = nullptr);
// Queues a tap on the object at that point.
bool TapObject(engine::GameObject& object, std::string* why = nullptr);

}  // namespace game
