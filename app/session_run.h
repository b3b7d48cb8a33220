// The player's session run headless at a fixed frame rate, with the input of a
// recorded session (--replay) or random input (--soak) in place of a player.
// `startScenes` and `afterFrame` are the window's own, so a replay or a soak
// goes through the same screens a player sees.
#pragma once

#include <functional>

#include "app/options.h"
#include "game/play/replay.h"

namespace app {

// Plays `replay` frame by frame with its events at their frames, printing
// "replay: <second> s <hash>" once every game second and the last hash at the end.
// The data folder must hold what the session started from (RestoreReplayFiles).
int RunReplay(const game::Replay& replay, const std::function<void()>& startScenes,
              const std::function<void()>& afterFrame);

// `options.soak` frames of random taps, drags and key presses (seeded by
// `options.seed`), checking the game's invariants and the log after every frame;
// 1 with the frame and what broke at the first failure, 0 when all held. With
// `options.record` the session is written as a replay either way.
int RunSoak(const Options& options, const std::function<void()>& startScenes,
            const std::function<void()>& afterFrame);

}  // namespace app
