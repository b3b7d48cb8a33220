// A car driving a fixed path. It kills a pedestrian it runs into while it
// moves, crushes balls (and slows down), and dies when it touches another car
// or is hit by a trash can, which fails the level with CarDamage. Cars queue
// behind each other through BumpCar zones at their front and back, and obey
// traffic lights and open hatches through the effect interface.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/objects/recorded_mover.h"
#include "platform/rendering.h"

namespace game {

class CarObjectGame;

ENGINE_ENUM(TypeBumpCar, Front = 0, Back = 1)

// A trigger volume at one end of a car. A front zone that meets another car's back
// zone holds its car (Pause); when the two part, the car drives on.
class BumpCar : public engine::Component {
    ENGINE_COMPONENT(BumpCar, engine::Component)
public:
    void Init(CarObjectGame* carObject);
    CarObjectGame* ObjectGame() const { return carObjectGame.get(); }
    TypeBumpCar TypeBump() const { return typeBump; }

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    TypeBumpCar typeBump = TypeBumpCar::Front;
    engine::Ref<CarObjectGame> carObjectGame;
};

class CarObjectGame : public AffectedMover<RecordInfoDynamicObjectGame> {
    ENGINE_COMPONENT(CarObjectGame, DynamicObjectGame)
public:
    void Init() override;
    void AffectState(TypeAffectEnum typeAffect) override;
    void OnTriggerEnter(engine::Collider& other) override;

    // ---- Editor-set. ----
    engine::Ref<engine::Rigidbody> rigidbody;
    std::vector<engine::Ref<BumpCar>> bumps;
    std::string hitCarAudioClip;
    std::string hitAudioClip;
    engine::Ref<engine::ParticleSystem> effectCarParticle;

protected:
    void Move() override;

private:
    friend class BumpCar;
    void Death();
};

}  // namespace game
