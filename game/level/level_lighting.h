// How a level is lit when it is not the usual day: the scene's sun takes the
// level's colour and strength when the level is set up (dusk: a low, orange,
// weak sun, under which the street lamps' point lights show). The game scene is
// loaded afresh for every level, so nothing needs to be put back.
#pragma once

#include "platform/math.h"
#include "platform/scene.h"

namespace game {

class LevelLighting : public engine::Component {
    ENGINE_COMPONENT(LevelLighting, engine::Component)
public:
    void Awake() override;

    // ---- Editor-set. ----
    engine::Color sunColor = engine::Color::white();
    float sunIntensity = 1.0f;
    // The sun's direction (Euler degrees, world); left as the scene has it when zero.
    engine::Vector3 sunRotation;
};

}  // namespace game
