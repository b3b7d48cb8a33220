// A --script file: what a player does at given frames of a windowed run, and the
// screenshots to take. One step a line, frames counted from 1:
//   <frame> tap <x> <y>           a tap at a window point, in pixels from the top left
//   <frame> click <Screen/widget>  a tap at the centre of a widget, as a player aims
//   <frame> key <name>            Escape, Space, Return, Backspace, Tab, F, Pause or an arrow
//   <frame> shot <file.png>       the frame as drawn, written as a PNG
// Input steps arrive in their frame; a shot is taken once its frame is drawn.
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"

namespace app {

struct ScriptStep {
    enum class Kind { Tap, Click, Key, Shot };
    long frame = 0;
    Kind kind = Kind::Tap;
    float x = 0, y = 0;  // Tap
    std::string text;    // Click: the widget path; Shot: the file
    engine::KeyCode key = engine::KeyCode::None;
};

struct Script {
    std::vector<ScriptStep> steps;  // in frame order
    long lastFrame() const { return steps.empty() ? 0 : steps.back().frame; }
};

// The script in `text`; nullopt with `error` naming the line and what is wrong.
std::optional<Script> ParseScript(const std::string& text, std::string& error);
std::optional<Script> ReadScript(const std::string& path, std::string& error);

// Queues the input steps of `frame` (clicks aim at what is on screen now); false with
// `error` filled when a click finds no widget to tap.
bool QueueScriptInput(const Script& script, long frame, std::string& error);

}  // namespace app
