// The five obstacles the player switches between Close and Open: hatch, dog,
// fence, electric shield and urn. Each has a trigger volume that acts, by its
// state, on whoever walks or drives in: an open hatch swallows a pedestrian
// and stops a car for good, an open dog makes a pedestrian run, a closed fence
// turns a pedestrian back, an open shield kills a pedestrian, an open urn
// slows a pedestrian. They are not recorded: a rewind keeps the player's choice.
#pragma once

#include <string>

#include "game/objects/affect_state_object.h"
#include "game/objects/static_object_game.h"
#include "platform/animation.h"
#include "platform/physics.h"

namespace game {

class HatchObjectGame : public StaticObjectGame {
    ENGINE_COMPONENT(HatchObjectGame, StaticObjectGame)
public:
    void ChangeState(int idState) override;
    void OnTriggerEnter(engine::Collider& other) override;

    engine::Ref<engine::Animator> hatchAnimator;
    engine::Ref<engine::ParticleSystem> effectCarParticle;
};

class DogObjectGame : public StaticObjectGame {
    ENGINE_COMPONENT(DogObjectGame, StaticObjectGame)
public:
    void ChangeState(int idState) override;
    void OnTriggerEnter(engine::Collider& other) override;

    engine::Ref<engine::Animator> animator;
};

class FenceObjectGame : public StaticObjectGame {
    ENGINE_COMPONENT(FenceObjectGame, StaticObjectGame)
public:
    void ChangeState(int idState) override;
    void OnTriggerEnter(engine::Collider& other) override;

    engine::Ref<engine::Animator> animator;
};

class ElectricShieldObjectGame : public StaticObjectGame {
    ENGINE_COMPONENT(ElectricShieldObjectGame, StaticObjectGame)
public:
    void ChangeState(int idState) override;
    void OnTriggerEnter(engine::Collider& other) override;

    engine::Ref<engine::Animator> animator;
    std::string hitAudioClip;
    engine::Ref<engine::ParticleSystem> effectParticle;
};

class UrnObjectGame : public StaticObjectGame {
    ENGINE_COMPONENT(UrnObjectGame, StaticObjectGame)
public:
    void ChangeState(int idState) override;
    void OnTriggerEnter(engine::Collider& other) override;

    engine::Ref<engine::Animator> animator;
};

}  // namespace game
