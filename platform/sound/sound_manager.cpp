// The sound manager: clip catalogue, ids, volumes, fades, and what a scene load stops.
#include <algorithm>

#include "platform/backend/headless/headless_backend.h"
#include "platform/sound.h"

namespace engine {

namespace {
// Clamps to [0, 1]; NaN becomes 0.
float Unit(float v) {
    return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f;
}
float NonNegative(float v) {
    // Fade times pass through here, so a negative or NaN fade becomes 0, which means no fade.
    return v > 0 ? v : 0.0f;
}
}  // namespace

// The handler captures `this`, so it has to be removed before the manager goes. A manager made
// without a current engine keeps handler id 0, which the destructor reads as not subscribed.
SoundManager::SoundManager() : backend_(std::make_unique<NullSoundBackend>()) {
    if (Engine::HasCurrent())
        sceneLoadedHandler_ = SceneManager::sceneLoaded().Add([this](Scene&) { OnSceneLoaded(); });
}

SoundManager::~SoundManager() {
    if (sceneLoadedHandler_ && Engine::HasCurrent()) SceneManager::sceneLoaded().Remove(sceneLoadedHandler_);
}

SoundManager& SoundManager::Instance() {
    return Engine::Current().System<SoundManager>();
}

void SoundManager::Warn(const std::string& key, const std::string& message) {
    // Only the first message for a key is logged. Play uses the clip name as the key for an
    // unknown clip and "#" plus the name for a mixer failure, so one kind does not silence the
    // other.
    if (warned_.insert(key).second) Debug::LogWarning(message);
}

// ============================================================================
// CLIPS
// ============================================================================

int SoundManager::LoadClips(const std::string& folder) {
    // Set before reading, so a missing or broken manifest is not read and logged again at each
    // play.
    clipsTried_ = true;
    std::vector<ContentProblem> problems;
    std::vector<SoundClip> clips = ReadSoundCatalogue(folder, folder + "/manifest.json", problems);
    for (const ContentProblem& p : problems)
        Debug::LogError("Sound: " + p.ToString());
    int loaded = 0;
    for (const SoundClip& clip : clips)
        if (AddClip(clip)) ++loaded;
    return loaded;
}

bool SoundManager::AddClip(const SoundClip& clip) {
    QUEN_FAIL_IF(clip.name.empty() || !(clip.length > 0), false,
                 "Sound: clip \"" + clip.name + "\" needs a name and a length above 0");
    // The mixer takes the clip before the map does, so a name found in clips_ is one the current
    // backend has accepted. SetBackend keeps the same rule.
    QUEN_FAIL_IF(!backend_->LoadClip(clip), false,
                 "Sound: the mixer could not load clip \"" + clip.name + "\" from \"" + clip.path + "\"");
    clips_[clip.name] = clip;
    return true;
}

void SoundManager::EnsureClips() {
    // Clips already added through AddClip also prevent the default load.
    if (clipsTried_ || !clips_.empty()) return;
    LoadClips(Application::contentPath() + "/sounds");
}

bool SoundManager::HasClip(std::string_view name) {
    EnsureClips();
    return clips_.find(name) != clips_.end();
}

float SoundManager::ClipLength(std::string_view name) {
    EnsureClips();
    auto it = clips_.find(name);
    return it == clips_.end() ? 0.0f : it->second.length;
}

// ============================================================================
// BACKEND
// ============================================================================

void SoundManager::SetBackend(std::unique_ptr<SoundBackend> backend) {
    if (!backend) backend = std::make_unique<NullSoundBackend>();
    // Voice handles mean something only to the backend that gave them out, so the old voices are
    // stopped before backend_ is replaced.
    for (auto& [id, a] : audio_)
        backend_->Stop(a.info.voice);
    backend_ = std::move(backend);
    for (auto it = clips_.begin(); it != clips_.end();) {
        if (backend_->LoadClip(it->second)) {
            ++it;
        } else {
            // Logged before the erase, which destroys the name and path used in the message.
            Debug::LogError("Sound: the mixer could not load clip \"" + it->first + "\" from \"" +
                            it->second.path + "\"");
            it = clips_.erase(it);
        }
    }
    // Audio keeps its id and state; it restarts from its beginning on the new mixer.
    for (auto it = audio_.begin(); it != audio_.end();) {
        Audio& a = it->second;
        a.info.voice =
            clips_.count(a.info.clip) ? backend_->Play(a.info.clip, a.info.effectiveVolume, a.info.loop) : -1;
        // Audio the new mixer cannot play is dropped, and its id then behaves like that of ended
        // audio.
        if (a.info.voice < 0) {
            it = audio_.erase(it);
            continue;
        }
        // Play starts a running voice, so paused audio has to be paused again on the new mixer.
        if (a.info.paused) backend_->Pause(a.info.voice);
        ++it;
    }
}

// ============================================================================
// PLAYING
// ============================================================================

int SoundManager::PlayMusic(std::string_view clip, float volume, bool loop, bool persist, float fadeIn,
                            float fadeOut) {
    return Play(SoundKind::Music, clip, volume, loop, persist, fadeIn, fadeOut);
}

int SoundManager::PlaySound(std::string_view clip, float volume, bool loop, bool persist, float fadeIn,
                            float fadeOut) {
    return Play(SoundKind::Sound, clip, volume, loop, persist, fadeIn, fadeOut);
}

int SoundManager::Play(SoundKind kind, std::string_view clipName, float volume, bool loop, bool persist,
                       float fadeIn, float fadeOut) {
    // Must come before the new audio is stored. Otherwise a later Sync in this frame would add the
    // frame's delta to audio that has only just started.
    Sync();
    EnsureClips();
    if (clipName.empty()) {
        Warn("", "Sound: play without a clip name; nothing plays");
        return -1;
    }
    auto clip = clips_.find(clipName);
    if (clip == clips_.end()) {
        Warn(std::string(clipName), "Sound: no clip named \"" + std::string(clipName) + "\"; nothing plays");
        return -1;
    }
    Audio a;
    a.info.clip = clip->first;
    a.info.kind = kind;
    a.info.volume = Unit(volume);
    a.info.loop = loop;
    a.info.persist = persist;
    a.fadeIn = NonNegative(fadeIn);
    a.fadeOut = NonNegative(fadeOut);
    a.info.fade = a.fadeIn > 0 ? 0.0f : 1.0f;
    // The frame and the sequence number let OnSceneLoaded tell audio of the outgoing scene from
    // audio the new scene started while waking.
    a.frame = Time::frameCount();
    a.seq = ++seq_;
    const float category = kind == SoundKind::Music ? musicVolume_ : soundVolume_;
    // Keep this product in step with Refresh. A volume of 0.5 under a music volume of 0.8 and a
    // master of 1 gives 0.4, or 0 at first when there is a fade-in.
    a.info.effectiveVolume = a.info.volume * category * masterVolume_ * a.info.fade;
    a.info.voice = backend_->Play(a.info.clip, a.info.effectiveVolume, loop);
    if (a.info.voice < 0) {
        Warn("#" + a.info.clip, "Sound: the mixer could not play \"" + a.info.clip + "\"; nothing plays");
        return -1;
    }
    // Ids are used up only by successful plays and keep rising, so walking audio_ in key order
    // goes from oldest to newest.
    const int id = nextId_++;
    a.info.id = id;
    audio_.emplace(id, std::move(a));
    return id;
}

// Syncs before the lookup, so audio that ended by this frame is already gone. The pointer is into
// audio_ and dies when End erases the entry.
SoundManager::Audio* SoundManager::Get(int id) {
    if (id < 0) return nullptr;
    Sync();
    auto it = audio_.find(id);
    return it == audio_.end() ? nullptr : &it->second;
}

void SoundManager::Pause(int id) {
    Audio* a = Get(id);
    if (!a || a->info.paused) return;
    a->info.paused = true;
    backend_->Pause(a->info.voice);
}

void SoundManager::Resume(int id) {
    Audio* a = Get(id);
    if (!a || !a->info.paused) return;
    a->info.paused = false;
    backend_->Resume(a->info.voice);
}

void SoundManager::Stop(int id, bool immediately) {
    Audio* a = Get(id);
    if (!a) return;
    // Paused audio ends at once because its stop clock stands still in Sync, so a fade-out would
    // not finish.
    if (immediately || a->info.paused || a->fadeOut <= 0) {
        End(id);
        return;
    }
    // A second Stop leaves a running fade-out alone and does not start it over.
    if (a->info.stopping) return;
    a->info.stopping = true;
    a->stopElapsed = 0;
    // The fade-out starts from the present fade, so audio stopped halfway through its fade-in does
    // not jump to full volume first.
    a->fadeAtStop = a->info.fade;
}

void SoundManager::StopAll(bool immediately) {
    // Ids are copied first, since Stop can erase entries, directly or through the Sync in Get. An
    // id that has gone by its turn is ignored.
    std::vector<int> ids;
    for (auto& [id, a] : audio_)
        ids.push_back(id);
    for (int id : ids)
        Stop(id, immediately);
}

void SoundManager::SetVolume(int id, float volume) {
    Audio* a = Get(id);
    if (!a) return;
    a->info.volume = Unit(volume);
    Refresh(*a);
}

void SoundManager::End(int id) {
    auto it = audio_.find(id);
    if (it == audio_.end()) return;
    backend_->Stop(it->second.info.voice);
    audio_.erase(it);
}

// Recomputes the fade from elapsed time. Stopped at fade 0.5 with a fadeOut of 2 s, after 0.5 s it
// is 0.5 x (1 - 0.25) = 0.375. Dividing by fadeOut is sound because Stop sets `stopping` only when
// fadeOut is above 0.
void SoundManager::Refresh(Audio& a) {
    float fade;
    if (a.info.stopping)
        fade = a.fadeAtStop * Unit(static_cast<float>(1.0 - a.stopElapsed / a.fadeOut));
    else
        fade = a.fadeIn > 0 ? Unit(static_cast<float>(a.fadeInElapsed / a.fadeIn)) : 1.0f;
    a.info.fade = fade;
    const float category = a.info.kind == SoundKind::Music ? musicVolume_ : soundVolume_;
    const float v = a.info.volume * category * masterVolume_ * fade;
    // The mixer is called only on a change, which lets Sync and the global setters refresh
    // everything freely.
    if (v != a.info.effectiveVolume) {
        a.info.effectiveVolume = v;
        backend_->SetVolume(a.info.voice, v);
    }
}

void SoundManager::Sync() {
    if (!Engine::HasCurrent()) return;
    const std::uint64_t frame = Time::frameCount();
    // Many public calls sync first; this test makes the frame's delta count once however many of
    // them run.
    if (frame == syncedFrame_) return;
    syncedFrame_ = frame;
    const double dt = Time::unscaledDeltaTime();
    // The backend's clock moves before IsFinished is asked, so a voice that runs out in this frame
    // is ended in this frame.
    backend_->Update(dt);
    std::vector<int> ended;
    for (auto& [id, a] : audio_) {
        if (!a.info.paused) {
            a.info.playedSeconds += dt;
            a.fadeInElapsed += dt;
            if (a.info.stopping) a.stopElapsed += dt;
        }
        // The small tolerance absorbs rounding: ten double steps of 0.1 add up to slightly less
        // than 1, and a 1 s fade-out would otherwise last a frame longer.
        if ((a.info.stopping && a.stopElapsed + 1e-9 >= a.fadeOut) || backend_->IsFinished(a.info.voice)) {
            ended.push_back(id);
            continue;
        }
        Refresh(a);
    }
    // Ending waits until the loop is over, because End erases from the map being walked.
    for (int id : ended)
        End(id);
}

// A load replaces the scenes at the very start of a frame, before anything else runs in it, and
// reports itself after the new scene's objects have woken. So the audio a load must stop is the audio
// started in earlier frames, or in this frame before an earlier load of the same frame; what the new
// scene starts while it wakes plays on.
void SoundManager::OnSceneLoaded() {
    Sync();
    const std::uint64_t frame = Time::frameCount();
    // Matters for a second load in one frame. If the first load left lastLoadSeq_ at 7, audio up
    // to 7 stops now and audio 8, started since, plays on. For the first load of a frame the
    // boundary is 0, below any sequence number.
    const std::uint64_t boundary = lastLoadFrame_ == frame ? lastLoadSeq_ : 0;
    std::vector<int> ids;
    for (auto& [id, a] : audio_)
        if (!a.info.persist && (a.frame < frame || a.seq <= boundary)) ids.push_back(id);
    // A plain Stop, so audio played with a fade-out still fades across the load.
    for (int id : ids)
        Stop(id);
    // Recorded last, so audio the new scene started while waking falls within the boundary of a
    // further load in this frame.
    lastLoadFrame_ = frame;
    lastLoadSeq_ = seq_;
}

// ============================================================================
// QUERIES AND GLOBAL VOLUMES
// ============================================================================

bool SoundManager::IsPlaying(int id) {
    Audio* a = Get(id);
    return a && !a->info.paused;
}

bool SoundManager::IsPaused(int id) {
    Audio* a = Get(id);
    return a && a->info.paused;
}

std::optional<SoundInfo> SoundManager::Find(int id) {
    Audio* a = Get(id);
    if (!a) return std::nullopt;
    // Hands out a copy, which does not follow later changes to the audio.
    return a->info;
}

std::vector<SoundInfo> SoundManager::Active() {
    Sync();
    std::vector<SoundInfo> out;
    out.reserve(audio_.size());
    for (auto& [id, a] : audio_)
        out.push_back(a.info);
    return out;
}

void SoundManager::SetSoundVolume(float volume) {
    // The new volume is stored first because Refresh reads it. Music is refreshed too, but its
    // product is unchanged and the mixer hears nothing.
    soundVolume_ = Unit(volume);
    for (auto& [id, a] : audio_)
        Refresh(a);
}

void SoundManager::SetMusicVolume(float volume) {
    musicVolume_ = Unit(volume);
    for (auto& [id, a] : audio_)
        Refresh(a);
}

void SoundManager::SetMasterVolume(float volume) {
    masterVolume_ = Unit(volume);
    for (auto& [id, a] : audio_)
        Refresh(a);
}

}  // namespace engine
