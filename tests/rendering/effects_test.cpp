// Particle bursts, lights, quality settings and device information.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rendering.h"

using namespace engine;

namespace {

class ParticleTest : public ::testing::Test {
protected:
    // A burst of 10 whose particles live 0.3 s, shorter than the 0.5 s duration, so a test can see
    // the system still playing after its particles are gone. Nothing starts until Play is called.
    ParticleSystem* Make() {
        GameObject* go = GameObject::Create("Sparks");
        go->transform().SetPosition({1, 2, 3});
        auto* p = go->AddComponent<ParticleSystem>();
        p->duration = 0.5f;
        p->burstCount = 10;
        p->startLifetime = 0.3f;
        return p;
    }
    // Each frame lasts 0.1 s, so Run(3) moves game time on by 0.3 s.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            engine.Frame(0.1);
    }
    Engine engine;
};

}  // namespace

TEST_F(ParticleTest, ABurstStopsByItselfAfterItsDuration) {
    ParticleSystem* p = Make();
    EXPECT_FALSE(p->isPlaying());
    p->Play();
    EXPECT_TRUE(p->isPlaying());
    // Play sends out the burst itself; no frame has run yet, which is also why the particles still
    // sit at the object's position.
    EXPECT_EQ(p->particleCount(), 10);
    for (const Particle& q : p->particles())
        EXPECT_EQ(q.position, Vector3(1, 2, 3));
    // At 0.4 s the particles are dead, but the duration of 0.5 s has not run out.
    Run(4);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(p->particleCount(), 0);  // each lives 0.3 s
    // Now at 0.6 s, past the duration and with no particle left, so both isPlaying and isAlive
    // turn false.
    Run(2);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_FALSE(p->isAlive());
    Run(5);
    EXPECT_FALSE(p->isPlaying());
    p->Play();  // a finished burst plays again
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(p->particleCount(), 10);
}

TEST_F(ParticleTest, PlayWhilePlayingDoesNotRestart) {
    ParticleSystem* p = Make();
    p->Play();
    Run(3);
    p->Play();
    // The clock carries on from 0.3 s; a restart would have put it back to 0.
    EXPECT_NEAR(p->time(), 0.3f, 1e-5f);
    // This reaches 0.6 s, past the 0.5 s duration. Had the second Play restarted the system, it
    // would be at 0.3 s and still playing.
    Run(3);
    EXPECT_FALSE(p->isPlaying());
}

TEST_F(ParticleTest, StopEndsEmissionAndParticlesLiveOut) {
    ParticleSystem* p = Make();
    // Long enough for the particles to outlast the Stop that comes at 0.1 s.
    p->startLifetime = 1;
    p->Play();
    Run(1);
    p->Stop();
    EXPECT_FALSE(p->isPlaying());
    // isPlaying speaks of emission and isAlive of what is left to see, so they differ between Stop
    // and the death of the last particle.
    EXPECT_TRUE(p->isAlive());
    Run(10);
    EXPECT_FALSE(p->isAlive());
    p->Play();
    // Clear drops the particles at once, where Stop lets them finish.
    p->Clear();
    EXPECT_EQ(p->particleCount(), 0);
}

TEST_F(ParticleTest, ParticlesMoveFadeAndShrinkOnGameTime) {
    ParticleSystem* p = Make();
    p->duration = 2;
    p->startLifetime = 1;
    p->startSpeed = 2;
    p->startSize = 0.4f;
    p->endSize = 0;
    p->startColor = Color(1, 1, 1, 1);
    p->endColor = Color(1, 0, 0, 0);
    p->Play();
    // Half of the 1 s lifetime. At speed 2 a particle has moved 2 * 0.5 = 1 unit, its size is
    // halfway from 0.4 to 0, and alpha and green are halfway from 1 to 0.
    Run(5);
    ASSERT_EQ(p->particleCount(), 10);
    for (const Particle& q : p->particles()) {
        EXPECT_NEAR(Vector3::Distance(q.position, {1, 2, 3}), 1.0f, 1e-3f);
        EXPECT_NEAR(q.size, 0.2f, 1e-4f);
        EXPECT_NEAR(q.color.a, 0.5f, 1e-4f);
        EXPECT_NEAR(q.color.g, 0.5f, 1e-4f);
    }
    // With a time scale of 0 the frames still run but game time stands still, so neither positions
    // nor the playing state may change.
    Time::SetTimeScale(0);
    Vector3 before = p->particles()[0].position;
    Run(10);
    EXPECT_EQ(p->particles()[0].position, before);  // frozen with game time
    EXPECT_TRUE(p->isPlaying());
}

TEST_F(ParticleTest, RateAndLoopKeepEmitting) {
    ParticleSystem* p = Make();
    // No burst, so what is counted below comes from the rate. loop is needed because the duration
    // is 0.5 s, and the 10 s lifetime keeps particles from dying during the test.
    p->burstCount = 0;
    p->rateOverTime = 20;
    p->loop = true;
    p->startLifetime = 10;
    p->Play();
    Run(10);  // one second: 20 particles
    EXPECT_TRUE(p->isPlaying());
    // The tolerance of 1 allows for rounding when 0.1 s frames are added up.
    EXPECT_NEAR(p->particleCount(), 20, 1);
    // Another second at this rate would make about 40 particles; the limit holds emission at 25.
    p->maxParticles = 25;
    Run(10);
    EXPECT_EQ(p->particleCount(), 25);
}

