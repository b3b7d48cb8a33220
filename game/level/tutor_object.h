// A trigger volume of a tutorial level. It keeps the tips screen's tutor
// image over itself (the picture the tips over the tutorial object fit their
// hole to), and advances the script when a pedestrian walks out of it at the
// step it waits for: the scene halts and the game screen shows the next tip.
#pragma once

#include "platform/physics.h"
#include "platform/scene.h"

namespace game {

class TutorObject : public engine::Component {
    ENGINE_COMPONENT(TutorObject, engine::Component)
public:
    // The step at which a pedestrian leaving the volume advances the script, and the step
    // it advances to.
    int needId = -5;
    int setId = 8;
    // Keep the tutor image over this object.
    bool isNeedSetImageClick = true;
    // React to pedestrians leaving the volume.
    bool isNeedCheckExit = true;

    // Moves the tutor image to where the main camera sees this object.
    void PlaceTutorImage() const;

    void Start() override;
    void LateUpdate() override;
    void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace game
