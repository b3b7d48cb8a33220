// Moving objects built in code for the gameplay tests: every kind with its
// rigid body (and animator where it has one), editor-only fields set through
// the reflection tables as content would set them, and a pedestrian animator
// controller with the parameters and states the game drives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/objects/ball_object_game.h"
#include "game/objects/brick_object_game.h"
#include "game/objects/car_object_game.h"
#include "game/objects/people_object_game.h"
#include "game/objects/trash_can_object_game.h"
#include "platform/animation.h"
#include "platform/physics.h"

namespace gameplay_test {

// Sets an editor field by its content name, as a level file would.
inline void SetField(engine::Component* c, const char* field, const engine::Json& value) {
    const engine::FieldInfo* f = c->GetTypeInfo().FindField(field);
    ASSERT_NE(f, nullptr) << field;
    engine::ReadContext ctx;
    std::vector<engine::ContentProblem> problems;
    ctx.problems = &problems;
    f->read(c, value, ctx);
    ASSERT_TRUE(problems.empty()) << problems[0].ToString();
}

// Every parameter a pedestrian, a ball or a brick drives, and the states the
// game looks at. "walk" follows "isMove"; the ball states are reached by Play.
inline std::shared_ptr<engine::AnimatorController> MoverController() {
    static const char* kJson = R"({
      "parameters": [
        {"name": "isRevers", "type": "Float", "defaultFloat": 1},
        {"name": "isMove", "type": "Bool"}, {"name": "isDeath", "type": "Bool"},
        {"name": "needMove", "type": "Bool", "defaultBool": true}, {"name": "isDestroy", "type": "Bool"},
        {"name": "stop", "type": "Trigger"}, {"name": "fall", "type": "Trigger"},
        {"name": "death", "type": "Trigger"}],
      "states": [{"name": "idle", "loop": true}, {"name": "walk", "loop": true, "speedParameter": "isRevers"},
                 {"name": "ball finish", "loop": true}, {"name": "ball loop", "loop": true}],
      "transitions": [
        {"from": "idle", "to": "walk", "conditions": [{"parameter": "isMove", "mode": "If"}]},
        {"from": "walk", "to": "idle", "conditions": [{"parameter": "isMove", "mode": "IfNot"}]}]})";
    std::vector<engine::ContentProblem> problems;
    auto c = engine::ParseAnimatorController(engine::Json::parse(kJson), "mover.json", &problems);
    EXPECT_TRUE(c && problems.empty());
    return c;
}

// A traffic-light head: "isOpen" only.
inline std::shared_ptr<engine::AnimatorController> LightHeadController() {
    std::vector<engine::ContentProblem> problems;
    auto c = engine::ParseAnimatorController(
        engine::Json::parse(
            R"({"parameters": [{"name": "isOpen", "type": "Bool"}], "states": [{"name": "red"}]})"),
        "head.json", &problems);
    EXPECT_TRUE(c && problems.empty());
    return c;
}

struct MoverSetup {
    std::vector<engine::Vector3> path = {{0, 0, 0}, {10, 0, 0}};
    float basicSpeed = 5;
    float secondSpeed = 2;
    float rotateSpeed = 5;
    float timerWaitToStart = 0;
    const char* defaultState = "Move";
    bool recorded = false;
    bool collider = false;  // a solid box on the object, for trigger contacts
};

// An object of kind T at the first point of its path with a rigid body, an
// animator for the kinds that have one and, for a brick, its hit volume. Not
// initialised: the caller calls Init (as the level would).
template <class T>
T* MakeMover(const char* name, const MoverSetup& setup = {}) {
    using namespace engine;
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(setup.path.empty() ? Vector3::zero() : setup.path[0]);
    Rigidbody* body = go->AddComponent<Rigidbody>();
    if (setup.collider) go->AddComponent<BoxCollider>()->size = {0.5f, 1, 0.5f};
    T* m = go->AddComponent<T>();
    m->pathMove = setup.path;
    m->basicSpeed = setup.basicSpeed;
    m->secondSpeed = setup.secondSpeed;
    m->rotateSpeed = setup.rotateSpeed;
    m->timerWaitToStart = setup.timerWaitToStart;
    m->rigidbody = Ref<Rigidbody>(body);
    SetField(m, "defaultStateObject", setup.defaultState);
    SetField(m, "isNeedSaveData", setup.recorded);
    if constexpr (std::is_same_v<T, game::PeopleObjectGame> || std::is_same_v<T, game::BallObjectGame> ||
                  std::is_same_v<T, game::BrickObjectGame>) {
        Animator* a = go->AddComponent<Animator>();
        a->SetController(MoverController());
        m->animator = Ref<Animator>(a);
    }
    if constexpr (std::is_same_v<T, game::PeopleObjectGame>) m->NameObject = game::NameObjectGameEnum::People;
    if constexpr (std::is_same_v<T, game::CarObjectGame>) m->NameObject = game::NameObjectGameEnum::Car;
    if constexpr (std::is_same_v<T, game::BallObjectGame>) m->NameObject = game::NameObjectGameEnum::Ball;
    if constexpr (std::is_same_v<T, game::TrashCanObjectGame>)
        m->NameObject = game::NameObjectGameEnum::TrashCan;
    if constexpr (std::is_same_v<T, game::BrickObjectGame>) {
        m->NameObject = game::NameObjectGameEnum::Brick;
        GameObject* hit = GameObject::Create("HitVolume", &go->transform());
        BoxCollider* c = hit->AddComponent<BoxCollider>();
        c->isTrigger = true;
        m->colliderDeath = Ref<Collider>(c);
    }
    return m;
}

inline engine::Animator* AnimatorOf(engine::Component* c) {
    return c->gameObject().GetComponent<engine::Animator>();
}

}  // namespace gameplay_test
