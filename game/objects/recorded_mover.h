// The part that every recorded moving kind shares (pedestrians, cars, balls,
// bricks, trash cans): the effect in force, the keyframe record made once at
// Init, and Record, Restore and Revers forwarded to it. A kind says how its
// record is made and adds its own extras to the rewind pose.
#pragma once

#include <memory>
#include <utility>

#include "game/objects/affect_state_object.h"
#include "game/objects/dynamic_object_game.h"
#include "game/time/record_info.h"
#include "platform/snapshot.h"

namespace game {

template <class TRecord>
class RecordedMover : public DynamicObjectGame {
public:
    void Record() override {
        if (recordInfo) recordInfo->Record();
    }
    void Restore() override {
        if (recordInfo) recordInfo->RestorePositions();
    }
    // The rewind pose rule, then the kind's extras.
    void Revers(float interpolation) override {
        if (!recordInfo) return;
        ReversExtras(ApplyReversPose(*recordInfo, interpolation));
    }

    const TRecord* RecordInfo() const { return recordInfo.get(); }
    const BaseRecordInfoObjectGame* RecordInfoBase() const override { return recordInfo.get(); }

    void SaveState(engine::StateWriter& w, const LevelObjectList& objects) const override {
        DynamicObjectGame::SaveState(w, objects);
        w.Put(currentEffect);
    }
    void LoadState(engine::StateReader& r, const LevelObjectList& objects) override {
        DynamicObjectGame::LoadState(r, objects);
        r.Get(currentEffect);
    }

protected:
    // The start of every kind's Init: the moving object's reset, no effect, the leg
    // from the waypoint held.
    void InitMover() {
        DynamicObjectGame::Init();
        currentEffect = TypeAffectEnum::None;
        SeedLegFromWaypoint();
    }
    // The record, made once (a later Init keeps it) with one keyframe of the state now.
    template <class... Extra>
    void CreateRecordOnce(Extra&&... extra) {
        if (!IsNeedSaveData() || recordInfo) return;
        recordInfo = std::make_unique<TRecord>(this, std::forward<Extra>(extra)...);
        recordInfo->Record();
    }
    // What the kind adds after each rewind pose; `atStart` at the first keyframe.
    virtual void ReversExtras(bool atStart) { (void)atStart; }
    void ClearEffectForRewind() override { currentEffect = TypeAffectEnum::None; }

    TypeAffectEnum currentEffect = TypeAffectEnum::None;
    std::unique_ptr<TRecord> recordInfo;
};

// A recorded mover that others act on through the effect interface.
template <class TRecord>
class AffectedMover : public RecordedMover<TRecord>, public IAffectStateObject {
public:
    TypeAffectEnum CurrentEffect() const override { return this->currentEffect; }
    void SetCurrentEffect(TypeAffectEnum e) override { this->currentEffect = e; }
    NameObjectGameEnum GetName() const override { return this->NameObject; }
};

}  // namespace game
