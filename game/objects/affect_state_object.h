// The effect protocol between scene objects: a trigger contact sends an effect
// (Stop, Fall, Destroy...) to the object that entered, chosen by what that
// object is. Implemented by pedestrians, cars, balls and trash cans.
#pragma once

#include "game/core/enums.h"

namespace engine {
class Collider;
}

namespace game {

class IAffectStateObject {
public:
    virtual ~IAffectStateObject() = default;
    // The effect in force.
    virtual TypeAffectEnum CurrentEffect() const = 0;
    virtual void SetCurrentEffect(TypeAffectEnum effect) = 0;
    virtual void AffectState(TypeAffectEnum typeAffect) = 0;
    virtual NameObjectGameEnum GetName() const = 0;
};

// The effect interface on the object that owns `other`, or null: a collider whose
// object does not implement it is ignored by every trigger.
IAffectStateObject* FindAffectStateObject(engine::Collider& other);

}  // namespace game
