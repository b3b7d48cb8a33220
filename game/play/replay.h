// Recorded sessions: every input event of a run with the frame it arrived in,
// with what the run started from (frame rate, window size, the level opened,
// the wall clock and its time zone, the profile and stored preferences), so
// that the same run can be played again headless, frame for frame. A replay
// prints a hash of the whole state of the game once per game second; the same
// file gives the same hashes on every run.
//
// Replay file, one JSON object (events as short lists, frame first):
//   { "type": "QuenrithReplay", "version": 1, "fps": 60, "frames": 5400,
//     "window": [1280, 720], "playLevel": -1, "lang": "en",
//     "clockUtcTicks": 638396964000000000, "utcOffsetSeconds": 0,
//     "profile": "<MainProfile.json as text, or null>", "prefs": "<prefs.json, or null>",
//     "events": [[12, "key", "Space", true], [12, "key", "Space", false],
//                [90, "pointer", "Down", 0, 640.5, 360], [91, "pointer", "Up", 0, 640.5, 360],
//                [95, "scroll", 1.5], [99, "pad", "Button", 0, 6, true], [99, "pad", "Axis", 0, 1, -0.5],
//                [99, "pad", "Connected", 0]] }
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/input.h"

namespace game {

struct Replay {
    double fps = 60;
    std::uint64_t frames = 0;  // how many frames the session ran
    int windowWidth = 1280, windowHeight = 720;
    int playLevel = -1;  // the level opened past the menu; -1: the game started as a player starts it
    std::string lang;    // "en", "ru" or empty (the device's)
    std::int64_t clockUtcTicks = 0;
    std::int64_t utcOffsetSeconds = 0;
    std::optional<std::string> profile;  // the profile file the session started from
    std::optional<std::string> prefs;    // the stored preferences it started from
    std::vector<engine::InputRecord> events;
};

// The limits a replay file must keep: beyond them it is refused, not played.
constexpr std::uint64_t kMaxReplayFrames = 10'000'000;
constexpr size_t kMaxReplayEvents = 1'000'000;

// The file's text for a replay.
std::string WriteReplay(const Replay& replay);
// Reads a replay file; nullopt with `error` naming the file and what is wrong.
std::optional<Replay> ReadReplayFile(const std::string& path, std::string& error);
// The same from text (`name` labels the errors).
std::optional<Replay> ParseReplay(std::string_view text, const std::string& name, std::string& error);

// Records the session of the current engine while it lives: what the session
// starts from when it is made (so make it before the first scene loads), then
// every input event as the input phase takes it in. The session's wall clock
// runs with the engine's frames from the moment it was made, as a replay's does.
class ReplayRecorder {
public:
    ReplayRecorder(double fps, int windowWidth, int windowHeight, int playLevel, std::string lang);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Writes what was recorded, with the number of frames the session ran.
    bool Write(const std::string& path, std::uint64_t frames, std::string& error);
    const Replay& replay() const { return replay_; }

private:
    Replay replay_;
    std::unique_ptr<engine::FakeClock> clock_;
};

// The clock of a replayed session: from the recorded moment and offset, running with
// the engine's frames. Make it once the engine exists.
std::unique_ptr<engine::FakeClock> ReplayClock(const Replay& replay);

// Puts the recorded profile and stored preferences into the current data folder.
void RestoreReplayFiles(const Replay& replay);

// A hash of the whole state of the game now: the session state and mode, the level
// (every object, animator, record, the timer and the recorder) and the profile.
std::uint64_t GameStateHash();

}  // namespace game
