/*
 * Turns the key name set in content into a KeyCode by searching one table. The content check and
 * Key() share that search, so the check refuses exactly the names that would give KeyCode::None at
 * run time.
 */
#include "game/screens/key_shortcut.h"

#include <utility>

namespace game {

using namespace engine;

namespace {
// A name added here is accepted by the check at once, but the list in the check's message is
// written out by hand and has to be extended with it.
const std::pair<const char*, KeyCode> kKeys[] = {
    {"Space", KeyCode::Space},
    {"Return", KeyCode::Return},
    {"Backspace", KeyCode::Backspace},
    {"Tab", KeyCode::Tab},
    {"F", KeyCode::F},
    {"LeftArrow", KeyCode::LeftArrow},
    {"RightArrow", KeyCode::RightArrow},
    {"UpArrow", KeyCode::UpArrow},
    {"DownArrow", KeyCode::DownArrow},
    {"Pause", KeyCode::Pause},
};
}  // namespace

ENGINE_REGISTER(KeyShortcut) {
    t.Field("key", &KeyShortcut::key);
    t.Check([](const KeyShortcut& k, CheckContext& ctx) {
        if (KeyShortcut::KeyOf(k.key) == KeyCode::None)
            ctx.Problem("key",
                        "\"" + k.key +
                            "\" is not a shortcut key (Space, Return, Backspace, Tab, F, Pause or an arrow)");
    });
}

KeyCode KeyShortcut::KeyOf(const std::string& name) {
    // The comparison is exact, case included: "space" or an empty key finds nothing and gives
    // None.
    for (const auto& [n, code] : kKeys)
        if (name == n) return code;
    return KeyCode::None;
}

KeyCode KeyShortcut::Key() const {
    return KeyOf(key);
}

}  // namespace game
