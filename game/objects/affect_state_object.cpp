/*
 * Resolves a collider to the effect interface through its game object's components.
 */
#include "game/objects/affect_state_object.h"

#include "platform/physics.h"

namespace game {

IAffectStateObject* FindAffectStateObject(engine::Collider& other) {
    return other.gameObject().GetComponent<IAffectStateObject>();
}

}  // namespace game
