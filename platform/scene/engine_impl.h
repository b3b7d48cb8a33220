// Internal state of the engine; promises nothing to code outside platform/scene.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/scene.h"

namespace engine {

enum HookBit : std::uint8_t { kNoFixedUpdate = 1, kNoUpdate = 2, kNoLateUpdate = 4 };

struct RoutineEntry {
    std::uint64_t id = 0;
    Component* owner = nullptr;
    std::shared_ptr<LifeToken> ownerToken;
    Routine::Handle handle;
    std::uint64_t parent = 0;  // routine waiting for this one to finish
    bool running = false;
    bool cancelled = false;
};

struct DelayedCall {
    std::uint64_t id = 0;
    Component* owner = nullptr;
    std::shared_ptr<LifeToken> ownerToken;
    std::function<void()> fn;
    double due = 0;
    bool realTime = false;
    bool cancelled = false;
};

struct Engine::Impl {
    Engine* engine = nullptr;
    EngineConfig config;

    // ---- clocks ----
    double unscaledDelta = 0, delta = 0, time = 0, unscaledTime = 0, fixedTime = 0, realtime = 0;
    double accumulator = 0;
    float timeScale = 1.0f;
    float fixedDelta = 0.02f;
    bool inFixed = false;
    std::uint64_t frame = 0;
    bool inFrame = false;

    // ---- scenes ----
    struct BuildEntry {
        std::string name;
        SceneManager::Builder builder;
        SceneManager::Preparer preparer;
    };
    const BuildEntry* FindEntry(const std::string& name) const;
    std::vector<BuildEntry> buildList;
    std::vector<std::unique_ptr<Scene>> loaded;
    std::unique_ptr<Scene> persistent;  // objects kept across loads
    Scene* active = nullptr;
    struct LoadRequest {
        std::string name;
        std::shared_ptr<AsyncOperation> op;  // null for an immediate load
        bool prepareStarted = false;
        std::unique_ptr<ScenePreparation> preparation;
    };
    std::deque<LoadRequest> loadRequests;
    Event<Scene&> sceneLoaded;

    // ---- components ----
    std::vector<Component*> lists[3];  // fixed, update, late; null where removed
    // Beside each list, a bit per entry: whether its component's hooks run now (started,
    // enabled, on an active object). A pass visits the set bits only, instead of every
    // component of the list, most of which stand inactive in a level.
    std::vector<std::uint64_t> runs[3];
    size_t tombstones[3] = {0, 0, 0};
    std::vector<Component*> pendingStart;
    size_t liveComponents = 0;
    std::vector<GameObject*> destroyQueue;
    std::vector<Component*> destroyComponentQueue;
    bool quitNotified = false;

    // ---- routines and delayed calls ----
    std::vector<std::unique_ptr<RoutineEntry>> routines;
    std::unordered_map<std::uint64_t, RoutineEntry*> routineIndex;
    std::vector<DelayedCall> delayed;
    std::uint64_t nextRoutineId = 0;
    std::uint64_t tick = 0;

    // ---- operations (engine.cpp, object.cpp) ----
    void RegisterAwake(Component* c);
    void Unregister(Component* c);
    void RefreshRuns(const Component* c);  // after its started, enabled or active state changed
    static bool HooksRun(const Component* c);
    void SetRuns(int list, size_t index, bool on);
    void RunPendingStarts();
    void RunPass(int list);
    void Compact(int list);
    void ProcessLoads();
    void DoLoad(const std::string& name);
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void FlushDestroys();
    void NotifyQuit();

    RoutineEntry* FindRoutine(std::uint64_t id);
    std::uint64_t Schedule(Component* owner, Routine::Handle h, std::uint64_t parent);
    void Resume(RoutineEntry* e);
    void RunRoutines();
    void RunEndOfFrame();
    void RunDelayed();
    void StopRoutinesOf(const Component* c);
    void CancelDelayedOf(const Component* c);
    void PruneRoutines();
};

// The engine that is current; asserts when none is.
Engine::Impl& CurrentImpl();

}  // namespace engine
