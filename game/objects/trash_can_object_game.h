// A trash can rolling its path like a car: it kills pedestrians, crushes balls
// and wrecks cars; it never ends the level itself.
#pragma once

#include <memory>
#include <string>

#include "game/objects/recorded_mover.h"

namespace game {

class TrashCanObjectGame : public AffectedMover<RecordInfoDynamicObjectGame> {
    ENGINE_COMPONENT(TrashCanObjectGame, DynamicObjectGame)
public:
    void Init() override;
    void AffectState(TypeAffectEnum typeAffect) override;
    void OnTriggerEnter(engine::Collider& other) override;

    // ---- Editor-set. ----
    engine::Ref<engine::Rigidbody> rigidbody;
    std::string hitAudioClip;
    engine::Ref<engine::ParticleSystem> effectParticle;

protected:
    void Move() override;
};

}  // namespace game
