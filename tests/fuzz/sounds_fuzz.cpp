// The sound catalogue as the sound manager loads it at start: the first byte
// chooses which file the rest replaces in a scratch copy of a small sounds
// folder, the manifest or one clip's WAV. It loads what it can and reports the
// rest; nothing crashes and no clip without a length is offered.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/log.h"
#include "platform/sound.h"
#include "platform/storage.h"
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/scratch_folder.h"

namespace {

using namespace engine;

// A mono 16-bit WAV of `frames` silent frames.
std::string Wav(int frames) {
    auto u32 = [](std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string body(static_cast<size_t>(frames) * 2, '\0');
    return "RIFF" + u32(36 + static_cast<std::uint32_t>(body.size())) + "WAVE" + "fmt " + u32(16) + u16(1) +
           u16(1) + u32(22050) + u32(44100) + u16(2) + u16(16) + "data" +
           u32(static_cast<std::uint32_t>(body.size())) + body;
}

const std::string& Folder() {
    static std::string folder = [] {
        Logger::SetPrintToStderr(false);
        return quen_fuzz::MakeScratchFolder("sounds-fuzz");
    }();
    return folder;
}

void Put(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace

QUEN_FUZZ_TARGET(sounds) {
    if (size == 0) return 0;
    const std::string& folder = Folder();
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    Put(folder + "/manifest.json",
        R"({"type": "SoundCatalogue", "sampleRate": 22050, "clips": [)"
        R"({"name": "click", "file": "click.wav"}, {"name": "loop", "file": "loop.wav", "loop": true}]})");
    Put(folder + "/click.wav", Wav(2205));
    Put(folder + "/loop.wav", Wav(22050));
    Put(folder + (data[0] % 2 == 0 ? "/manifest.json" : "/click.wav"), rest);

    std::vector<ContentProblem> problems;
    std::vector<SoundClip> clips = ReadSoundCatalogue(folder, "sounds/manifest.json", problems);
    for (const SoundClip& c : clips)
        quen_fuzz::Require(c.length > 0 && c.sampleRate > 0 && c.channels > 0, "sounds",
                           "a clip without a length was offered");
    SoundManager sounds;
    sounds.LoadClips(folder);
    for (const SoundClip& c : clips)
        quen_fuzz::Require(sounds.HasClip(c.name), "sounds", "a clip read from the catalogue did not load");
    return 0;
}
