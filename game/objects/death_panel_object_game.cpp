/*
 * Drops a panel onto an accident point and reports the landing after a delay. InitDeath starts the
 * fall as a tween; its completion or contact with a car leads to Landing, which schedules the
 * stored message. Deactivate discards that message and sends the panel up.
 */
#include "game/objects/death_panel_object_game.h"

#include "game/core/audio.h"
#include "game/objects/car_object_game.h"
#include "platform/tween.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(DeathPanelObjectGame) {
    t.Field("hitAudioClip", &DeathPanelObjectGame::hitAudioClip);
    t.Field("effectParticle", &DeathPanelObjectGame::effectParticle);
    t.Field("effectHitParticle", &DeathPanelObjectGame::effectHitParticle);
}

void DeathPanelObjectGame::InitDeath(Vector3 positionDeath, std::function<void()> endMessage) {
    isRevers = false;
    displayEndMessage = std::move(endMessage);
    ++dropNumber;
    Tween::Kill(&transform());
    transform().SetPosition(positionDeath + Vector3::up() * kHeight);
    Ref<DeathPanelObjectGame> self(this);
    Tween::Move(transform(), positionDeath, kFallSeconds).OnComplete([self] {
        if (DeathPanelObjectGame* p = self.get()) p->Landing();
    });
    gameObject().SetActive(true);
}

void DeathPanelObjectGame::Landing() {
    if (!hitAudioClip.empty()) audio::PlaySound(hitAudioClip, audio::PlayOptions{});
    if (ParticleSystem* p = effectParticle.get()) p->Play();
    if (ParticleSystem* p = effectHitParticle.get()) p->Play();
    int drop = dropNumber;
    Invoke(
        [this, drop] {
            if (drop != dropNumber || !displayEndMessage) return;
            // The member is emptied before the call, so a message that starts a new drop can store
            // its own callback without having it wiped afterwards.
            std::function<void()> message = std::move(displayEndMessage);
            displayEndMessage = nullptr;
            message();
        },
        kEndMessageDelay);
}

void DeathPanelObjectGame::Deactivate() {
    isRevers = true;
    Tween::Kill(&transform());
    displayEndMessage = nullptr;
    Ref<DeathPanelObjectGame> self(this);
    // The climb starts from the present height: a panel caught 40 above the accident leaves
    // towards 140.
    Tween::Move(transform(), transform().position() + Vector3::up() * kHeight, kLeaveSeconds)
        .OnComplete([self] {
            if (DeathPanelObjectGame* p = self.get()) p->gameObject().SetActive(false);
        });
}

void DeathPanelObjectGame::OnTriggerEnter(Collider& other) {
    // The tween test limits this to a moving panel: once the first contact has killed the tween, a
    // second one does not land it again.
    if (isRevers || !other.gameObject().GetComponent<CarObjectGame>() || !Tween::IsTweening(&transform()))
        return;
    Tween::Kill(&transform());
    Landing();
}

}  // namespace game
