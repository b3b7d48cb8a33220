// Shared scaffolding of the physics tests: a fixture that builds objects with
// shapes and bodies, a component that logs the trigger events it hears and a
// component that moves its body every physics step.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/physics.h"

namespace phys_test {

using namespace engine;

// Appends "<own object>: enter <other collider's object>" (or "exit") to `out`.
class EventLog : public Component {
    ENGINE_COMPONENT(EventLog, Component)
public:
    std::vector<std::string>* out = nullptr;
    std::function<void(Collider&)> onEnter;
    std::function<void(Collider&)> onExit;
    int enters = 0;
    int exits = 0;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

// Moves its object's body by `step` in every FixedUpdate.
class Mover : public Component {
    ENGINE_COMPONENT(Mover, Component)
public:
    Vector3 step;
    void FixedUpdate() override;
};

class PhysicsFixture : public ::testing::Test {
protected:
    Engine engine;
    std::vector<std::string> log;

    PhysicsWorld& world() { return engine.System<PhysicsWorld>(); }
    // A new object at a local position (under `parent` when given).
    GameObject* Object(const std::string& name, Vector3 localPos = {}, GameObject* parent = nullptr);
    BoxCollider* Box(GameObject* go, Vector3 size, bool trigger);
    SphereCollider* Sphere(GameObject* go, float radius, bool trigger);
    CapsuleCollider* Capsule(GameObject* go, float radius, float height, int direction, bool trigger);
    Rigidbody* Body(GameObject* go);
    // Adds a body (if none) and a Mover.
    Mover* Move(GameObject* go, Vector3 step);
    EventLog* Listen(GameObject* go);
    // Frames of 0.02 s: exactly one physics step each.
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(0.02);
    }
    std::vector<std::string> TakeLog() {
        std::vector<std::string> l;
        l.swap(log);
        return l;
    }
};

using Lines = std::vector<std::string>;

}  // namespace phys_test
