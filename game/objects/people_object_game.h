// A pedestrian walking a fixed path: what the player protects. Others act on a
// person only through the effect interface (stop, slow, speed up, turn back,
// kill, drop). A person who dies fails the level with PeopleDamage. Recorded
// with its animation state, so a rewind plays the walk backwards.
#pragma once

#include <memory>
#include <vector>

#include "game/objects/affect_state_object.h"
#include "game/objects/dynamic_object_game.h"
#include "game/time/record_info.h"
#include "platform/animation.h"

namespace game {

// A colour override of one body material, matched by name.
struct ColorPeople {
    ENGINE_RECORD(ColorPeople);
    std::shared_ptr<engine::Material> material;
    engine::Color NeedColor = engine::Color::white();
};

class PeopleObjectGame : public DynamicObjectGame, public IAffectStateObject {
    ENGINE_COMPONENT(PeopleObjectGame, DynamicObjectGame)
public:
    void Init() override;
    void Record() override;
    void Restore() override;
    void Revers(float interpolation) override;
    void PauseObject() override;
    void ResumeObject() override;

    TypeAffectEnum CurrentEffect() const override { return currentEffect; }
    void SetCurrentEffect(TypeAffectEnum e) override { currentEffect = e; }
    void AffectState(TypeAffectEnum typeAffect) override;
    NameObjectGameEnum GetName() const override { return NameObject; }
    // Turns back: the same as AffectState(ChangeMove).
    void ChangeMove();

    void SaveState(engine::StateWriter& w, const LevelObjectList& objects) const override;
    void LoadState(engine::StateReader& r, const LevelObjectList& objects) override;

    bool IsReversMove() const { return isReversMove; }
    const RecordInfoDynamicObjectGameWithAnim* RecordInfo() const { return recordInfo.get(); }
    const BaseRecordInfoObjectGame* RecordInfoBase() const override { return recordInfo.get(); }

    // ---- Editor-set. ----
    engine::Ref<engine::Rigidbody> rigidbody;
    engine::Ref<engine::Animator> animator;
    std::vector<ColorPeople> colorPeoples;
    engine::Ref<engine::SkinnedMeshRenderer> modelRenderer;
    float speedAnimationWalk = 3.35f;
    float upSpeed = 4;

protected:
    void Move() override;
    void ClearEffectForRewind() override { currentEffect = TypeAffectEnum::None; }

private:
    void Death(bool isFall);
    void SetSpeed(float speed);
    void Recolour();

    TypeAffectEnum currentEffect = TypeAffectEnum::None;
    std::unique_ptr<RecordInfoDynamicObjectGameWithAnim> recordInfo;
    int reversSpeed = 1;
    bool isReversMove = false;
};

}  // namespace game
