// Sound: the one manager of music and sound effects, played by clip name and answered with int ids.
//
// Every play returns an id (1 or more) for the audio it started, or -1 when nothing plays (an unknown
// clip or an empty name, logged once per name). Pause, Resume and Stop of -1, of an unknown id or of
// audio that has ended do nothing. The loudness a mixer gets is
//     the play's volume x the global music or sound volume x the master volume x the fade,
// each in [0, 1]. Audio runs on real time: the time scale does not slow it, and a non-looping clip
// ends after its length. The manager belongs to the engine, not to a scene: a scene load stops the
// audio that was not played as persistent and leaves persistent audio playing.
//
// Clips are the WAV files listed in `<content>/sounds/manifest.json` (made by tools/soundgen); the
// length of each comes from its WAV header. The manager drives a SoundBackend (the short list of
// operations a mixer implements, listed with the rest of a backend in backend.h); the headless
// backend's NullSoundBackend, the default, mixes nothing but keeps the state of every voice, so
// headless runs and tests can ask what plays.
//
//   int id = SoundManager::Instance().PlayMusic("menu_music", 0.5f, true, /*persist=*/true);
//   int loop = SoundManager::Instance().PlaySound("level_loop", 0.2f, /*loop=*/true);  // ends with the scene
//   SoundManager::Instance().PlaySound("click");
//   SoundManager::Instance().Pause(id);  ...Resume(id);  ...Stop(id);
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"

namespace engine {

// ============================================================================
// CLIPS
// ============================================================================

// One clip the manager can play.
struct SoundClip {
    std::string name;    // "click"
    std::string path;    // the WAV file
    float length = 0;    // seconds
    bool loop = false;   // made to loop seamlessly
    int sampleRate = 0;  // frames per second
    int channels = 0;
};

// Format and length of a PCM WAV file.
struct WavInfo {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    std::uint32_t frames = 0;
    float length = 0;  // seconds
};
// Reads a WAV header; false (with the reason in `error`) when the file is not uncompressed PCM WAV.
bool ReadWavInfo(const std::string& path, WavInfo& out, std::string* error = nullptr);

// The clip list in a sounds folder's manifest.json, an asset record { "type": "SoundCatalogue", ... }.
struct SoundClipEntry {
    std::string name;
    std::string file;   // a file name inside the manifest's folder
    float length = 0;   // seconds, as the tool wrote it; the WAV header is what counts
    bool loop = false;  // made to loop seamlessly
    ENGINE_RECORD(SoundClipEntry);
};
struct SoundCatalogue {
    int sampleRate = 0;
    std::vector<SoundClipEntry> clips;
    ENGINE_RECORD(SoundCatalogue);
};

// Reads `folder`/manifest.json and the header of every clip it lists; returns the clips that can play.
// Problems name the file as `shownName`. A manifest with a format problem gives no clips at all (and
// `formatOk` false); a clip whose WAV is unusable is left out; a stale length is reported and the
// header's length used. The content check runs this on the content's sounds folder.
std::vector<SoundClip> ReadSoundCatalogue(const std::string& folder, const std::string& shownName,
                                          std::vector<ContentProblem>& problems, bool* formatOk = nullptr);

// ============================================================================
// BACKEND
// ============================================================================

// What a mixer implements. Voices are the backend's own handles; volumes are final (0..1).
class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    // Prepares a clip for playing; false when it cannot be used.
    virtual bool LoadClip(const SoundClip& clip) = 0;
    // Starts a voice of a loaded clip; returns its handle, or -1 when it cannot play.
    virtual int Play(const std::string& clip, float volume, bool loop) = 0;
    virtual void Pause(int voice) = 0;
    virtual void Resume(int voice) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    // Whether the voice has ended (its clip played out, or it was stopped).
    virtual bool IsFinished(int voice) const = 0;
    // Called once per frame with the real seconds that passed; a real mixer keeps its own clock.
    virtual void Update(double realSeconds) { (void)realSeconds; }
};

// ============================================================================
// MANAGER
// ============================================================================

enum class SoundKind { Sound, Music };

