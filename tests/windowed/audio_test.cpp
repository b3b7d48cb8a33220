// Audio through SDL2_mixer: with no device the game runs silent after one log
// line; with a device (SDL's dummy driver stands in for one) clips play, pause,
// loop and end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/log.h"
#include "platform/sound.h"

using namespace engine;

namespace {

// Chooses SDL's audio driver through the environment, so it must exist before OpenAudio is called.
// Declared ahead of the Engine in the tests, it is destroyed after it, and closes the audio before
// the variable is removed.
struct AudioDriver {
    explicit AudioDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
    ~AudioDriver() {
        sdl::CloseAudio();
        unsetenv("SDL_AUDIODRIVER");
    }
};

// The mixer plays in real time, so waiting has to follow the wall clock; the frames in between let
// the engine notice what has ended.
void Wait(Engine& engine, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        engine.Frame(0.01);
    }
}

TEST(Audio, WithoutADeviceTheGameRunsSilentAfterOneLine) {
    AudioDriver driver("no_such_driver");
    Engine engine;
    // The capture has to be in place before OpenAudio, which writes the warning.
    LogCapture log;
    SoundManager& sound = SoundManager::Instance();
    EXPECT_FALSE(sdl::OpenAudio(sound));
    EXPECT_EQ(log.Count(LogLevel::Warning, "No audio device"), 1);
    // The cast succeeds when the silent backend is the one in use.
    EXPECT_NE(dynamic_cast<NullSoundBackend*>(&sound.backend()), nullptr);
    sound.LoadClips(std::string(QUEN_SOURCE_CONTENT_DIR) + "/sounds");
    EXPECT_GT(sound.PlaySound("click"), 0);  // the silent backend still keeps the state
}

TEST(Audio, ClipsPlayPauseLoopAndEndThroughTheMixer) {
    AudioDriver driver("dummy");
    Engine engine;
    SoundManager& sound = SoundManager::Instance();
    ASSERT_TRUE(sdl::OpenAudio(sound));
    EXPECT_EQ(dynamic_cast<NullSoundBackend*>(&sound.backend()), nullptr);
    ASSERT_GT(sound.LoadClips(std::string(QUEN_SOURCE_CONTENT_DIR) + "/sounds"), 0);
    int click = sound.PlaySound("click");
    int loop = sound.PlayMusic("level_loop", 0.5f, true);
    ASSERT_GT(click, 0);
    ASSERT_GT(loop, 0);
    engine.Frame(0.01);
    EXPECT_TRUE(sound.IsPlaying(click));
    sound.Pause(loop);
    engine.Frame(0.01);
    EXPECT_TRUE(sound.IsPaused(loop));
    // The extra 0.3 s leaves room for the mixer to finish the clip and for a frame to see it.
    Wait(engine, sound.ClipLength("click") + 0.3);
    EXPECT_FALSE(sound.IsPlaying(click));  // played out
    EXPECT_TRUE(sound.IsPaused(loop));     // a paused voice does not end
    sound.Resume(loop);
    Wait(engine, 0.05);
    EXPECT_TRUE(sound.IsPlaying(loop));
    sound.Stop(loop, true);
    engine.Frame(0.01);
    EXPECT_FALSE(sound.IsPlaying(loop));
    EXPECT_EQ(sound.PlaySound("no_such_clip"), -1);
    // The manager is a singleton that outlives this test, so it gets a silent backend before the
    // driver closes the mixer.
    sound.SetBackend(std::make_unique<NullSoundBackend>());
}

}  // namespace
