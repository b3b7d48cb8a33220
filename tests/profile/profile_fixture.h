// A fresh data folder, a fixed wall clock (UTC+3) and an engine for one profile
// test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/profile/data_manager.h"
#include "game/profile/profile_file.h"
#include "platform/clock.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "storage/temp_dir.h"

namespace profiletest {

// 2024-01-01 09:00 UTC, 12:00 on the test device's clock.
inline engine::DateTime StartUtc() {
    return engine::DateTime::FromParts(2024, 1, 1, 9, 0);
}

using testsupport::Put;
using testsupport::Slurp;

class ProfileTest : public ::testing::Test {
protected:
    ProfileTest() : clock(StartUtc()) {
        clock.SetUtcOffsetSeconds(3 * 3600);
        engine::QualitySettings::Reset();
        SetMemory(2048);
    }
    ~ProfileTest() override {
        engine::QualitySettings::Reset();
        engine::SystemInfo::OverrideSystemMemorySize(-1);
    }
    // The device's memory as the quality manager will see it.
    void SetMemory(int mb) { engine::SystemInfo::OverrideSystemMemorySize(mb); }

    // Creates the manager as start-up does and runs the first frame (the load).
    game::DataManager* StartManager(std::shared_ptr<game::DefaultProfile> defaults = nullptr,
                                    const std::string& name = "MainProfile", bool clear = false) {
        game::DataManager* dm = game::DataManager::Instance();
        dm->Init(name, clear, std::move(defaults), "EN");
        engine.Frame(0.02);
        return dm;
    }
    std::string ProfilePath(const std::string& name = "MainProfile") const {
        return data.File(name + ".json");
    }
    std::string ProfileText(const std::string& name = "MainProfile") const {
        return Slurp(ProfilePath(name));
    }
    game::GameData ReadBack(const std::string& name = "MainProfile") const {
        game::GameData d;
        std::string error;
        EXPECT_TRUE(game::ReadProfile(ProfileText(name), d, error)) << error;
        return d;
    }
    // Writes a profile file before the game starts.
    void WriteProfileFile(const game::GameData& d, const std::string& name = "MainProfile") {
        Put(ProfilePath(name), game::WriteProfile(d));
    }
    int CountAside(const std::string& prefix = "MainProfile.json.corrupt-") const {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(data.path()))
            if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
        return n;
    }

    testsupport::TempDataFolder data;
    engine::FakeClock clock;
    engine::Engine engine;
};

}  // namespace profiletest
