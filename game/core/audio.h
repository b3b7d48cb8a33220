// The game's way to the sound manager: play by clip name, pause, resume and stop
// by id. Id -1 means none; pausing or resuming -1 does nothing.
#pragma once

#include <string>

namespace game::audio {

struct PlayOptions {
    float volume = 1.0f;
    bool loop = false;
    bool persistent = false;  // kept across scene loads
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
};

int PlayMusic(const std::string& clip, const PlayOptions& options);
int PlaySound(const std::string& clip, const PlayOptions& options);
void Pause(int id);
void Resume(int id);
void Stop(int id);
bool IsPlaying(int id);
bool IsPaused(int id);
void SetSoundVolume(float volume);
void SetMusicVolume(float volume);

}  // namespace game::audio
