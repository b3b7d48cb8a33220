// An asynchronous scene load that follows the work its scene needs: a few steps
// of the scene's preparation a frame, the progress their share of the work, the
// scene built the frame after the last step; and the content files' preparation
// going through every file a scene file names, and those they name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/content.h"
#include "platform/scene.h"

using namespace engine;

namespace {

// A preparation of `total` steps that counts the steps taken.
class Counted : public ScenePreparation {
public:
    Counted(int total, int* taken) : total_(total), taken_(taken) {}
    float Step() override {
        if (*taken_ < total_) ++*taken_;
        return static_cast<float>(*taken_) / static_cast<float>(total_);
    }

private:
    int total_;
    int* taken_;
};

struct Preparation : ::testing::Test {
    Engine engine;
    int built = 0;
    int taken = 0;
    void SetUp() override {
        SceneManager::Register("target", [this](Scene&) {
            ++built;
            GameObject::Create("TargetRoot");
            return true;
        });
    }
};

TEST_F(Preparation, TheProgressFollowsTheStepsAndTheSceneComesAfterTheLast) {
    static constexpr int kSteps = 10;
    SceneManager::SetPreparer("target", [this] { return std::make_unique<Counted>(kSteps, &taken); });
    auto op = SceneManager::LoadSceneAsync("target");
    const int perFrame = SceneManager::kPrepareStepsPerFrame;
    std::vector<float> progress;
    while (!op->isDone() && progress.size() < 20) {
        engine.Frame(1.0 / 60);
        progress.push_back(op->progress());
        if (!op->isDone()) {
            EXPECT_EQ(built, 0);
            EXPECT_NEAR(op->progress(), 0.9f * static_cast<float>(taken) / kSteps, 1e-5f);
        }
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(built, 1);
    EXPECT_EQ(taken, kSteps);
    EXPECT_EQ(op->progress(), 1.0f);
    // ceil(10 / 3) frames of steps, the last of which also builds the scene.
    EXPECT_EQ(progress.size(), static_cast<size_t>((kSteps + perFrame - 1) / perFrame));
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i], progress[i - 1]) << "frame " << i;
    EXPECT_NE(GameObject::Find("TargetRoot"), nullptr);
}

TEST_F(Preparation, WithoutOneALoadTakesThreeFramesAndAPlainLoadNeverWaits) {
    auto op = SceneManager::LoadSceneAsync("target");
    engine.RunFrames(2);
    EXPECT_FALSE(op->isDone());
    EXPECT_NEAR(op->progress(), 0.6f, 1e-5f);
    engine.RunFrames(1);
    EXPECT_TRUE(op->isDone());

    SceneManager::SetPreparer("target", [this] { return std::make_unique<Counted>(100, &taken); });
    SceneManager::LoadScene("target");
    engine.RunFrames(1);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(taken, 0) << "a plain load builds at once; the builder does the work itself";
}

TEST_F(Preparation, EachLoadHasAFreshPreparationAndRegisteringAgainDropsIt) {
    int made = 0;
    SceneManager::SetPreparer("target", [&] {
        ++made;
        return std::make_unique<Counted>(1, &taken);
    });
    for (int i = 0; i < 2; ++i) {
        taken = 0;
        auto op = SceneManager::LoadSceneAsync("target");
        engine.RunFrames(2);
        EXPECT_TRUE(op->isDone());
    }
    EXPECT_EQ(made, 2);
    SceneManager::Register("target", [](Scene&) { return true; });
    auto op = SceneManager::LoadSceneAsync("target");
    engine.RunFrames(1);
    EXPECT_EQ(made, 2);
    EXPECT_FALSE(op->isDone()) << "back to the three frames of a scene without preparation";
}

TEST_F(Preparation, AWaitingActivationHoldsTheSceneAfterTheWork) {
    SceneManager::SetPreparer("target", [this] { return std::make_unique<Counted>(2, &taken); });
    auto op = SceneManager::LoadSceneAsync("target");
    op->allowSceneActivation = false;
    engine.RunFrames(5);
    EXPECT_EQ(taken, 2);
    EXPECT_NEAR(op->progress(), 0.9f, 1e-5f);
    EXPECT_EQ(built, 0);
    op->allowSceneActivation = true;
    engine.RunFrames(1);
    EXPECT_EQ(built, 1);
}

// ---- The preparation of content files. ----

struct FilePreparationTest : ::testing::Test {
    std::filesystem::path dir;
    std::string savedContent;
    void SetUp() override {
        dir =
            std::filesystem::temp_directory_path() /
            ("quen_prepare_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "prefabs");
        savedContent = Application::contentPath();
        Application::SetContentPath(dir.string());
        Content::ClearCache();
    }
    void TearDown() override {
        Content::ClearCache();
        Application::SetContentPath(savedContent);
        std::filesystem::remove_all(dir);
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
};

TEST_F(FilePreparationTest, EveryNamedFileIsReadOnceAndTemplatesAreCachedForTheBuild) {
    Engine engine;
    Write("scenes/s.json", R"({"objects": [{"prefab": "prefabs/a.json"}, {"prefab": "prefabs/a.json"},
                                           {"name": "X", "note": "prefabs/missing.json", "other": "text"}]})");
    Write("prefabs/a.json", R"({"name": "A", "children": [{"prefab": "prefabs/b.json"}]})");
    Write("prefabs/b.json", R"({"name": "B", "components": [], "config": "prefabs/c.json"})");
    Write("prefabs/c.json", R"({"type": "SomeRecord", "value": 1})");
    auto prepare = Content::ScenePreparer("scenes/s.json")();
    // The scene, then a; a names b; b names c. A missing file is not wanted.
    std::vector<float> shares;
    for (int i = 0; i < 6; ++i)
        shares.push_back(prepare->Step());
    EXPECT_NEAR(shares[0], 1.0f / 2, 1e-5f);  // s read: s, a
    EXPECT_NEAR(shares[1], 2.0f / 3, 1e-5f);  // a read: s, a, b
    EXPECT_NEAR(shares[2], 3.0f / 4, 1e-5f);  // b read: s, a, b, c
    EXPECT_EQ(shares[3], 1.0f);
    EXPECT_EQ(shares[5], 1.0f);
    // The templates were loaded: a file changed on disk afterwards is not read again.
    auto a = Content::LoadPrefab("prefabs/a.json");
    Write("prefabs/a.json", R"({"name": "Changed"})");
    ASSERT_TRUE(a);
    EXPECT_EQ(Content::LoadPrefab("prefabs/a.json"), a);
    EXPECT_EQ(a->tree()["name"], "A");
}

TEST_F(FilePreparationTest, AnUnreadableSceneIsOneStepAndLeavesItsProblemToTheBuild) {
    Engine engine;
    Write("scenes/bad.json", "{ not json");
    auto prepare = Content::ScenePreparer("scenes/bad.json")();
    EXPECT_EQ(prepare->Step(), 1.0f);
    EXPECT_EQ(Content::ScenePreparer("scenes/none.json")()->Step(), 1.0f);
}

}  // namespace
