// The panel a failed level drops from the sky onto the accident: it falls for
// half a second (or until it lands on a car's roof), lands with its sound and
// effects, and one second later shows the fail popup through the callback the
// level hands it. When a rewind to the start begins it flies back up and is
// switched off; a departure within the second after landing cancels the popup.
#pragma once

#include <functional>
#include <string>

#include "game/objects/basic_object_game.h"
#include "platform/physics.h"

namespace game {

class DeathPanelObjectGame : public BasicObjectGame {
    ENGINE_COMPONENT(DeathPanelObjectGame, BasicObjectGame)
public:
    // Drops the panel onto `positionDeath` (world); `displayEndMessage` runs one second after landing.
    void InitDeath(engine::Vector3 positionDeath, std::function<void()> displayEndMessage);
    // Sends the panel away and cancels a pending end message.
    void Deactivate();
    void OnTriggerEnter(engine::Collider& other) override;

    bool IsRevers() const { return isRevers; }
    bool HasEndMessage() const { return static_cast<bool>(displayEndMessage); }

    // Seconds of the fall and of the departure, and how high the panel starts.
    static constexpr float kFallSeconds = 0.5f;
    static constexpr float kEndMessageDelay = 1.0f;
    static constexpr float kLeaveSeconds = 2.0f;
    static constexpr float kHeight = 100.0f;

    // ---- Editor-set. ----
    std::string hitAudioClip;
    engine::Ref<engine::ParticleSystem> effectParticle;
    engine::Ref<engine::ParticleSystem> effectHitParticle;

private:
    void Landing();

    std::function<void()> displayEndMessage;
    bool isRevers = false;
    // Each drop has its own number, so a delayed call left from an earlier drop never
    // runs the message of a later one.
    int dropNumber = 0;
};

}  // namespace game
