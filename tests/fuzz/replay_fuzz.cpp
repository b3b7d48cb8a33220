// The replay reader of --replay FILE: any bytes as the file. It reads a session or
// says why not; what it reads writes back to the same text, and its events go
// through the input system frame by frame without harm.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "game/play/replay.h"
#include "platform/input.h"
#include "platform/log.h"
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/scratch_folder.h"

namespace {

const std::string& Folder() {
    static std::string folder = [] {
        engine::Logger::SetPrintToStderr(false);
        return quen_fuzz::MakeScratchFolder("replay-fuzz");
    }();
    return folder;
}

}  // namespace

QUEN_FUZZ_TARGET(replay) {
    using namespace engine;
    const std::string file = Folder() + "/session.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    std::optional<game::Replay> replay = game::ReadReplayFile(file, error);
    quen_fuzz::Require(replay || !error.empty(), "replay", "a refused replay gave no reason");
    if (!replay) return 0;
    const std::string text = game::WriteReplay(*replay);
    std::optional<game::Replay> again = game::ParseReplay(text, "again.json", error);
    quen_fuzz::Require(again && game::WriteReplay(*again) == text, "replay", "a replay does not round-trip");

    // Its events, frame by frame, as a replay feeds them (a few seconds at most).
    Engine engine;
    InputSystem& input = engine.System<InputSystem>();
    size_t next = 0;
    const std::uint64_t frames = std::min<std::uint64_t>(replay->frames, 300);
    for (std::uint64_t f = 0; f < frames; ++f) {
        while (next < replay->events.size() && replay->events[next].frame <= Time::frameCount() + 1)
            input.QueueRecorded(replay->events[next++]);
        engine.Frame(1.0 / replay->fps);
        (void)Input::pointerEvents();
        (void)Input::padCursor();
    }
    return 0;
}
