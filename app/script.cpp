/*
 * Turns script text into steps sorted by frame, then feeds them to the input system one frame at a
 * time. ReadScript loads the file and passes its text to ParseScript, which stops at the first bad
 * line. The run loop calls QueueScriptInput before each engine frame, with a frame number that
 * starts at 1. Shot steps pass through here untouched, since they need the finished picture.
 */
#include "app/script.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "game/play/player_taps.h"
#include "game/screens/key_shortcut.h"
#include "platform/storage.h"

namespace app {

using namespace engine;

namespace {

KeyCode KeyNamed(const std::string& name) {
    if (name == "Escape") return KeyCode::Escape;
    return game::KeyShortcut::KeyOf(name);
}

}  // namespace

std::optional<Script> ParseScript(const std::string& text, std::string& error) {
    Script script;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        std::istringstream in(line);
        std::string first;
        // Reading by word skips leading blanks, so an indented '#' counts as a comment too.
        // Skipped lines still advance the number used in errors.
        if (!(in >> first) || first[0] == '#') continue;
        ScriptStep step;
        char* end = nullptr;
        step.frame = std::strtol(first.c_str(), &end, 10);
        // For "12x" strtol stops at the x, so *end is not the terminator and the line is refused.
        // A number too large for long saturates and fails the upper bound.
        if (*end != '\0' || step.frame < 1 || step.frame > 10000000)
            return fail("\"" + first + "\" is not a frame");
        std::string what;
        in >> what;
        if (what == "tap") {
            step.kind = ScriptStep::Kind::Tap;
            if (!(in >> step.x >> step.y) || !std::isfinite(step.x) || !std::isfinite(step.y))
                return fail("a tap needs a point: tap <x> <y>");
        } else if (what == "click" || what == "shot") {
            step.kind = what == "click" ? ScriptStep::Kind::Click : ScriptStep::Kind::Shot;
            if (!(in >> step.text)) return fail(what + " needs " + (what == "click" ? "a widget" : "a file"));
        } else if (what == "key") {
            step.kind = ScriptStep::Kind::Key;
            std::string name;
            in >> name;
            step.key = KeyNamed(name);
            if (step.key == KeyCode::None) return fail("\"" + name + "\" is not a key");
        } else {
            return fail("\"" + what + "\" is not a step (tap, click, key or shot)");
        }
        std::string extra;
        if (in >> extra) return fail("\"" + extra + "\" is one word too many");
        script.steps.push_back(std::move(step));
    }
    // The sort is stable, so steps of one frame keep their order in the text: frames 20, 5, 5
    // become 5, 5, 20 with the two fives as written. lastFrame() relies on this order.
    std::stable_sort(script.steps.begin(), script.steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.frame < b.frame; });
    return script;
}

std::optional<Script> ReadScript(const std::string& path, std::string& error) {
    std::string why;
    std::optional<std::string> text = Storage::ReadFile(path, &why);
    if (!text) {
        error = path + ": " + why;
        return std::nullopt;
    }
    std::optional<Script> script = ParseScript(*text, error);
    if (!script) error = path + ": " + error;
    return script;
}

bool QueueScriptInput(const Script& script, long frame, std::string& error) {
    bool ok = true;
    for (const ScriptStep& s : script.steps) {
        if (s.frame != frame) continue;
        std::string why;
        switch (s.kind) {
            case ScriptStep::Kind::Tap:
                Input::InjectTap(s.x, s.y);
                break;
            case ScriptStep::Kind::Key:
                Input::InjectKey(s.key);
                break;
            case ScriptStep::Kind::Click:
                // A failed click does not stop the loop: the frame's other steps are still queued,
                // and the message is appended to what earlier frames left in `error`.
                if (!game::TapWidget(s.text, &why)) {
                    error += (error.empty() ? "" : "; ") +
                             ("frame " + std::to_string(frame) + ": click " + s.text + ": " + why);
                    ok = false;
                }
                break;
            case ScriptStep::Kind::Shot:
                break;
        }
    }
    return ok;
}

}  // namespace app
