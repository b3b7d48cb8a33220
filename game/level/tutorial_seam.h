// What the level screens' tutorial tips ask of a tutorial level, before the
// tutorial levels exist: unblock its tutorial object and tap it (which opens
// the object's state popup), and end the tutorial. The fallbacks write the
// request to the log; the tutorial levels install the real ones.
#pragma once

#include "game/core/hook.h"

namespace game::tutorial {

// The tutorial object's isForceBlockChange is cleared and the object tapped.
extern Hook<void()> TapTutorObject;
// The tutorial level's EndTutor.
extern Hook<void()> EndTutor;

}  // namespace game::tutorial
