// Audio through SDL2_mixer: one chunk per clip, one mixer channel per voice.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

#include "platform/backend/sdl/sanitizer.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/storage.h"

namespace engine::sdl {

namespace {

constexpr int kChannels = 32;
// One device serves all mixers: the first successful OpenMixer sets this, CloseAudio clears it.
bool g_open = false;

// Maps voice ids to SDL_mixer channels. Channels are reused, so each call looks its voice up
// through Channel() first and does nothing once the voice has lost its channel.
class MixerBackend final : public SoundBackend {
public:
    MixerBackend() : owner_(kChannels, -1) {}
    ~MixerBackend() override {
        // Playback stops before the chunks it reads from are freed; -1 means every channel.
        Mix_HaltChannel(-1);
        for (auto& [name, chunk] : chunks_)
            Mix_FreeChunk(chunk);
    }

    bool LoadClip(const SoundClip& clip) override {
        // The first chunk loaded under a name stays, since playing voices may point to it.
        if (chunks_.count(clip.name)) return true;
        // Read through the shared reader: a pipe under a clip's name is refused, not waited on.
        std::string error;
        std::optional<std::string> bytes = Storage::ReadFile(clip.path, &error);
        // SDL takes the size as an int, hence the INT_MAX check. The final 1 makes the loader free
        // the SDL_RWops; the bytes need to last only through this call, as the chunk holds its own
        // decoded samples.
        Mix_Chunk* chunk =
            bytes && bytes->size() <= INT_MAX
                ? Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1)
                : nullptr;
        if (!chunk) {
            Debug::LogWarning("Sound " + clip.name +
                              " cannot be loaded: " + (bytes ? Mix_GetError() : error));
            return false;
        }
        chunks_[clip.name] = chunk;
        return true;
    }

    int Play(const std::string& clip, float volume, bool loop) override {
        auto it = chunks_.find(clip);
        if (it == chunks_.end()) return -1;
        // Channel -1 asks for any free one, and the call fails when all are busy. The last
        // argument counts repeats: -1 loops without end, 0 plays once.
        int channel = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
        if (channel < 0 || channel >= kChannels) return -1;
        // Ids start at 1, so none equals the -1 that marks a channel without an owner.
        int voice = ++next_;
        owner_[channel] = voice;
        voices_[voice] = Voice{channel, it->second};
        // A channel keeps its volume from the sound before, so it is set for each new voice.
        Mix_Volume(channel, ToMix(volume));
        return voice;
    }

    void Pause(int voice) override {
        if (int ch = Channel(voice); ch >= 0) Mix_Pause(ch);
    }
    void Resume(int voice) override {
        if (int ch = Channel(voice); ch >= 0) Mix_Resume(ch);
    }
    void Stop(int voice) override {
        // Halts only a channel this voice still holds; otherwise a stale id would cut off the
        // voice that took it over.
        if (int ch = Channel(voice); ch >= 0) {
            Mix_HaltChannel(ch);
            owner_[ch] = -1;
        }
        voices_.erase(voice);
    }
    void SetVolume(int voice, float volume) override {
        if (int ch = Channel(voice); ch >= 0) Mix_Volume(ch, ToMix(volume));
    }
    bool IsFinished(int voice) const override { return Channel(voice) < 0; }

private:
    struct Voice {
        int channel = -1;
        Mix_Chunk* chunk = nullptr;
    };
    static int ToMix(float v) {
        // Out-of-range volumes are clamped before scaling: with a maximum of 128, 0.3 gives 38 and
        // 1.5 gives 128.
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }
    // The channel still playing this voice (a paused channel counts), or -1 when it ended
    // or the channel went to a later voice.
    int Channel(int voice) const {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return -1;
        int ch = it->second.channel;
        // If voice 1 ends on channel 0 and voice 2 starts there, owner_[0] is 2 and voice 1 reads
        // as ended. Owners are kept per mixer but channels are shared by all, so the chunk test
        // catches a sound another mixer started there.
        if (owner_[ch] != voice || !Mix_Playing(ch) || Mix_GetChunk(ch) != it->second.chunk) return -1;
        return ch;
    }
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<int, Voice> voices_;
    // The last voice started on each channel, by channel number; -1 for none.
    std::vector<int> owner_;
    int next_ = 0;
};

}  // namespace

namespace {

// ALSA without a single sound card prints a screenful of errors before it fails;
// such a machine is asked no further.
bool AlsaHasCards() {
    std::ifstream cards("/proc/asound/cards");
    std::string line;
    // A missing or empty list counts as no cards.
    if (!cards || !std::getline(cards, line)) return false;
    return line.find("no soundcards") == std::string::npos;
}

// Opens the device with the named driver, or with SDL's own choice when null; on failure `why`
// holds the reason and the audio subsystem is down again.
bool TryDriver(const char* driver, std::string& why) {
    // Must come before the init below, which is when SDL reads the hint.
    if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    // Stereo at 44100 Hz; a buffer of 1024 frames is about 23 ms of sound.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        why = Mix_GetError();
        // Without this the next driver's init would find the subsystem already running and keep
        // this driver.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<SoundBackend> OpenMixer() {
    if (!g_open) {
        std::string why = "no audio driver";
        // A driver named in the environment is the only one tried; an empty value counts as unset.
        if (const char* chosen = std::getenv("SDL_AUDIODRIVER"); chosen && *chosen) {
            g_open = TryDriver(nullptr, why);
        } else {
            // Real devices only: the dummy and disk drivers would "play" into nothing.
            for (int i = 0; i < SDL_GetNumAudioDrivers() && !g_open; ++i) {
                std::string name = SDL_GetAudioDriver(i);
                if (name == "dummy" || name == "disk" || (name == "alsa" && !AlsaHasCards())) continue;
                // The first driver that opens ends the loop; after failures `why` tells of the
                // last one tried.
                g_open = TryDriver(name.c_str(), why);
            }
        }
        if (!g_open) {
            Debug::LogWarning("No audio device (" + why + "): the game runs silent");
            // g_open stays false, so a later call tries the drivers again.
            return nullptr;
        }
        // Must match the size of owner_, which is indexed by channel.
        Mix_AllocateChannels(kChannels);
        PinLoadedLibraries();
    }
    return std::make_unique<MixerBackend>();
}

bool OpenAudio(SoundManager& sound) {
    std::unique_ptr<SoundBackend> mixer = OpenMixer();
    // The manager keeps the backend it had.
    if (!mixer) return false;
    sound.SetBackend(std::move(mixer));
    return true;
}

// Mixers must be gone by now, as their destructor still calls SDL_mixer. A repeated call does
// nothing, and OpenMixer can open the device anew afterwards.
void CloseAudio() {
    if (!g_open) return;
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
}

}  // namespace engine::sdl
