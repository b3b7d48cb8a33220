#include "game/time/save_data_time_line_object.h"

#include <algorithm>

#include "game/level/play_state.h"
#include "game/objects/basic_object_game.h"
#include "game/time/controller_time.h"
#include "platform/physics.h"
#include "platform/snapshot.h"

namespace game {

using namespace engine;

SaveDataTimeLineObject::SaveDataTimeLineObject(ControllerTime* owner) : owner_(owner) {}

void SaveDataTimeLineObject::Init(int keyframeCount, int speedReversSteps) {
    dataTimeLineObject.clear();
    timeLine.assign(1, 0.0f);
    // K below 1 would divide by zero in the blend; a rewind needs at least one step a frame.
    // The tops keep a frame's rewind work and the counters bounded whatever a config says.
    keyframe = std::clamp(keyframeCount, 1, kMaxKeyframe);
    speedRevers = std::clamp(speedReversSteps, 1, kMaxSpeedRevers);
    if (keyframe != keyframeCount || speedRevers != speedReversSteps)
        Debug::LogWarning("TimeConfig: keyframe must be within 1.." + std::to_string(kMaxKeyframe) +
                          " and speedRevers within 1.." + std::to_string(kMaxSpeedRevers) + " (got " +
                          std::to_string(keyframeCount) + ", " + std::to_string(speedReversSteps) + ")");
    initialised = true;
}

void SaveDataTimeLineObject::AddObject(BasicObjectGame* objectGame) {
    if (!objectGame) return;
    for (auto& o : dataTimeLineObject)
        if (o.get() == objectGame) return;
    dataTimeLineObject.emplace_back(objectGame);
}

void SaveDataTimeLineObject::UpdateData(float currentTime) {
    if (initialised) Record(currentTime);
}

void SaveDataTimeLineObject::Record(float currentTime) {
    if (frameCounter < keyframe) {
        ++frameCounter;
        return;
    }
    frameCounter = 0;
    for (auto& o : dataTimeLineObject)
        if (BasicObjectGame* p = o.get()) p->Record();
    timeLine.push_back(currentTime);
}

void SaveDataTimeLineObject::RestoreData() {
    if (timeLine.size() >= 2) {
        timeLine.pop_back();
        if (owner_) owner_->UpdateTimer(timeLine.back());
    }
    for (auto& o : dataTimeLineObject)
        if (BasicObjectGame* p = o.get()) p->Restore();
}

void SaveDataTimeLineObject::Revers() {
    if (reverseCounter >= 1) {
        --reverseCounter;
    } else {
        reverseCounter = keyframe;
        RestoreData();
    }
    if (firstRun) {
        firstRun = false;
        RestoreData();
    }
    float interpolation = static_cast<float>(reverseCounter) / static_cast<float>(keyframe);
    if (owner_) owner_->ReversTimer(interpolation);
    for (auto& o : dataTimeLineObject)
        if (BasicObjectGame* p = o.get()) p->Revers(interpolation);
    // At the start the objects stand where they stood before the first physics step;
    // their overlaps begin again at the next step, so triggers act as they did then.
    if (timeLine.size() < 2)
        if (auto* physics = Engine::Current().FindSystem<PhysicsWorld>()) physics->EndAllOverlaps();
}

Routine SaveDataTimeLineObject::ReversToStartEnumerator(std::function<void()> finishRevers) {
    bool stepped = false;
    for (bool firstPass = true;; firstPass = false) {
        if (!firstPass && CurrentGameModeOrNone() == GameModeEnum::VideoMode) break;
        if (timeLine.size() < 2) break;
        for (int i = 0; i < speedRevers; ++i)
            Revers();
        stepped = true;
        co_await EndOfFrame{};
    }
    firstRun = true;
    // A rewind that reached the start leaves the recorder as it was made, so the next
    // forward run takes its keyframes on the same steps as the first one did.
    if (stepped && timeLine.size() < 2) {
        frameCounter = 0;
        reverseCounter = 0;
    }
    if (finishRevers) finishRevers();
}

void SaveDataTimeLineObject::SaveState(StateWriter& w) const {
    w.Put(static_cast<std::uint32_t>(timeLine.size()));
    w.Put(firstRun);
    w.Put(frameCounter);
    w.Put(reverseCounter);
}

void SaveDataTimeLineObject::LoadState(StateReader& r) {
    // As the objects' records: times since are dropped, missing ones repeat the newest.
    std::uint32_t n = r.Get<std::uint32_t>();
    if (n == 0) {
        r.Fail();
        return;
    }
    timeLine.resize(n, timeLine.back());
    r.Get(firstRun);
    r.Get(frameCounter);
    r.Get(reverseCounter);
}

}  // namespace game
