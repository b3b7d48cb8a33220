// The headless mixer: voice state and positions, no samples.
#include <cmath>

#include "platform/backend/headless/headless_backend.h"

namespace engine {

bool NullSoundBackend::LoadClip(const SoundClip& clip) {
    // Written as a negated test so that a NaN length is refused too; Update's fmod needs every
    // stored length above zero.
    if (clip.name.empty() || !(clip.length > 0)) return false;
    lengths_[clip.name] = clip.length;
    return true;
}

int NullSoundBackend::Play(const std::string& clip, float volume, bool loop) {
    auto it = lengths_.find(clip);
    if (it == lengths_.end()) return -1;
    // Ids only count up, so the id of an ended voice does not come to mean a later one.
    int id = next_++;
    Voice& v = voices_[id];
    v.clip = clip;
    v.volume = volume;
    v.loop = loop;
    v.length = it->second;
    return id;
}

void NullSoundBackend::Pause(int voice) {
    auto it = voices_.find(voice);
    if (it != voices_.end()) it->second.paused = true;
}

void NullSoundBackend::Resume(int voice) {
    auto it = voices_.find(voice);
    if (it != voices_.end()) it->second.paused = false;
}

void NullSoundBackend::Stop(int voice) {
    voices_.erase(voice);
}

void NullSoundBackend::SetVolume(int voice, float volume) {
    auto it = voices_.find(voice);
    if (it != voices_.end()) it->second.volume = volume;
}

bool NullSoundBackend::IsFinished(int voice) const {
    // Ended voices leave the map, so an id that was never given out, such as Play's -1, counts as
    // finished too.
    return voices_.find(voice) == voices_.end();
}

void NullSoundBackend::Update(double realSeconds) {
    if (!(realSeconds > 0)) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        if (!v.paused) {
            v.position += realSeconds;
            if (v.loop) {
                // Keeps the overshoot: 1.9 s plus a step of 0.3 in a 2 s clip goes on at 0.2.
                v.position = std::fmod(v.position, v.length);
            } else if (v.position + 1e-9 >= v.length) {
                // The small slack ends a 1 s clip after ten steps of 0.1, whose sum falls just
                // short of 1. Erasing hands back the next voice, hence no ++it on this path.
                it = voices_.erase(it);
                continue;
            }
        }
        ++it;
    }
}

const NullSoundBackend::Voice* NullSoundBackend::voice(int v) const {
    auto it = voices_.find(v);
    return it == voices_.end() ? nullptr : &it->second;
}

}  // namespace engine
