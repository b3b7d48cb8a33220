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
    std::string saved;
};

}  // namespace levels
