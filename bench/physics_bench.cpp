// Physics step with N kinematic bodies shuttling through N/4 trigger volumes.
//
// The scene is the one the peer engine runs, so it must stay exactly as it
// is: sphere bodies (radius 0.5) on lanes 2 units apart, each moved 0.2 along
// x per step by its own component in FixedUpdate and reflected at +-10; box
// trigger volumes (half extents 1) on every fourth body's lane, each with a
// component counting its events. Every frame of 0.02 s runs exactly one
// physics step, so the time per frame is the time per step with all game
// code, the step and the event dispatch included. The event counts over the
// 3000 steps must match the reference, or the run aborts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/figures.h"
#include "platform/physics.h"

namespace {

using namespace engine;

constexpr int kSteps = 3000;

class Shuttle : public Component {
    ENGINE_COMPONENT(Shuttle, Component)
public:
    double x = 0;
    double dir = 1;
    float y = 0, z = 0;
    void Start() override { body_ = GetComponent<Rigidbody>(); }
    void FixedUpdate() override {
        x += dir * 0.2;
        if (x > 10.0) {
            x = 20.0 - x;
            dir = -1;
        } else if (x < -10.0) {
            x = -20.0 - x;
            dir = 1;
        }
        body_->MovePosition({static_cast<float>(x), y, z});
    }

private:
    Rigidbody* body_ = nullptr;
};
ENGINE_REGISTER(Shuttle) {}

struct Tally {
    long enters = 0;
    long exits = 0;
};

class VolumeCounter : public Component {
    ENGINE_COMPONENT(VolumeCounter, Component)
public:
    Tally* tally = nullptr;
    void OnTriggerEnter(Collider&) override { ++tally->enters; }
    void OnTriggerExit(Collider&) override { ++tally->exits; }
};
ENGINE_REGISTER(VolumeCounter) {}

void BuildScene(int n, Tally* tally) {
    for (int i = 0; i < n; ++i) {
        GameObject* go = GameObject::Create("Body");
        auto* s = go->AddComponent<Shuttle>();
        s->x = -10.0 + 0.2 * ((i * 37) % 100);
        s->dir = i % 2 == 0 ? 1 : -1;
        s->y = static_cast<float>((i / 50) * 2);
        s->z = static_cast<float>((i % 50) * 2);
        go->transform().SetPosition({static_cast<float>(s->x), s->y, s->z});
        go->AddComponent<SphereCollider>()->radius = 0.5f;
        go->AddComponent<Rigidbody>()->isKinematic = true;
    }
    for (int j = 0; j < n / 4; ++j) {
        int lane = 4 * j;
        GameObject* go = GameObject::Create("Volume");
        go->transform().SetPosition({-6.0f + 3.0f * (j % 5), static_cast<float>((lane / 50) * 2),
                                     static_cast<float>((lane % 50) * 2)});
        auto* box = go->AddComponent<BoxCollider>();
        box->size = {2, 2, 2};
        box->isTrigger = true;
        go->AddComponent<VolumeCounter>()->tally = tally;
    }
}

void StepBodies(benchmark::State& state, int n, long expectEnters, long expectExits) {
    std::vector<double> perStep;
    for (auto _ : state) {
        Tally tally;
        auto engine = std::make_unique<Engine>();
        BuildScene(n, &tally);
        auto t0 = std::chrono::steady_clock::now();
        for (int s = 0; s < kSteps; ++s)
            engine->Frame(0.02);
        auto t1 = std::chrono::steady_clock::now();
        const std::uint64_t steps = engine->System<PhysicsWorld>().stats().steps;
        engine.reset();
        if (tally.enters != expectEnters || tally.exits != expectExits || steps != kSteps) {
            std::fprintf(
                stderr,
                "physics bench, %d bodies: %ld enters + %ld exits in %llu steps, expected %ld + %ld in %d\n",
                n, tally.enters, tally.exits, static_cast<unsigned long long>(steps), expectEnters,
                expectExits, kSteps);
            std::abort();
        }
        perStep.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / kSteps);
    }
    std::sort(perStep.begin(), perStep.end());
    bench::ReportFigure(state, perStep[perStep.size() / 2], "us");
}

}  // namespace

QUEN_FIGURE("physics.step_us_2000_bodies", [](benchmark::State& s) { StepBodies(s, 2000, 15080, 15000); })
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
QUEN_FIGURE("physics.step_us_200_bodies", [](benchmark::State& s) { StepBodies(s, 200, 1508, 1500); })
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
QUEN_FIGURE("physics.step_us_20_bodies", [](benchmark::State& s) { StepBodies(s, 20, 150, 150); })
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
