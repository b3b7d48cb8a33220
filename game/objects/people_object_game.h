// A pedestrian walking a fixed path: what the player protects. Others act on a
// person only through the effect interface (stop, slow, speed up, turn back,
// kill, drop). A person who dies fails the level with PeopleDamage. Recorded
// with its animation state, so a rewind plays the walk backwards.
#pragma once

#include <memory>
#include <vector>

#include "game/objects/recorded_mover.h"
#include "platform/animation.h"

namespace game {

// A colour override of one body material, matched by name.
struct ColorPeople {
    ENGINE_RECORD(ColorPeople);
    std::shared_ptr<engine::Material> material;
    engine::Color NeedColor = engine::Color::white();
};

class PeopleObjectGame : public AffectedMover<RecordInfoDynamicObjectGameWithAnim> {
    ENGINE_COMPONENT(PeopleObjectGame, DynamicObjectGame)
public:
    void Init() override;
    void PauseObject() override;
    void ResumeObject() override;
    void AffectState(TypeAffectEnum typeAffect) override;
    // Turns back: the same as AffectState(ChangeMove).
    void ChangeMove();

    void SaveState(engine::StateWriter& w, const LevelObjectList& objects) const override;
    void LoadState(engine::StateReader& r, const LevelObjectList& objects) override;

    bool IsReversMove() const { return isReversMove; }

    // ---- Editor-set. ----
    engine::Ref<engine::Rigidbody> rigidbody;
    engine::Ref<engine::Animator> animator;
    std::vector<ColorPeople> colorPeoples;
    engine::Ref<engine::SkinnedMeshRenderer> modelRenderer;
    float speedAnimationWalk = 3.35f;
    float upSpeed = 4;

protected:
    void Move() override;
    void ReversExtras(bool atStart) override;

private:
    void Death(bool isFall);
    void SetSpeed(float speed);
    void Recolour();

    int reversSpeed = 1;
    bool isReversMove = false;
};

}  // namespace game