TEST_F(ParticleTest, PlayOnAwakeStartsWithTheFirstFrame) {
    GameObject* go = GameObject::Create("Smoke");
    auto* p = go->AddComponent<ParticleSystem>();
    // Set after the component was added but before its first frame, and that is early enough.
    p->playOnAwake = true;
    EXPECT_FALSE(p->isPlaying());
    engine.Frame(0.01);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(RenderingSystem::Get().particleSystems().size(), 1u);
}

TEST_F(ParticleTest, ContentChecksTheSettings) {
    auto p = std::make_unique<ParticleSystem>();
    p->duration = 0;
    p->burstCount = -1;
    std::vector<ContentProblem> problems;
    CheckContext ctx;
    ctx.problems = &problems;
    ParticleSystem::StaticType().RunChecks(static_cast<const Component*>(p.get()), ctx);
    // Two fields were broken and two problems come back, so the settings left at their defaults
    // pass the checks.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].field, "duration");
    EXPECT_EQ(problems[1].field, "burstCount");
}

TEST(Lights, EnabledLightsAreListed) {
    Engine engine;
    auto* sun = GameObject::Create("Sun")->AddComponent<Light>();
    auto* lamp = GameObject::Create("Lamp")->AddComponent<Light>();
    lamp->type = LightType::Point;
    lamp->range = 4;
    // Lights are listed in the order they were created, and a disabled one drops out.
    EXPECT_EQ(RenderingSystem::Get().lights(), (std::vector<Light*>{sun, lamp}));
    sun->set_enabled(false);
    EXPECT_EQ(RenderingSystem::Get().lights(), (std::vector<Light*>{lamp}));
    EXPECT_EQ(ToString(lamp->type), "Point");
}

TEST(QualitySettings, KeepValuesInRange) {
    QualitySettings::Reset();
    EXPECT_EQ(QualitySettings::masterTextureLimit(), 0);
    EXPECT_EQ(QualitySettings::pixelLightCount(), 4);
    EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::All);
    struct Case {
        int textureLimit, expectedLimit, lights, expectedLights;
        ShadowQuality shadows;
    };
    // The texture limit is held between 0 and 3, so -2 becomes 0 and 9 becomes 3. A negative light
    // count becomes 0, while 8 is kept.
    const Case cases[] = {{1, 1, 0, 0, ShadowQuality::Disable},
                          {0, 0, 2, 2, ShadowQuality::HardOnly},
                          {-2, 0, -1, 0, ShadowQuality::All},
                          {9, 3, 8, 8, ShadowQuality::Disable}};
    for (const Case& c : cases) {
        QualitySettings::SetMasterTextureLimit(c.textureLimit);
        QualitySettings::SetPixelLightCount(c.lights);
        QualitySettings::SetShadows(c.shadows);
        EXPECT_EQ(QualitySettings::masterTextureLimit(), c.expectedLimit);
        EXPECT_EQ(QualitySettings::pixelLightCount(), c.expectedLights);
        EXPECT_EQ(QualitySettings::shadows(), c.shadows);
    }
    // A value outside the enum is taken as Disable instead of being stored.
    QualitySettings::SetShadows(static_cast<ShadowQuality>(7));
    EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::Disable);
    // These settings are global, so the defaults are put back for the tests that follow.
    QualitySettings::Reset();
}

TEST(SystemInfo, ReadsMemTotalFromAMeminfoText) {
    struct Case {
        const char* name;
        const char* text;
        int mb;
    };
    // Sizes in kB are divided by 1024 and rounded down: 16318504 / 1024 is 15936.04 and gives
    // 15936, and 1639423 is one kB short of 1601 MB and gives 1600. A missing line, a missing
    // number, an unit other than kB or a number too big to hold gives -1.
    const Case cases[] = {
        {"a typical machine",
         "MemTotal:       16318504 kB\nMemFree:         1234567 kB\nMemAvailable:    9876543 kB\n", 15936},
        {"exactly 1600 MB", "MemTotal:        1638400 kB\n", 1600},
        {"just under a megabyte more", "MemTotal:        1639423 kB\n", 1600},
        {"not the first line", "MemFree: 5 kB\nMemTotal: 2097152 kB\n", 2048},
        {"carriage returns", "MemTotal:\t1048576 kB\r\n", 1024},
        {"no MemTotal", "MemFree: 5 kB\n", -1},
        {"no number", "MemTotal: kB\n", -1},
        {"an unknown unit", "MemTotal: 5 pages\n", -1},
        {"empty", "", -1},
        {"absurdly large", "MemTotal: 99999999999999999999999 kB\n", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SystemInfo::ParseMemInfo(c.text), c.mb);
    }
}

TEST(SystemInfo, MemoryCanBeOverriddenForTests) {
    int machine = SystemInfo::systemMemorySize();
    EXPECT_GT(machine, 0);  // this machine has /proc/meminfo
    SystemInfo::OverrideSystemMemorySize(1024);
    EXPECT_EQ(SystemInfo::systemMemorySize(), 1024);
    // -1 lifts the override, and the size measured at the start must come back.
    SystemInfo::OverrideSystemMemorySize(-1);
    EXPECT_EQ(SystemInfo::systemMemorySize(), machine);
}
