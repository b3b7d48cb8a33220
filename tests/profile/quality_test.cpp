/*
 * Checks how QualityManager picks a quality level and hands it on to the renderer's settings. A
 * fixture builds a config with three levels and passes it to the manager through Init; the tests
 * then apply levels and read the outcome back from the static QualitySettings getters. Those
 * settings and the memory override are shared by the whole process, so the fixture puts both back
 * when a test ends. One test leaves the fixture out and lets the manager take its levels from the
 * content folder.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/profile/quality_manager.h"
#include "platform/rendering.h"
#include "platform/scene.h"

using namespace engine;
using namespace game;

namespace {

// The Engine member is constructed before the constructor body runs, so it exists when Instance()
// is called there, and it is still alive while the destructor body resets the globals.
class QualityTest : public ::testing::Test {
protected:
    QualityTest() {
        QualitySettings::Reset();
        auto config = std::make_shared<QualityConfig>();
        // Order matters to the tests below: one pops the last record to lose High, another
        // overwrites index 1 to change Normal.
        config->qualityLevels = {
            Level(QualityLevel::Low, TextureQuality::Low, 0, ShadowQuality::Disable),
            Level(QualityLevel::Normal, TextureQuality::Normal, 1, ShadowQuality::HardOnly),
            Level(QualityLevel::High, TextureQuality::Normal, 4, ShadowQuality::All)};
        manager = QualityManager::Instance();
        manager->Init(config);
    }
    ~QualityTest() override {
        QualitySettings::Reset();
        // An override of -1 brings back the machine's real memory size, so a faked one cannot
        // reach a later test.
        SystemInfo::OverrideSystemMemorySize(-1);
    }
    // Leaves renderScale at its default, which the render scale test expects to come out as full
    // size.
    static QualityLevelData Level(QualityLevel l, TextureQuality t, int lights, ShadowQuality s) {
        QualityLevelData d;
        d.qualityLevel = l;
        d.textureQuality = t;
        d.pixelLightCount = lights;
        d.shadow = s;
        return d;
    }
    Engine engine;
    QualityManager* manager = nullptr;
};

}  // namespace

TEST_F(QualityTest, TheDefaultLevelFollowsTheDevicesMemory) {
    struct Case {
        int mb;
        QualityLevel expected;
    };
    // The sizes sit on both sides of the two limits: 1024 MB is still Low and 1025 is Normal, 1600
    // is still Normal and 1601 is High. A size of 0 falls to Low.
    const Case cases[] = {{512, QualityLevel::Low},     {1024, QualityLevel::Low},
                          {1025, QualityLevel::Normal}, {1600, QualityLevel::Normal},
                          {1601, QualityLevel::High},   {16000, QualityLevel::High},
                          {0, QualityLevel::Low}};
    for (const Case& c : cases) {
        SystemInfo::OverrideSystemMemorySize(c.mb);
        EXPECT_EQ(manager->GetDefaultQualityLevel(), c.expected) << c.mb;
    }
}

TEST_F(QualityTest, ApplyingALevelSetsTheRendererInOrder) {
    // Init stores the config without choosing a level, so there is no current record until
    // SetQualityLevel is called.
    EXPECT_FALSE(manager->CurrentQualityData());
    manager->SetQualityLevel(QualityLevel::Normal);
    ASSERT_TRUE(manager->CurrentQualityData());
    EXPECT_EQ(manager->CurrentQualityData()->qualityLevel, QualityLevel::Normal);
    // The texture limit runs against the quality: TextureQuality::Normal gives 0 and Low gives 1.
    EXPECT_EQ(QualitySettings::masterTextureLimit(), 0);
    EXPECT_EQ(QualitySettings::pixelLightCount(), 1);
    EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::HardOnly);
    // A second level has to overwrite the three settings of the first: limit 0 to 1, lights 1 to
    // 0, shadows HardOnly to Disable.
    manager->SetQualityLevel(QualityLevel::Low);
    EXPECT_EQ(QualitySettings::masterTextureLimit(), 1);
    EXPECT_EQ(QualitySettings::pixelLightCount(), 0);
    EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::Disable);
}

TEST_F(QualityTest, ALevelWithoutARecordChangesNothing) {
    manager->qualityConfig->qualityLevels.pop_back();  // no High
    manager->SetQualityLevel(QualityLevel::Normal);
    // High has no record now, so Normal's single light and hard shadows must stay, and so must the
    // current record.
    manager->SetQualityLevel(QualityLevel::High);
    EXPECT_EQ(manager->CurrentQualityData()->qualityLevel, QualityLevel::Normal);
    EXPECT_EQ(QualitySettings::pixelLightCount(), 1);
    EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::HardOnly);
    // With the config gone too, the call must leave the current record readable and still at
    // Normal.
    manager->qualityConfig.reset();
    manager->SetQualityLevel(QualityLevel::Low);
    EXPECT_EQ(manager->CurrentQualityData()->qualityLevel, QualityLevel::Normal);
}

TEST_F(QualityTest, FrameRateRules) {
    struct Case {
        QualityLevel current;
        float fps;
        QualityLevel expected;
    };
    // The answer depends on the level in force. High holds from 17 fps, drops to Normal below that
    // and to Low below 11. Normal holds between 12.5 and 22, so small swings do not flip it. Low
    // needs more than 18 to reach Normal and more than 22 to jump straight to High.
    const Case cases[] = {
        {QualityLevel::High, 10.9f, QualityLevel::Low},
        {QualityLevel::High, 11.0f, QualityLevel::Normal},
        {QualityLevel::High, 16.9f, QualityLevel::Normal},
        {QualityLevel::High, 17.0f, QualityLevel::High},
        {QualityLevel::Normal, 22.1f, QualityLevel::High},
        {QualityLevel::Normal, 22.0f, QualityLevel::Normal},
        {QualityLevel::Normal, 12.4f, QualityLevel::Low},
        {QualityLevel::Normal, 12.5f, QualityLevel::Normal},
        {QualityLevel::Low, 22.5f, QualityLevel::High},
        {QualityLevel::Low, 22.0f, QualityLevel::Normal},
        {QualityLevel::Low, 18.1f, QualityLevel::Normal},
        {QualityLevel::Low, 18.0f, QualityLevel::Low},
    };
    for (const Case& c : cases) {
        manager->SetQualityLevel(c.current);
        EXPECT_EQ(manager->GetQualityLevelByFps(c.fps), c.expected) << ToString(c.current) << " at " << c.fps;
    }
}

TEST_F(QualityTest, TheRenderScaleComesWithTheLevelAndStaysInItsRange) {
    QualityLevelData half;
    half.qualityLevel = QualityLevel::Normal;
    half.renderScale = 0.5f;
    // Replaces the Normal record inside the config the manager already holds, so no second Init is
    // needed.
    manager->qualityConfig->qualityLevels[1] = half;
    manager->SetQualityLevel(QualityLevel::Normal);
    EXPECT_EQ(QualitySettings::renderScale(), 0.5f);
    manager->SetQualityLevel(QualityLevel::High);  // no scale given: full size
    EXPECT_EQ(QualitySettings::renderScale(), 1.0f);
    struct Case {
        float asked, kept;
    };
    // A positive scale is held between 0.25 and 1, so 0.1 becomes 0.25 and 2 becomes 1. Zero,
    // negative and NaN count as no scale and give 1, which is why 0.0 ends up larger than 0.1
    // does.
    for (const Case& c : {Case{0.75f, 0.75f}, Case{0.25f, 0.25f}, Case{0.1f, 0.25f}, Case{2.0f, 1.0f},
                          Case{0.0f, 1.0f}, Case{-1.0f, 1.0f}, Case{std::nanf(""), 1.0f}}) {
        QualitySettings::SetRenderScale(c.asked);
        EXPECT_EQ(QualitySettings::renderScale(), c.kept) << c.asked;
    }
}

TEST(QualityTemplate, AManagerMadeWithoutStartUpTakesItsLevelsFromTheContent) {
    Engine engine;
    const std::string before = Application::contentPath();
    // Set before Instance(), because the manager must come back with its config already filled and
    // Init is not called here.
    Application::SetContentPath(QUEN_SOURCE_CONTENT_DIR);
    QualityManager* manager = QualityManager::Instance();
    ASSERT_TRUE(manager->qualityConfig);
    std::vector<QualityLevel> levels;
    for (const QualityLevelData& d : manager->qualityConfig->qualityLevels)
        levels.push_back(d.qualityLevel);
    EXPECT_EQ(levels,
              (std::vector<QualityLevel>{QualityLevel::Low, QualityLevel::Normal, QualityLevel::High}));
    manager->SetQualityLevel(QualityLevel::Low);
    EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::Disable);
    QualitySettings::Reset();
    Application::SetContentPath(before);
}

TEST_F(QualityTest, TheSystemMemoryIsReadFromTheOperatingSystem) {
    SystemInfo::OverrideSystemMemorySize(-1);
    // A loose lower bound, since the real size differs between machines.
    EXPECT_GT(SystemInfo::systemMemorySize(), 64);
    EXPECT_FALSE(QualityManager::IsOpenGLES2());  // headless: no GL at all
}