// What the manager knows of one playing or paused audio.
struct SoundInfo {
    int id = -1;
    std::string clip;
    SoundKind kind = SoundKind::Sound;
    float volume = 1;  // as played (or set by SetVolume)
    bool loop = false;
    bool persist = false;
    bool paused = false;
    bool stopping = false;      // fading out after Stop
    float fade = 1;             // 0..1, from the fade-in and fade-out
    float effectiveVolume = 0;  // what the backend plays at
    double playedSeconds = 0;   // real time spent playing (not paused)
    int voice = -1;             // the backend's handle
};

// The engine's sound manager: `SoundManager::Instance()` (the current engine's) or
// `engine.System<SoundManager>()`.
class SoundManager final : public EngineSystem {
public:
    SoundManager();
    ~SoundManager() override;
    static SoundManager& Instance();

    // Runs before input, so a sound started by a tap or a trigger counts from its own frame.
    int order() const override { return -100; }
    void OnFixedStep() override { Sync(); }
    void OnInput() override { Sync(); }

    // ---- Clips. ----
    // Loads the clips listed in `folder`/manifest.json; returns how many it loaded (problems are
    // logged). Without a call, the first play loads `<content>/sounds`.
    int LoadClips(const std::string& folder);
    // Adds or replaces one clip (its length must be known).
    bool AddClip(const SoundClip& clip);
    bool HasClip(std::string_view name);
    // Seconds; 0 for an unknown clip.
    float ClipLength(std::string_view name);

    // ---- Backend. ----
    // Takes over a mixer (null: the headless one); audio that plays is started again on it.
    void SetBackend(std::unique_ptr<SoundBackend> backend);
    SoundBackend& backend() { return *backend_; }

    // ---- Playing. ----
    // Music: scaled by the music volume. Loops by default. Fades are seconds of real time: fadeIn from
    // silence at the start, fadeOut to silence after Stop. persist keeps it across scene loads.
    int PlayMusic(std::string_view clip, float volume = 1, bool loop = true, bool persist = false,
                  float fadeIn = 0, float fadeOut = 0);
    // A sound effect: scaled by the sound volume. Plays once by default.
    int PlaySound(std::string_view clip, float volume = 1, bool loop = false, bool persist = false,
                  float fadeIn = 0, float fadeOut = 0);

    void Pause(int id);
    void Resume(int id);
    // Ends the audio, fading out first when it was played with a fade-out (a paused one ends at once).
    void Stop(int id, bool immediately = false);
    void StopAll(bool immediately = false);
    void SetVolume(int id, float volume);

    // Playing: started, not ended, not paused (also true while fading out after Stop).
    bool IsPlaying(int id);
    bool IsPaused(int id);
    std::optional<SoundInfo> Find(int id);
    // Every playing or paused audio, oldest first.
    std::vector<SoundInfo> Active();

    // ---- Global volumes, each clamped to [0, 1]; 1 by default. ----
    void SetSoundVolume(float volume);
    float soundVolume() const { return soundVolume_; }
    void SetMusicVolume(float volume);
    float musicVolume() const { return musicVolume_; }
    // Over everything (the listener's volume).
    void SetMasterVolume(float volume);
    float masterVolume() const { return masterVolume_; }

private:
    struct Audio {
        SoundInfo info;
        float fadeIn = 0, fadeOut = 0;
        double fadeInElapsed = 0;
        double stopElapsed = 0;
        float fadeAtStop = 1;
        std::uint64_t frame = 0;  // frame it started in
        std::uint64_t seq = 0;    // order of starting
    };

    int Play(SoundKind kind, std::string_view clip, float volume, bool loop, bool persist, float fadeIn,
             float fadeOut);
    // Brings the clock, fades and ended voices up to the current frame; once per frame.
    void Sync();
    void EnsureClips();
    void Refresh(Audio& a);
    void End(int id);
    Audio* Get(int id);
    void OnSceneLoaded();
    void Warn(const std::string& key, const std::string& message);

    std::unique_ptr<SoundBackend> backend_;
    std::map<std::string, SoundClip, std::less<>> clips_;
    bool clipsTried_ = false;
    std::map<int, Audio> audio_;
    int nextId_ = 1;
    std::uint64_t seq_ = 0;
    std::uint64_t syncedFrame_ = 0;
    std::uint64_t lastLoadFrame_ = 0;
    std::uint64_t lastLoadSeq_ = 0;
    float soundVolume_ = 1, musicVolume_ = 1, masterVolume_ = 1;
    std::set<std::string> warned_;
    int sceneLoadedHandler_ = 0;
};

}  // namespace engine
