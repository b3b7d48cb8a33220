// A decoration that spins about the vertical axis at 100 degrees per second of
// game time, starting from where it was placed.
#pragma once

#include "platform/scene.h"

namespace game {

class Rotate : public engine::Component {
    ENGINE_COMPONENT(Rotate, engine::Component)
public:
    static constexpr float kDegreesPerSecond = 100.0f;
    // The object's Euler angles in degrees, read before the first frame.
    engine::Vector3 angle;

    void Start() override;
    void Update() override;
};

}  // namespace game
