// Objects that follow a path of world points (pedestrians, cars, balls, bricks,
// trash cans): their states Idle, Move and Death, the path counters the
// recorder keeps, the path-leg step shared by every kind and the rewind pose
// rule.
#pragma once

#include <string>
#include <vector>

#include "game/objects/basic_object_game.h"
#include "platform/physics.h"

namespace game {

class IAffectStateObject;

class RecordInfoDynamicObjectGame;

// One state offered by the state popup, in button order.
struct InfoStateDynamicObject {
    ENGINE_RECORD(InfoStateDynamicObject);
    DynamicStateObjectEnum State = DynamicStateObjectEnum::Idle;
    std::string keyName;
};

class DynamicObjectGame : public BasicObjectGame {
    ENGINE_COMPONENT(DynamicObjectGame, BasicObjectGame)
public:
    void Init() override;
    void ChangeState(int idState) override;
    void OnPointerClick(const engine::PointerEventData* data) override;
    void FixedUpdate() override;
    void SaveState(engine::StateWriter& w, const LevelObjectList& objects) const override;
    void LoadState(engine::StateReader& r, const LevelObjectList& objects) override;

    int CurrentWaypoint() const { return currentWaypoint; }
    float CurrentTimePath() const { return currentTimePath; }
    float CurrentTimerWait() const { return currentTimerWait; }
    float CurrentSpeed() const { return currentSpeed; }
    DynamicStateObjectEnum CurrentStateObject() const { return currentStateObject; }
    float TimerWaitToStart() const { return timerWaitToStart; }
    DynamicStateObjectEnum DefaultStateObject() const { return defaultStateObject; }
    const std::vector<InfoStateDynamicObject>& InfoState() const { return infoState; }
    engine::Vector3 StartPosition() const { return startPosition; }
    engine::Vector3 EndPosition() const { return endPosition; }
    bool EndPath() const { return endPath; }

    // ---- Editor-set. ----
    float timerWaitToStart = 0;
    float basicSpeed = 1;
    float secondSpeed = 0.5f;
    float rotateSpeed = 5;
    std::vector<engine::Vector3> pathMove;

    // Where the body goes in one path-leg step.
    struct LegMove {
        engine::Vector3 position;
        engine::Quaternion rotation;
        bool turns = false;
    };

protected:
    void ActivateObject() override;
    // The kind's movement; runs once per physics step while the level plays forward.
    virtual void Move() {}

    // The path-leg step at speed v over dt seconds: advances CurrentTimePath and gives
    // the body's target for this step (the body takes it in the physics step, so the
    // object's position reads the old placement until then).
    LegMove ComputeLegStep(float v, bool turn, float dt);
    // ComputeLegStep applied to the body as kinematic moves.
    void PathLegStep(engine::Rigidbody* body, float v, bool turn);
    // The object stands within 0.1 of the end of its leg.
    bool ArrivedAtLegEnd() const;
    // Moves on to the next leg when there is one; false at the last point of the path.
    bool AdvanceWaypoint();
    // Restarts the current leg from where the object stands (after a change of speed).
    void RestartLegFromHere();
    // startPosition and endPosition from the leg that starts at CurrentWaypoint.
    void SeedLegFromWaypoint();

    // The step of an object that rolls its path like a car: held while `effect` is Stop
    // or Pause, waits, then follows the path and parks at its end for good.
    void RollAlongPath(engine::Rigidbody* body, TypeAffectEnum& effect);
    // What a rolling object does to a pedestrian (kills it while moving, then stops)
    // or a ball (crushes it and slows down); true when `other` was one of them.
    bool RunOver(IAffectStateObject& other, const std::string& hitAudioClip);
    // How a rolling object takes SlowDown, Stop, Pause and Resume (a Stop holds for good);
    // true when the effect was one of them.
    bool TakeTrafficEffect(TypeAffectEnum typeAffect, TypeAffectEnum& effect);

    // The rewind rule: the blend of the two newest keyframes with the popped keyframe's
    // counters; at the first keyframe (one left) the object exactly as that keyframe
    // took it (pose and counters), its leg seeded from the restored waypoint and no
    // effect. Returns whether the record is at its first keyframe; the kind adds its extras.
    bool ApplyReversPose(RecordInfoDynamicObjectGame& record, float interpolation);
    // Clears the effect in force, for kinds that have one.
    virtual void ClearEffectForRewind() {}

    std::vector<InfoStateDynamicObject> infoState;
    DynamicStateObjectEnum defaultStateObject = DynamicStateObjectEnum::Idle;

    engine::Vector3 startPosition;
    engine::Vector3 endPosition;
    bool endPath = false;
    int currentWaypoint = 0;
    float currentTimePath = 0;
    float currentTimerWait = 0;
    float currentSpeed = 0;
    DynamicStateObjectEnum currentStateObject = DynamicStateObjectEnum::Idle;
};

}  // namespace game
