/*
 * Drives SoundManager with a headless engine and looks at it from two sides: what it reports for
 * an id, and which voices NullSoundBackend holds for it. The playing tests use two invented clips
 * of exact length and step 60 frames a second, so each duration turns into a frame count. The
 * loading tests write small WAV files and manifests into a temporary folder, then compare the
 * clips that loaded with the errors that were logged. Wherever SoundManager is used an Engine has
 * been built first, and new tests should keep that order. The shipped clips are checked in the
 * content folder itself, together with the script that generates them.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/content.h"
#include "platform/sound.h"

// POSIX leaves it to the program to declare this. It is handed to posix_spawnp so that the child
// gets the same environment.
extern char** environ;

using namespace engine;
namespace fs = std::filesystem;

namespace {

const std::string kSounds = std::string(QUEN_SOURCE_CONTENT_DIR) + "/sounds";

// Plays a looping sound when it wakes, as a level's controller does when its scene is built.
class LoopOnAwake : public Component {
    ENGINE_COMPONENT(LoopOnAwake, Component)
public:
    // The component is created inside a scene builder, where the test gets no pointer to it, so
    // the id is left in a static. Each Awake overwrites it: copy the value before loading the
    // scene again.
    static inline int lastId = -1;
    void Awake() override { lastId = SoundManager::Instance().PlaySound("level_loop", 0.2f, true); }
};
ENGINE_REGISTER(LoopOnAwake) {}

// Plays a clip from its first Update, as a tap handler or a trigger does mid-frame.
class PlayOnUpdate : public Component {
    ENGINE_COMPONENT(PlayOnUpdate, Component)
public:
    // Below zero means nothing has been played yet. A successful play gives 1 or more, so Update
    // starts the clip only once.
    int id = -1;
    void Update() override {
        if (id < 0) id = SoundManager::Instance().PlaySound("beep");
    }
};
ENGINE_REGISTER(PlayOnUpdate) {}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Exact lengths make the timing cases readable; the shipped clips are checked on their own.
        sm.AddClip({"beep", "", 0.5f, false, 22050, 1});
        sm.AddClip({"hum", "", 0.25f, true, 22050, 1});
    }
    // At 60 frames a second, 30 frames are the 0.5 s of "beep" and 15 are the 0.25 s of "hum".
    void Frames(int n) { engine.RunFrames(n, 60.0); }
    // Casting to a reference throws std::bad_cast if another backend is in place, so a test stops
    // there instead of reading the wrong object.
    NullSoundBackend& null() { return dynamic_cast<NullSoundBackend&>(sm.backend()); }
    // Goes from the id to the manager's record and from there to the backend's voice. Gives null
    // once the sound has ended, so callers check the result.
    const NullSoundBackend::Voice* VoiceOf(int id) {
        auto info = sm.Find(id);
        return info ? null().voice(info->voice) : nullptr;
    }
    // Members are initialised in the order they are declared. The engine has to stay above sm so
    // that it exists before Instance() is called.
    Engine engine;
    SoundManager& sm = SoundManager::Instance();
};

// Writes the lowest byte first, as WAV headers need. 22050 is 0x5622, so Le(22050, 2) gives 0x22,
// 0x56.
std::vector<unsigned char> Le(std::uint32_t v, int bytes) {
    std::vector<unsigned char> out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xff));
    return out;
}

// A WAV file built piece by piece, so each case can break one thing.
std::vector<unsigned char> Wav(int format, int channels, int rate, int bits, std::uint32_t dataBytes,
                               std::uint32_t actualBytes, bool extraChunk = false, bool withFormat = true) {
    std::vector<unsigned char> w;
    auto put = [&](const std::vector<unsigned char>& b) {
        for (unsigned char c : b)
            w.push_back(c);
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            w.push_back(static_cast<unsigned char>(t[i]));
    };
    tag("RIFF");
    // In the plain layout 36 is 4 bytes for "WAVE", 24 for the format chunk and 8 for the data
    // chunk's header.
    put(Le(36 + actualBytes, 4));
    tag("WAVE");
    if (extraChunk) {
        tag("LIST");
        // The size says 3 although 4 bytes follow, because RIFF pads chunks to an even length
        // without counting the pad. A reader that moves on by just 3 would land on the pad byte
        // and miss the format chunk.
        put(Le(3, 4));
        put({'a', 'b', 'c', 0});  // odd size, padded
    }
    if (withFormat) {
        tag("fmt ");
        put(Le(16, 4));
        put(Le(format, 2));
        put(Le(channels, 2));
        put(Le(rate, 4));
        // Bytes per second: 22050 * 1 * 16 / 8 = 44100 for 16-bit mono. The next field is the
        // bytes per frame, here 2.
        put(Le(rate * channels * bits / 8, 4));
        put(Le(channels * bits / 8, 2));
        put(Le(bits, 2));
    }
    tag("data");
    // The declared size is separate from the bytes really written below. Declaring 44100 and
    // writing 100 makes a file that is cut short.
    put(Le(dataBytes, 4));
    w.resize(w.size() + actualBytes, 0);
    return w;
}

// The stream closes when the function returns, so the file is complete before the caller reads it.
void WriteFile(const fs::path& p, const std::vector<unsigned char>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

class TempDir {
public:
    // The process id keeps test programs running side by side apart, and the counter does the same
    // for several folders within one process.
    TempDir() {
        path_ = fs::temp_directory_path() /
                ("quen_sound_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        fs::create_directories(path_);
    }
    // The folder goes with everything in it, also when a failed ASSERT leaves the test early.
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    static inline int counter_ = 0;
};

}  // namespace

// ---- The shipped clips. ----

TEST(SoundClipsTest, ManifestListsEveryClipAndTheFilesAgreeWithIt) {
    Engine engine;
    SoundManager& sm = SoundManager::Instance();
    // Has to be in place before LoadClips, since any line logged from then on counts as a failure.
    LogCapture log;
    const std::set<std::string> expected = {"click",  "car_hit", "people_hit", "fall",
                                            "zap",    "bonus",   "win",        "fail",
                                            "whoosh", "thud",    "menu_music", "level_loop"};
    EXPECT_EQ(sm.LoadClips(kSounds), static_cast<int>(expected.size()));
    for (const auto& line : log.lines())
        ADD_FAILURE() << line.text;  // lengths match, every file reads

    // Adds up all that lies in the folder, the manifest included, and holds it under 2 MiB.
    std::uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(kSounds))
        total += entry.file_size();
    EXPECT_LT(total, 2u * 1024 * 1024);

    for (const std::string& name : expected) {
        SCOPED_TRACE(name);
        WavInfo info;
        std::string why;
        ASSERT_TRUE(ReadWavInfo(kSounds + "/" + name + ".wav", info, &why)) << why;
        EXPECT_EQ(info.sampleRate, 22050);
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.bitsPerSample, 16);
        EXPECT_FLOAT_EQ(sm.ClipLength(name), info.length);
        // Only the two clips meant to loop may be long; the effects have to stay under two
        // seconds.
        if (name == "menu_music" || name == "level_loop")
            EXPECT_GT(info.length, 4.0f);
        else
            EXPECT_LT(info.length, 2.0f);
    }
}

TEST(SoundClipsTest, GeneratorMakesTheCommittedBytesAgain) {
    // Relies on the content path having no slash at its end. With one, parent_path would give the
    // content folder itself and the script would not be found.
    const std::string root = fs::path(QUEN_SOURCE_CONTENT_DIR).parent_path().string();
    const std::string tool = root + "/tools/soundgen/soundgen.py";
    const std::string out = kSounds;
    std::vector<std::string> args = {"python3", tool, "--check", "--out", out};
    // The spawn call wants writable char pointers. They point into the strings of args, which
    // therefore must not change before the call. The null added after the loop marks the end of
    // the list.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns its error number instead of setting errno, so anything but 0 means that
    // no child was started.
    if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) != 0)
        GTEST_SKIP() << "python3 is not installed";
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // Some systems report a program that cannot be run only through the child's exit status 127,
    // so a missing python3 has to be recognised here as well.
    if (WEXITSTATUS(status) == 127) GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "content/sounds differs from what tools/soundgen makes";
}

// ---- WAV headers. ----

TEST(WavInfoTest, ReadsGoodFilesAndNamesWhatIsWrongWithBadOnes) {
    TempDir dir;
    struct Row {
        const char* name;
        std::vector<unsigned char> bytes;
        bool ok;
        const char* why;
    } rows[] = {
        {"mono16", Wav(1, 1, 22050, 16, 22050 * 2, 22050 * 2), true, ""},
        {"stereo8 with a chunk before the format", Wav(1, 2, 8000, 8, 4000, 4000, true), true, ""},
        {"float samples", Wav(3, 1, 22050, 32, 400, 400), false, "not uncompressed PCM"},
        {"cut short", Wav(1, 1, 22050, 16, 44100, 100), false, "cut short"},
        {"no format", Wav(1, 1, 22050, 16, 100, 100, false, false), false, "data before its format"},
        {"zero channels", Wav(1, 0, 22050, 16, 100, 100), false, "unusable format"},
        {"not a wav", {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0}, false, "not a RIFF WAVE"},
        {"empty", {}, false, "shorter than a WAV header"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row overwrites the same file, since opening it for writing empties it first.
        fs::path p = dir.path() / "clip.wav";
        WriteFile(p, r.bytes);
        WavInfo info;
        std::string why;
        EXPECT_EQ(ReadWavInfo(p.string(), info, &why), r.ok);
        // Only a part of the message is looked for, so its wording around that part may change.
        EXPECT_NE(why.find(r.why), std::string::npos) << why;
    }
    WavInfo info;
    WriteFile(dir.path() / "a.wav", Wav(1, 2, 8000, 8, 4000, 4000, true));
    ASSERT_TRUE(ReadWavInfo((dir.path() / "a.wav").string(), info));
    // Stereo at 8 bits takes 2 bytes a frame, so 4000 bytes are 2000 frames, and at 8000 a second
    // they last 0.25 s.
    EXPECT_EQ(info.frames, 2000u);
    EXPECT_FLOAT_EQ(info.length, 0.25f);
    std::string why;
    EXPECT_FALSE(ReadWavInfo((dir.path() / "missing.wav").string(), info, &why));
    EXPECT_EQ(why, "cannot be opened");
}

TEST(SoundManifestTest, AManifestWithAFormatProblemGivesNoClipsAndSaysWhere) {
    TempDir dir;
    // A good file, so that the rows which name it can fail only because of the manifest.
    WriteFile(dir.path() / "ok.wav", Wav(1, 1, 22050, 16, 22050, 22050));
    struct Row {
        const char* name;
        std::string text;
        const char* message;
    } rows[] = {
        {"empty file", "", "is not valid JSON"},
        {"broken JSON", "{", "is not valid JSON"},
        {"a list", "[]", "needs \"type\": \"SoundCatalogue\""},
        {"no type", R"({"clips": []})", "needs \"type\": \"SoundCatalogue\""},
        {"another type", R"({"type": "LevelConfig", "clips": []})", "needs \"type\": \"SoundCatalogue\""},
        {"no clips", R"({"type": "SoundCatalogue"})", "SoundCatalogue.clips: required, missing"},
        {"clips not a list", R"({"type": "SoundCatalogue", "clips": 3})",
         "SoundCatalogue.clips: expected a list"},
        {"unknown field",
         R"({"type": "SoundCatalogue", "clips": [{"name": "a", "file": "ok.wav", "volume": 1}]})",
         "SoundCatalogue.clips[0].volume: unknown field"},
        {"no file", R"({"type": "SoundCatalogue", "clips": [{"name": "a"}]})",
         "SoundCatalogue.clips[0].file: required, missing"},
        {"path out of the folder",
         R"({"type": "SoundCatalogue", "clips": [{"name": "a", "file": "../ok.wav"}]})",
         "SoundCatalogue.clips[0].file: \"../ok.wav\" must be a file name inside the folder"},
        {"hidden file", R"({"type": "SoundCatalogue", "clips": [{"name": "a", "file": ".ok.wav"}]})",
         "must be a file name inside the folder"},
        {"empty name", R"({"type": "SoundCatalogue", "clips": [{"name": "", "file": "ok.wav"}]})",
         "SoundCatalogue.clips[0].name: needs a clip name"},
        {"twice",
         R"({"type": "SoundCatalogue", "clips": [{"name": "a", "file": "ok.wav"}, {"name": "a", "file": "ok.wav"}]})",
         "SoundCatalogue.clips[1].name: \"a\" is listed twice"},
        {"loop not a bool",
         R"({"type": "SoundCatalogue", "clips": [{"name": "a", "file": "ok.wav", "loop": "yes"}]})",
         "SoundCatalogue.clips[0].loop"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        WriteText(dir.path() / "manifest.json", r.text);
        // A new engine for each row, so that the previous row's state does not decide this one.
        Engine engine;
        LogCapture log;
        EXPECT_EQ(SoundManager::Instance().LoadClips(dir.path().string()), 0);
        // One bad entry turns down the whole manifest: the row "twice" has a good "a" as its first
        // entry, and even that one must not be loaded.
        EXPECT_FALSE(SoundManager::Instance().HasClip("a"));
        EXPECT_EQ(log.Count(LogLevel::Error, (dir.path() / "manifest.json").string()),
                  log.Count(LogLevel::Error, ""));
        EXPECT_GE(log.Count(LogLevel::Error, r.message), 1);
    }
    Engine engine;
    LogCapture log;
    EXPECT_EQ(SoundManager::Instance().LoadClips((dir.path() / "nowhere").string()), 0);
    EXPECT_EQ(log.Count(LogLevel::Error, "manifest.json: cannot be read"), 1);
}

TEST(SoundManifestTest, AClipWithAnUnusableFileIsLeftOutAndTheRestLoad) {
    TempDir dir;
    WriteFile(dir.path() / "ok.wav", Wav(1, 1, 22050, 16, 22050, 22050));
    // Declares 44100 bytes of sound but holds 10, while the next file has a correct header and no
    // sound at all.
    WriteFile(dir.path() / "broken.wav", Wav(1, 1, 22050, 16, 44100, 10));
    WriteFile(dir.path() / "silent.wav", Wav(1, 1, 22050, 16, 0, 0));
    WriteText(dir.path() / "manifest.json", R"({"type": "SoundCatalogue", "sampleRate": 22050, "clips": [
        {"name": "ok", "file": "ok.wav", "length": 0.5, "loop": false},
        {"name": "broken", "file": "broken.wav"},
        {"name": "missing", "file": "missing.wav"},
        {"name": "stale", "file": "ok.wav", "length": 3.0, "loop": true},
        {"name": "silent", "file": "silent.wav"}
    ]})");
    Engine engine;
    SoundManager& sm = SoundManager::Instance();
    LogCapture log;
    // The two are "ok" and "stale". Unlike a format problem in the manifest, an unusable file
    // costs only its own entry.
    EXPECT_EQ(sm.LoadClips(dir.path().string()), 2);
    EXPECT_TRUE(sm.HasClip("ok"));
    // ok.wav holds 22050 bytes, which is 11025 frames of 2 bytes or 0.5 s, against the 3.0 that
    // the manifest claims.
    EXPECT_FLOAT_EQ(sm.ClipLength("stale"), 0.5f);  // the file wins over the manifest
    EXPECT_FALSE(sm.HasClip("broken"));
    EXPECT_FALSE(sm.HasClip("missing"));
    EXPECT_EQ(log.Count(LogLevel::Error, "clips[1].file: \"broken.wav\" is cut short"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "clips[2].file: \"missing.wav\" cannot be opened"), 1);
    // A wrong length is logged as an error, yet the clip stays usable with the length read from
    // its file.
    EXPECT_EQ(log.Count(LogLevel::Error, "clips[3].length: says 3.0"), 1);
    // A clip of no frames is named by the catalogue, not offered to the mixer to refuse.
    EXPECT_FALSE(sm.HasClip("silent"));
    EXPECT_EQ(log.Count(LogLevel::Error, "clips[4].file: \"silent.wav\" holds no sound"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "needs a name and a length above 0"), 0);
    EXPECT_EQ(sm.PlaySound("missing"), -1);
}

TEST(SoundManifestTest, ContentCheckReportsWhatOnlyTheSoundFilesTell) {
    {
        Engine engine;
        std::vector<ContentProblem> problems = Content::CheckAll();
        for (const ContentProblem& p : problems)
            EXPECT_NE(p.file.rfind("sounds/", 0), 0u) << p.ToString();  // the shipped sounds are clean
    }
    TempDir content;
    fs::create_directories(content.path() / "sounds");
    WriteFile(content.path() / "sounds" / "ok.wav", Wav(1, 1, 22050, 16, 22050, 22050));
    WriteText(content.path() / "sounds" / "manifest.json", R"({"type": "SoundCatalogue", "clips": [
        {"name": "ok", "file": "ok.wav"}, {"name": "gone", "file": "gone.wav"}]})");
    // The content path is shared by the whole program. It is put back before the first ASSERT
    // below, so a failure there cannot leave later tests looking in the temporary folder.
    const std::string saved = Application::contentPath();
    Application::SetContentPath(content.path().string());
    // Declared outside the block so that the findings are still there after the engine is gone.
    std::vector<ContentProblem> problems;
    {
        Engine engine;
        problems = Content::CheckAll();
    }
    Application::SetContentPath(saved);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].ToString(),
              "sounds/manifest.json: SoundCatalogue.clips[1].file: \"gone.wav\" cannot be opened");
}

// ---- Ids. ----

TEST_F(SoundTest, EveryPlayGetsItsOwnIdAndNothingPlaysForMinusOne) {
    int a = sm.PlaySound("beep");
    int b = sm.PlaySound("beep");
    int c = sm.PlayMusic("hum");
    // Ids start at 1, which leaves -1 free to mean that nothing was played.
    EXPECT_GE(a, 1);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    EXPECT_EQ(sm.Active().size(), 3u);
    EXPECT_EQ(null().voiceCount(), 3u);

    LogCapture log;
    EXPECT_EQ(sm.PlaySound("no_such_clip"), -1);
    EXPECT_EQ(sm.PlayMusic("no_such_clip"), -1);
    EXPECT_EQ(sm.PlaySound(""), -1);
    EXPECT_EQ(sm.PlaySound(""), -1);
    // Each kind of bad name was tried twice but may be warned about only once, or a sound asked
    // for in every frame would flood the log.
    EXPECT_EQ(log.Count(LogLevel::Warning, "no clip named \"no_such_clip\""), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "without a clip name"), 1);

    // Calls with -1 or an unknown id do nothing, so a caller can pass on the result of a failed
    // play without checking it. The three sounds from above must come through unchanged.
    sm.Pause(-1);
    sm.Resume(-1);
    sm.Stop(-1);
    sm.SetVolume(-1, 0);
    sm.Pause(9999);
    EXPECT_FALSE(sm.IsPlaying(-1));
    EXPECT_FALSE(sm.IsPaused(-1));
    EXPECT_FALSE(sm.Find(-1).has_value());
    EXPECT_EQ(sm.Active().size(), 3u);
    for (const SoundInfo& s : sm.Active())
        EXPECT_FALSE(s.paused);
}

TEST_F(SoundTest, PauseResumeAndStopActOnTheirIdOnly) {
    int a = sm.PlaySound("hum", 1, true);
    int b = sm.PlaySound("hum", 1, true);
    sm.Pause(a);
    EXPECT_TRUE(sm.IsPaused(a));
    EXPECT_FALSE(sm.IsPlaying(a));
    EXPECT_TRUE(sm.IsPlaying(b));
    // A paused sound keeps its voice in the backend; only stopping gives it back.
    EXPECT_EQ(null().voiceCount(), 2u);
    int pausedVoices = 0;
    // The backend answers null for a voice number not in use, so a short range of numbers can
    // simply be tried. This shows that the pause reached the mixer and only one voice of it.
    for (int v = 0; v < 10; ++v)
        if (const auto* voice = null().voice(v)) pausedVoices += voice->paused;
    EXPECT_EQ(pausedVoices, 1);
    sm.Resume(a);
    EXPECT_TRUE(sm.IsPlaying(a));
    sm.Stop(b);
    EXPECT_FALSE(sm.IsPlaying(b));
    EXPECT_FALSE(sm.Find(b).has_value());
    EXPECT_TRUE(sm.IsPlaying(a));
    EXPECT_EQ(null().voiceCount(), 1u);
    sm.Stop(b);  // again: nothing
    sm.Resume(b);
    EXPECT_FALSE(sm.IsPlaying(b));
    int c = sm.PlaySound("hum", 1, true);
    EXPECT_NE(c, b);  // ids are never reused
}

// ---- Time. ----

TEST_F(SoundTest, NonLoopingClipEndsAfterItsLengthInRealTime) {
    Time::SetTimeScale(0);  // audio does not care
    int id = sm.PlaySound("beep");
    // 29 frames are 0.483 s, just short of the clip's 0.5 s. The next frame reaches it, and sound
    // and voice are both gone.
    Frames(29);
    EXPECT_TRUE(sm.IsPlaying(id));
    EXPECT_NEAR(sm.Find(id)->playedSeconds, 29.0 / 60.0, 1e-4);
    Frames(1);
    EXPECT_FALSE(sm.IsPlaying(id));
    EXPECT_EQ(null().voiceCount(), 0u);
    EXPECT_TRUE(sm.Active().empty());
}

TEST_F(SoundTest, PausedTimeDoesNotCount) {
    int id = sm.PlaySound("beep");
    // 15 frames before the pause and 14 after it make 29, so one more ends the clip. If the 120
    // paused frames counted, it would have ended long before.
    Frames(15);
    sm.Pause(id);
    Frames(120);
    EXPECT_TRUE(sm.IsPaused(id));
    sm.Resume(id);
    Frames(14);
    EXPECT_TRUE(sm.IsPlaying(id));
    Frames(1);
    EXPECT_FALSE(sm.IsPlaying(id));
}

TEST_F(SoundTest, LoopingClipPlaysOnPastItsLength) {
    int id = sm.PlayMusic("hum");
    // 600 frames are 10 s, or 40 rounds of the 0.25 s clip. playedSeconds keeps adding up, while
    // the position in the voice starts over with each round.
    Frames(600);
    EXPECT_TRUE(sm.IsPlaying(id));
    EXPECT_NEAR(sm.Find(id)->playedSeconds, 10.0, 1e-3);
    const auto* voice = VoiceOf(id);
    ASSERT_NE(voice, nullptr);
    EXPECT_LT(voice->position, 0.25);
}

TEST_F(SoundTest, SoundStartedByACallbackCountsFromItsOwnFrame) {
    // A trigger or a tap plays in the middle of a frame; its clip still lasts its full length.
    auto* p = GameObject::Create("Player")->AddComponent<PlayOnUpdate>();
    Frames(1);
    ASSERT_GE(p->id, 1);
    // 30 frames have run by now, but the one in which Update started the clip does not count, so
    // 29 are played. Counting it would cut the sound short by a frame.
    Frames(29);
    EXPECT_TRUE(sm.IsPlaying(p->id));
    Frames(1);
    EXPECT_FALSE(sm.IsPlaying(p->id));
}

// ---- Volumes and fades. ----

TEST_F(SoundTest, EffectiveVolumeIsClipTimesGlobalTimesMaster) {
    // Both play the same clip. Which of the two global volumes applies depends on the call that
    // started it, not on the clip.
    int music = sm.PlayMusic("hum", 0.5f);
    int sound = sm.PlaySound("hum", 0.8f, true);
    // With both globals at 0.5 the music gets 0.5 * 0.5 = 0.25 and the sound 0.8 * 0.5 = 0.4. In
    // the last row 2 is cut to 1 and -1 raised to 0, which gives 0 and 0.8.
    struct Row {
        float soundVolume, musicVolume, master;
        float expectMusic, expectSound;
    } rows[] = {
        {1, 1, 1, 0.5f, 0.8f},        {0, 1, 1, 0.5f, 0.0f}, {1, 0, 1, 0.0f, 0.8f},
        {0.5f, 0.5f, 1, 0.25f, 0.4f}, {1, 1, 0, 0.0f, 0.0f}, {2, -1, 1, 0.0f, 0.8f},  // clamped
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.soundVolume << " " << r.musicVolume << " " << r.master);
        sm.SetSoundVolume(r.soundVolume);
        sm.SetMusicVolume(r.musicVolume);
        sm.SetMasterVolume(r.master);
        EXPECT_FLOAT_EQ(sm.Find(music)->effectiveVolume, r.expectMusic);
        EXPECT_FLOAT_EQ(sm.Find(sound)->effectiveVolume, r.expectSound);
        const auto* mv = VoiceOf(music);
        const auto* sv = VoiceOf(sound);
        ASSERT_TRUE(mv && sv);
        EXPECT_FLOAT_EQ(mv->volume, r.expectMusic);  // the mixer has it at once
        EXPECT_FLOAT_EQ(sv->volume, r.expectSound);
    }
    // The getters give back the clamped values of the last row, not the 2 and -1 that were passed
    // in.
    EXPECT_FLOAT_EQ(sm.soundVolume(), 1.0f);
    EXPECT_FLOAT_EQ(sm.musicVolume(), 0.0f);
    sm.SetMusicVolume(1);
    sm.SetVolume(music, 0.1f);
    EXPECT_FLOAT_EQ(sm.Find(music)->effectiveVolume, 0.1f);
    sm.SetMusicVolume(0);
    int silent = sm.PlayMusic("hum");  // plays at volume 0 and keeps its id
    EXPECT_TRUE(sm.IsPlaying(silent));
    EXPECT_FLOAT_EQ(sm.Find(silent)->effectiveVolume, 0.0f);
}

TEST_F(SoundTest, FadeInRisesToTheVolumeAndStopFadesOutThenEnds) {
    sm.SetMusicVolume(0.5f);
    // The last two arguments are the fade-in and the fade-out in seconds. The volume to reach is
    // 0.8 * 0.5 = 0.4, so halfway through the one-second rise it stands at 0.2.
    int id = sm.PlayMusic("hum", 0.8f, true, false, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(sm.Find(id)->effectiveVolume, 0.0f);
    Frames(30);
    EXPECT_NEAR(sm.Find(id)->effectiveVolume, 0.2f, 1e-4f);
    Frames(30);
    EXPECT_FLOAT_EQ(sm.Find(id)->effectiveVolume, 0.4f);
    Frames(60);
    EXPECT_FLOAT_EQ(sm.Find(id)->effectiveVolume, 0.4f);
    sm.Stop(id);
    // A sound that is fading out still counts as playing. Code that needs to know whether it is on
    // its way out has to look at stopping.
    EXPECT_TRUE(sm.IsPlaying(id));
    EXPECT_TRUE(sm.Find(id)->stopping);
    // Half of the 0.5 s fade-out, so 0.4 has dropped to 0.2. After 14 more frames it is at 29 of
    // 30, and the last one ends it.
    Frames(15);
    EXPECT_NEAR(sm.Find(id)->effectiveVolume, 0.2f, 1e-4f);
    Frames(14);
    EXPECT_TRUE(sm.IsPlaying(id));
    Frames(1);
    EXPECT_FALSE(sm.IsPlaying(id));
    EXPECT_EQ(null().voiceCount(), 0u);
}

TEST_F(SoundTest, StopOfAPausedOrImmediateSoundEndsAtOnce) {
    int a = sm.PlayMusic("hum", 1, true, false, 0, 2.0f);
    int b = sm.PlayMusic("hum", 1, true, false, 0, 2.0f);
    Frames(2);
    // Both sounds have a two-second fade-out that must not be used: the first because it is
    // paused, the second because the extra argument asks for an immediate stop.
    sm.Pause(a);
    sm.Stop(a);
    sm.Stop(b, true);
    EXPECT_FALSE(sm.Find(a).has_value());
    EXPECT_FALSE(sm.Find(b).has_value());
    EXPECT_EQ(null().voiceCount(), 0u);
}

TEST_F(SoundTest, FadeOutStartsFromWhereAFadeInHadGot) {
    int id = sm.PlayMusic("hum", 1, true, false, 1.0f, 1.0f);
    // Halfway up the volume is 0.5, and half of the one-second fade-out brings it to 0.25.
    // Starting the fade from full volume would give 0.5 here.
    Frames(30);
    sm.Stop(id);
    Frames(30);
    EXPECT_NEAR(sm.Find(id)->effectiveVolume, 0.25f, 1e-3f);
}

// ---- Scenes. ----

TEST_F(SoundTest, PersistentAudioSurvivesASceneLoadAndTheRestStops) {
    SceneManager::Register("menu", [](Scene&) { return true; });
    SceneManager::Register("game", [](Scene&) {
        GameObject::Create("Controllers")->AddComponent<LoopOnAwake>();
        return true;
    });
    // Adds the shipped clips to the two from SetUp, because this test needs "menu_music" and
    // "level_loop" as well as "hum".
    sm.LoadClips(kSounds);
    SceneManager::LoadScene("menu");
    Frames(1);
    // The fourth argument makes the sound persistent, which lets it outlast a change of scene. The
    // two sounds after it leave that off.
    int music = sm.PlayMusic("menu_music", 0.5f, true, true);
    int plain = sm.PlaySound("hum", 1, true);
    int fading = sm.PlaySound("hum", 1, true, false, 0, 0.5f);
    SceneManager::LoadScene("game");
    // The load takes effect with this frame: the old scene's sounds are stopped, while the loop
    // that the new scene starts in Awake has to be spared.
    Frames(1);
    EXPECT_TRUE(sm.IsPlaying(music));
    EXPECT_FALSE(sm.IsPlaying(plain));
    EXPECT_TRUE(sm.Find(fading)->stopping);  // goes out with its fade
    // Copied because the restart below overwrites lastId, and the old loop's id is needed
    // afterwards.
    const int levelLoop = LoopOnAwake::lastId;
    EXPECT_TRUE(sm.IsPlaying(levelLoop));  // started by the new scene as it woke
    Frames(30);
    EXPECT_FALSE(sm.IsPlaying(fading));

    SceneManager::LoadScene("game");  // a restart: the old level's loop must not pile up
    Frames(1);
    EXPECT_FALSE(sm.IsPlaying(levelLoop));
    EXPECT_TRUE(sm.IsPlaying(LoopOnAwake::lastId));
    EXPECT_TRUE(sm.IsPlaying(music));
    // The music and the new level's loop. A third entry would mean that a loop was left over from
    // before the restart.
    EXPECT_EQ(sm.Active().size(), 2u);
}

TEST_F(SoundTest, NewBackendTakesOverWhatPlays) {
    int a = sm.PlayMusic("hum", 0.5f);
    int b = sm.PlaySound("hum", 1, true);
    sm.Pause(b);
    auto fresh = std::make_unique<NullSoundBackend>();
    // Taken before the move, since SetBackend then owns the object and fresh is empty.
    NullSoundBackend* raw = fresh.get();
    sm.SetBackend(std::move(fresh));
    EXPECT_EQ(&sm.backend(), raw);
    // The paused sound gets a voice in the new backend too, and the ids handed out before the
    // change stay valid.
    EXPECT_EQ(raw->voiceCount(), 2u);
    EXPECT_TRUE(sm.IsPlaying(a));
    EXPECT_TRUE(sm.IsPaused(b));
    int c = sm.PlaySound("beep");
    EXPECT_TRUE(sm.IsPlaying(c));
    EXPECT_EQ(raw->voiceCount(), 3u);
}

TEST(SoundLoadTest, FirstPlayLoadsTheContentClips) {
    Engine engine;
    // Nothing was loaded beforehand, so the first play has to load the clips itself. It brings in
    // the whole set, as the check for "menu_music" shows.
    EXPECT_GE(SoundManager::Instance().PlaySound("click"), 1);
    EXPECT_TRUE(SoundManager::Instance().HasClip("menu_music"));
}
