/*
 * Forwards each call to the engine's SoundManager and keeps no state, so a caller must hold on to
 * the id a play call returns in order to pause, resume or stop that clip.
 */
#include "game/core/audio.h"

#include "platform/sound.h"

namespace game::audio {

using engine::SoundManager;

// The options go by position. Bool and float convert into each other silently, so a swapped pair
// would still compile.
int PlayMusic(const std::string& clip, const PlayOptions& o) {
    return SoundManager::Instance().PlayMusic(clip, o.volume, o.loop, o.persistent, o.fadeIn, o.fadeOut);
}
int PlaySound(const std::string& clip, const PlayOptions& o) {
    return SoundManager::Instance().PlaySound(clip, o.volume, o.loop, o.persistent, o.fadeIn, o.fadeOut);
}
void Pause(int id) {
    SoundManager::Instance().Pause(id);
}
void Resume(int id) {
    SoundManager::Instance().Resume(id);
}
void Stop(int id) {
    SoundManager::Instance().Stop(id);
}
bool IsPlaying(int id) {
    return SoundManager::Instance().IsPlaying(id);
}
bool IsPaused(int id) {
    return SoundManager::Instance().IsPaused(id);
}
void SetSoundVolume(float volume) {
    SoundManager::Instance().SetSoundVolume(volume);
}
void SetMusicVolume(float volume) {
    SoundManager::Instance().SetMusicVolume(volume);
}

}  // namespace game::audio
