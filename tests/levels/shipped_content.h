// The shipped content folder for the tests over it: the fixture points the
// content loader at the source tree's content/ and reads the level catalogue.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/level/controller_levels.h"
#include "levels/level_probe.h"
#include "platform/content.h"

namespace levels {

class ShippedContentTest : public ::testing::Test {
public:
    // The scripted tutorials are played by their tips (the tutorial tests and the level
    // checker), not solved.
    static bool IsTutorial(const game::LevelInfo& info) {
        return info.LevelPrefab && info.LevelPrefab->RootHasComponent("LevelTutor");
    }

protected:
    void SetUp() override {
        saved = engine::Application::contentPath();
        engine::Application::SetContentPath(ShippedContentDir());
        engine::Content::ClearCache();
    }
    void TearDown() override {
        engine::Content::ClearCache();
        engine::Application::SetContentPath(saved);
    }
    // The catalogue the game scene's root names, in play order.
    std::vector<game::LevelInfo> Catalogue() {
        std::vector<engine::ContentProblem> problems;
        auto config = engine::Content::LoadAsset<game::LevelConfig>("configs/levels.json", &problems);
        EXPECT_TRUE(problems.empty()) << problems.front().ToString();
        return config ? config->LevelsInformation : std::vector<game::LevelInfo>{};
    }
    // The catalogue without its tutorials: the levels a player solves, in play order.
    std::vector<game::LevelInfo> OrdinaryLevels() {
        std::vector<game::LevelInfo> out;
        for (const game::LevelInfo& info : Catalogue())
            if (!IsTutorial(info)) out.push_back(info);
        return out;
    }
    std::string saved;
};

}  // namespace levels
