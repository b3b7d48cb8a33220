// A game scene built in code for the gameplay tests: GameManager, the game
// root with its controllers, a main camera, and helpers to make objects.
#pragma once

#include <gtest/gtest.h>

#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/quenrith.h"
#include "game/time/controller_time.h"
#include "platform/physics.h"
#include "platform/rendering.h"

namespace gameplay_test {

class GameplayTest : public ::testing::Test {
protected:
    GameplayTest() {
        using namespace engine;
        using namespace game;
        // GameManager starts the scene's root at the end of its first frame; let that
        // frame pass before the root exists, so the tests drive the level themselves.
        GameManager::Instance();
        engine.Frame(0.02);
        GameObject* root = GameObject::Create("Quenrith");
        quenrith = root->AddComponent<Quenrith>();
        GameObject* controllers = GameObject::Create("Controllers");
        mode = controllers->AddComponent<ControllerGameMode>();
        levels = controllers->AddComponent<ControllerLevels>();
        time = controllers->AddComponent<ControllerTime>();
        quenrith->gameModeController = Ref<ControllerGameMode>(mode);
        quenrith->levelController = Ref<ControllerLevels>(levels);
        quenrith->timeController = Ref<ControllerTime>(time);
        Camera* cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
        cam->isMain = true;
        engine.System<PhysicsWorld>();
    }

    // The recorder with cadence K and S rewind steps a frame, and a timer over `duration`.
    void InitTime(int keyframe = 5, int speedRevers = 1, float duration = 30) {
        auto config = std::make_shared<game::TimeConfig>();
        config->keyframe = keyframe;
        config->speedRevers = speedRevers;
        time->Init(config, true);
        time->SetTimerLevel(duration);
    }
    void Play() { mode->SetGameMode(game::GameModeEnum::VideoMode); }
    void Pause() { mode->SetGameMode(game::GameModeEnum::TacticalMode); }
    game::StateGameEnum State() const { return game::GameManager::Instance()->CurrentStateGame(); }

    // One frame of exactly one physics step (0.02 s).
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.Frame(0.02);
    }

    engine::Engine engine;
    game::Quenrith* quenrith = nullptr;
    game::ControllerGameMode* mode = nullptr;
    game::ControllerLevels* levels = nullptr;
    game::ControllerTime* time = nullptr;
};

}  // namespace gameplay_test
