/*
 * Defines both hooks with fallbacks that only log, so a tip can call them without a tutorial
 * level.
 */
#include "game/level/tutorial_seam.h"

#include "platform/log.h"

namespace game::tutorial {

Hook<void()> TapTutorObject{
    [] { engine::Debug::Log("tutorial: tap the tutorial object (no tutorial level)"); }};
Hook<void()> EndTutor{[] { engine::Debug::Log("tutorial: end (no tutorial level)"); }};

}  // namespace game::tutorial
