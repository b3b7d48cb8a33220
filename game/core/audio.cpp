#include "game/core/audio.h"

#include <map>

#include "platform/log.h"

namespace game::audio {

// Keeps the state of every id until the engine's sound manager is wired in.
namespace {
struct Playing {
    std::string clip;
    PlayOptions options;
    bool paused = false;
};
std::map<int, Playing>& Table() {
    static std::map<int, Playing> t;
    return t;
}
int g_next = 0;
int Start(const std::string& clip, const PlayOptions& o) {
    if (clip.empty()) return -1;
    int id = ++g_next;
    Table()[id] = {clip, o, false};
    return id;
}
}  // namespace

int PlayMusic(const std::string& clip, const PlayOptions& options) { return Start(clip, options); }
int PlaySound(const std::string& clip, const PlayOptions& options) { return Start(clip, options); }
void Pause(int id) {
    auto it = Table().find(id);
    if (it != Table().end()) it->second.paused = true;
}
void Resume(int id) {
    auto it = Table().find(id);
    if (it != Table().end()) it->second.paused = false;
}
void Stop(int id) { Table().erase(id); }
bool IsPlaying(int id) {
    auto it = Table().find(id);
    return it != Table().end() && !it->second.paused;
}
bool IsPaused(int id) {
    auto it = Table().find(id);
    return it != Table().end() && it->second.paused;
}
void SetSoundVolume(float) {}
void SetMusicVolume(float) {}

}  // namespace game::audio
