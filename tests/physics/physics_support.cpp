/*
 * Builds the scenes of the physics tests and supplies the two components they use. The fixture's
 * helpers add colliders and bodies with their fields set, ready for the next step. Trigger events
 * then arrive in EventLog, which writes to the fixture's shared log that the tests read, while
 * Mover pushes its body along on each step.
 */
#include "physics_support.h"

namespace phys_test {

ENGINE_REGISTER(EventLog) {}
ENGINE_REGISTER(Mover) {}

void EventLog::OnTriggerEnter(Collider& other) {
    ++enters;
    if (out) out->push_back(gameObject().name() + ": enter " + other.gameObject().name());
    // Comes last because the handler may destroy this very component; no member may be touched
    // after it.
    if (onEnter) onEnter(other);
}

void EventLog::OnTriggerExit(Collider& other) {
    ++exits;
    if (out) out->push_back(gameObject().name() + ": exit " + other.gameObject().name());
    if (onExit) onExit(other);
}

void Mover::FixedUpdate() {
    // An object without a body is left where it is.
    if (auto* rb = GetComponent<Rigidbody>()) rb->MovePosition(rb->position() + step);
}

GameObject* PhysicsFixture::Object(const std::string& name, Vector3 localPos, GameObject* parent) {
    GameObject* go = GameObject::Create(name, parent ? &parent->transform() : nullptr);
    go->transform().SetLocalPosition(localPos);
    return go;
}

BoxCollider* PhysicsFixture::Box(GameObject* go, Vector3 size, bool trigger) {
    auto* c = go->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return c;
}

SphereCollider* PhysicsFixture::Sphere(GameObject* go, float radius, bool trigger) {
    auto* c = go->AddComponent<SphereCollider>();
    c->radius = radius;
    c->isTrigger = trigger;
    return c;
}

CapsuleCollider* PhysicsFixture::Capsule(GameObject* go, float radius, float height, int direction,
                                         bool trigger) {
    auto* c = go->AddComponent<CapsuleCollider>();
    c->radius = radius;
    c->height = height;
    c->direction = direction;
    c->isTrigger = trigger;
    return c;
}

Rigidbody* PhysicsFixture::Body(GameObject* go) {
    // Reusing a body lets Move be called on an object that already has one.
    if (auto* rb = go->GetComponent<Rigidbody>()) return rb;
    return go->AddComponent<Rigidbody>();
}

Mover* PhysicsFixture::Move(GameObject* go, Vector3 step) {
    Body(go);
    auto* m = go->AddComponent<Mover>();
    m->step = step;
    return m;
}

EventLog* PhysicsFixture::Listen(GameObject* go) {
    auto* l = go->AddComponent<EventLog>();
    // All listeners write to one list, so the log shows the order of events across objects.
    l->out = &log;
    return l;
}

}  // namespace phys_test
