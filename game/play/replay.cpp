/*
 * Records a play session as JSON and reads it back for an exact rerun. ReplayRecorder notes the
 * clock and copies the profile and prefs files at construction, collects input events through the
 * input system's callback, and writes them all out at the end. For a rerun, ReadReplayFile checks
 * the text field by field, RestoreReplayFiles puts the files back and ReplayClock builds a clock
 * from the stored moment. GameStateHash condenses the running game into one number, so two runs
 * can be compared.
 */
#include "game/play/replay.h"

#include <fmt/format.h>

#include <cmath>

#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/quenrith.h"
#include "game/play/level_state.h"
#include "game/profile/data_manager.h"
#include "game/profile/profile_file.h"
#include "platform/storage.h"

namespace game {

using namespace engine;

namespace {

using Kind = InputRecord::Kind;

struct KeyName {
    KeyCode key;
    const char* name;
};
// Writing and reading both search this table, so a key added here works in both directions.
// Renaming an entry makes recordings that use the old name unreadable.
constexpr KeyName kKeys[] = {
    {KeyCode::Escape, "Escape"},   {KeyCode::Space, "Space"},         {KeyCode::Return, "Return"},
    {KeyCode::Tab, "Tab"},         {KeyCode::Backspace, "Backspace"}, {KeyCode::F, "F"},
    {KeyCode::F11, "F11"},         {KeyCode::LeftArrow, "LeftArrow"}, {KeyCode::RightArrow, "RightArrow"},
    {KeyCode::UpArrow, "UpArrow"}, {KeyCode::DownArrow, "DownArrow"}, {KeyCode::Pause, "Pause"},
};

const char* PointerTypeName(PointerEvent::Type t) {
    switch (t) {
        case PointerEvent::Type::Down:
            return "Down";
        case PointerEvent::Type::Move:
            return "Move";
        case PointerEvent::Type::Up:
            return "Up";
        case PointerEvent::Type::Cancel:
            return "Cancel";
    }
    // Reached only by a value outside the enum, which the switch does not cover.
    return "Cancel";
}

// An event is a flat array: frame, kind, then that kind's values, such as [12, "key", "Space",
// true]. ReadEvent checks both the positions and the exact length, so a change to one needs the
// same change in the other.
Json EventJson(const InputRecord& r) {
    Json e = Json::array({r.frame});
    switch (r.kind) {
        case Kind::Key: {
            const char* name = "None";
            for (const KeyName& k : kKeys)
                if (k.key == r.key.key) name = k.name;
            e.push_back("key");
            e.push_back(name);
            e.push_back(r.key.down);
            break;
        }
        case Kind::Pointer:
            e.push_back("pointer");
            e.push_back(PointerTypeName(r.pointer.type));
            e.push_back(r.pointer.pointerId);
            e.push_back(r.pointer.position.x);
            e.push_back(r.pointer.position.y);
            break;
        case Kind::Scroll:
            e.push_back("scroll");
            e.push_back(r.scroll);
            break;
        case Kind::Pad:
            e.push_back("pad");
            switch (r.pad.type) {
                case PadEvent::Type::Connected:
                case PadEvent::Type::Disconnected:
                    e.push_back(r.pad.type == PadEvent::Type::Connected ? "Connected" : "Disconnected");
                    e.push_back(r.pad.pad);
                    break;
                case PadEvent::Type::Button:
                    e.push_back("Button");
                    e.push_back(r.pad.pad);
                    // Buttons and axes are stored by their enum number, not by name, so reordering
                    // those enums changes the meaning of existing recordings.
                    e.push_back(static_cast<int>(r.pad.button));
                    e.push_back(r.pad.down);
                    break;
                case PadEvent::Type::Axis:
                    e.push_back("Axis");
                    e.push_back(r.pad.pad);
                    e.push_back(static_cast<int>(r.pad.axis));
                    e.push_back(r.pad.value);
                    break;
            }
            break;
    }
    return e;
}

// Reads one event; false with `why` when it is not one.
bool ReadEvent(const Json& e, InputRecord& r, std::string& why) {
    // The range test comes before any cast to an integer or float, because converting an
    // out-of-range double is undefined. The output may be overwritten even when the result is
    // false, so callers use it only after success.
    auto number = [&](size_t i, double lo, double hi, double& out) {
        if (i >= e.size() || !e[i].is_number()) return false;
        out = e[i].get<double>();
        return std::isfinite(out) && out >= lo && out <= hi;
    };
    // A missing or non-text element reads as an empty string, which matches none of the accepted
    // names and so falls through to an error.
    auto text = [&](size_t i) {
        return i < e.size() && e[i].is_string() ? e[i].get<std::string>() : std::string();
    };
    auto flag = [&](size_t i, bool& out) {
        if (i >= e.size() || !e[i].is_boolean()) return false;
        out = e[i].get<bool>();
        return true;
    };
    if (!e.is_array() || e.size() < 2) {
        why = "expected [frame, kind, ...]";
        return false;
    }
    double frame = 0;
    // JSON numbers arrive here as doubles, so wholeness is tested with floor: 3.0 passes as frame
    // 3, 3.5 is refused.
    if (!number(0, 0, static_cast<double>(kMaxReplayFrames), frame) || frame != std::floor(frame)) {
        why = "the frame must be a whole number within 0.." + std::to_string(kMaxReplayFrames);
        return false;
    }
    // Clears whatever the caller's record held, so fields that this kind of event does not set
    // keep their defaults.
    r = InputRecord{};
    r.frame = static_cast<std::uint64_t>(frame);
    const std::string kind = text(1);
    double x = 0, y = 0, id = 0, v = 0;
    if (kind == "key") {
        const std::string name = text(2);
        bool found = false;
        for (const KeyName& k : kKeys)
            if (name == k.name) {
                r.key.key = k.key;
                found = true;
            }
        r.kind = Kind::Key;
        // The length is compared exactly, so trailing extra elements are an error and not silently
        // dropped.
        if (found && flag(3, r.key.down) && e.size() == 4) return true;
        why = "expected [frame, \"key\", a key name, down]";
        return false;
    }
    if (kind == "pointer") {
        const std::string type = text(2);
        r.kind = Kind::Pointer;
        bool known = true;
        if (type == "Down")
            r.pointer.type = PointerEvent::Type::Down;
        else if (type == "Move")
            r.pointer.type = PointerEvent::Type::Move;
        else if (type == "Up")
            r.pointer.type = PointerEvent::Type::Up;
        else if (type == "Cancel")
            r.pointer.type = PointerEvent::Type::Cancel;
        else
            known = false;
        if (known && number(3, 0, 64, id) && id == std::floor(id) && number(4, -1e6, 1e6, x) &&
            number(5, -1e6, 1e6, y) && e.size() == 6) {
            r.pointer.pointerId = static_cast<int>(id);
            r.pointer.position = {static_cast<float>(x), static_cast<float>(y)};
            return true;
        }
        why = "expected [frame, \"pointer\", Down|Move|Up|Cancel, id 0..64, x, y] (pixels within 10^6)";
        return false;
    }
    if (kind == "scroll") {
        r.kind = Kind::Scroll;
        if (number(2, -1000, 1000, v) && e.size() == 3) {
            r.scroll = static_cast<float>(v);
            return true;
        }
        why = "expected [frame, \"scroll\", notches within 1000]";
        return false;
    }
    if (kind == "pad") {
        r.kind = Kind::Pad;
        const std::string type = text(2);
        // Every pad form keeps the pad number at index 3, so it is read once before the forms are
        // told apart.
        if (!number(3, 0, 64, id) || id != std::floor(id)) {
            why = "expected a pad number 0..64";
            return false;
        }
        r.pad.pad = static_cast<int>(id);
        if ((type == "Connected" || type == "Disconnected") && e.size() == 4) {
            r.pad.type = type == "Connected" ? PadEvent::Type::Connected : PadEvent::Type::Disconnected;
            // The connection state is mirrored in the down flag, which the file does not store for
            // these two types.
            r.pad.down = type == "Connected";
            return true;
        }
        double which = 0;
        // DPadRight is the highest button number accepted, as RightTrigger is for axes below. A
        // value added after either in its enum is refused until the bound moves.
        if (type == "Button" && number(4, 0, static_cast<double>(PadButton::DPadRight), which) &&
            which == std::floor(which) && flag(5, r.pad.down) && e.size() == 6) {
            r.pad.type = PadEvent::Type::Button;
            r.pad.button = static_cast<PadButton>(static_cast<int>(which));
            return true;
        }
        if (type == "Axis" && number(4, 0, static_cast<double>(PadAxis::RightTrigger), which) &&
            which == std::floor(which) && number(5, -1, 1, v) && e.size() == 6) {
            r.pad.type = PadEvent::Type::Axis;
            r.pad.axis = static_cast<PadAxis>(static_cast<int>(which));
            r.pad.value = static_cast<float>(v);
            return true;
        }
        why =
            "expected [frame, \"pad\", Connected|Disconnected, pad], [..., Button, pad, button, down] or "
            "[..., Axis, pad, axis, -1..1]";
        return false;
    }
    why = "unknown kind of event (key, pointer, scroll or pad)";
    return false;
}

}  // namespace

// Builds the whole document as JSON first, then lays it out by hand so the header fields and the
// events each get their own lines.
std::string WriteReplay(const Replay& r) {
    Json doc = Json::object();
    doc["type"] = "QuenrithReplay";
    doc["version"] = 1;
    doc["fps"] = r.fps;
    doc["frames"] = r.frames;
    doc["window"] = Json::array({r.windowWidth, r.windowHeight});
    doc["playLevel"] = r.playLevel;
    doc["lang"] = r.lang;
    doc["clockUtcTicks"] = r.clockUtcTicks;
    doc["utcOffsetSeconds"] = r.utcOffsetSeconds;
    // A null records that there was no file, which differs from an empty file's empty text.
    // RestoreReplayFiles deletes the file in the first case and writes an empty one in the second.
    doc["profile"] = r.profile ? Json(*r.profile) : Json();
    doc["prefs"] = r.prefs ? Json(*r.prefs) : Json();
    Json events = Json::array();
    for (const InputRecord& e : r.events)
        events.push_back(EventJson(e));
    doc["events"] = std::move(events);
    // One event a line, so a recorded session reads and diffs as a list.
    std::string out = "{";
    bool first = true;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        // Events are held back and appended after the loop, which puts them last wherever the JSON
        // object orders its keys.
        if (it.key() == "events") continue;
        out += std::string(first ? "" : ",") + "\n  " + Json(it.key()).dump() + ": " +
               Storage::DumpJson(it.value());
        first = false;
    }
    out += ",\n  \"events\": [";
    for (size_t i = 0; i < doc["events"].size(); ++i)
        out += std::string(i ? "," : "") + "\n    " + Storage::DumpJson(doc["events"][i]);
    out += "\n  ]\n}\n";
    return out;
}

// Nothing is returned until every field has passed, and the first problem ends the parse with a
// message made of the name, the field and what was expected, such as "a.json: fps: expected frames
// a second within 1..1000".
std::optional<Replay> ParseReplay(std::string_view text, const std::string& name, std::string& error) {
    std::optional<Json> parsed = Storage::ParseJson(text, &error);
    if (!parsed) {
        error = name + ": not valid JSON: " + error;
        return std::nullopt;
    }
    const Json& doc = *parsed;
    auto fail = [&](const std::string& field, const std::string& what) {
        error = name + ": " + field + ": " + what;
        return std::nullopt;
    };
    if (!doc.is_object() || !doc.contains("type") || doc["type"] != "QuenrithReplay")
        return fail("type", "expected \"QuenrithReplay\"");
    if (!doc.contains("version") || doc["version"] != 1) return fail("version", "expected 1");
    auto number = [&](const char* key, double lo, double hi, double& out) {
        if (!doc.contains(key) || !doc[key].is_number()) return false;
        out = doc[key].get<double>();
        return std::isfinite(out) && out >= lo && out <= hi;
    };
    Replay r;
    double v = 0;
    if (!number("fps", 1, 1000, v)) return fail("fps", "expected frames a second within 1..1000");
    r.fps = v;
    if (!number("frames", 0, static_cast<double>(kMaxReplayFrames), v) || v != std::floor(v))
        return fail("frames", "expected a whole number within 0.." + std::to_string(kMaxReplayFrames));
    r.frames = static_cast<std::uint64_t>(v);
    // The order of these tests matters: the type and length are settled before the elements are
    // indexed, and the elements are known to be integers before they are read as such. The limits
    // then make the casts to int lossless.
    const Json* window = doc.contains("window") ? &doc["window"] : nullptr;
    if (!window || !window->is_array() || window->size() != 2 || !(*window)[0].is_number_integer() ||
        !(*window)[1].is_number_integer() || (*window)[0].get<long long>() < 1 ||
        (*window)[0].get<long long>() > 16384 || (*window)[1].get<long long>() < 1 ||
        (*window)[1].get<long long>() > 16384)
        return fail("window", "expected [width, height] within 1..16384");
    r.windowWidth = static_cast<int>((*window)[0].get<long long>());
    r.windowHeight = static_cast<int>((*window)[1].get<long long>());
    if (!number("playLevel", -1, 1e6, v) || v != std::floor(v))
        return fail("playLevel", "expected a level id or -1");
    r.playLevel = static_cast<int>(v);
    if (!doc.contains("lang") || !doc["lang"].is_string() ||
        (doc["lang"] != "" && doc["lang"] != "en" && doc["lang"] != "ru"))
        return fail("lang", "expected \"en\", \"ru\" or \"\"");
    r.lang = doc["lang"].get<std::string>();
    // Ticks are read as integers instead of through the number helper, because a double is exact
    // only up to about 9e15 and present-day ticks are around 6e17.
    if (!doc.contains("clockUtcTicks") || !doc["clockUtcTicks"].is_number_integer() ||
        doc["clockUtcTicks"].get<long long>() < 0 ||
        doc["clockUtcTicks"].get<long long>() > DateTime::MaxTicks)
        return fail("clockUtcTicks", "expected a moment in ticks");
    r.clockUtcTicks = doc["clockUtcTicks"].get<long long>();
    // The limit of 14 hours is 50400 seconds in either direction.
    if (!number("utcOffsetSeconds", -14 * 3600, 14 * 3600, v) || v != std::floor(v))
        return fail("utcOffsetSeconds", "expected whole seconds within 14 hours");
    r.utcOffsetSeconds = static_cast<std::int64_t>(v);
    for (const char* key : {"profile", "prefs"}) {
        // A missing key and an explicit null both leave the optional empty.
        if (!doc.contains(key) || doc[key].is_null()) continue;
        if (!doc[key].is_string() || doc[key].get_ref<const std::string&>().size() > (1u << 20))
            return fail(key, "expected the file's text (at most 1 MiB) or null");
        (std::string(key) == "profile" ? r.profile : r.prefs) = doc[key].get<std::string>();
    }
    if (!doc.contains("events") || !doc["events"].is_array()) return fail("events", "expected a list");
    const Json& events = doc["events"];
    // Checked before the reserve, so an oversized list is turned away before memory is set aside
    // for its records.
    if (events.size() > kMaxReplayEvents)
        return fail("events", "more than " + std::to_string(kMaxReplayEvents) + " events");
    r.events.reserve(events.size());
    std::uint64_t last = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        InputRecord e;
        std::string why;
        if (!ReadEvent(events[i], e, why)) return fail("events[" + std::to_string(i) + "]", why);
        // Several events may share a frame: 5, 5, 7 is accepted, while 5, 4 is refused. A frame
        // equal to the session's frame count is still accepted.
        if (e.frame < last || e.frame > r.frames)
            return fail("events[" + std::to_string(i) + "]",
                        "frames must not go back and must lie within the session's frames");
        last = e.frame;
        r.events.push_back(e);
    }
    return r;
}

// The path doubles as the name in ParseReplay's messages, so reading and parsing errors both start
// with the file.
std::optional<Replay> ReadReplayFile(const std::string& path, std::string& error) {
    std::optional<std::string> text = Storage::ReadFile(path, &error);
    if (!text) {
        error = path + ": cannot be read: " + error;
        return std::nullopt;
    }
    return ParseReplay(*text, path, error);
}

namespace {
std::string DataFilePath(const char* name) {
    return Application::persistentDataPath() + "/" + name;
}
std::string ProfileFileName() {
    return std::string(DataManager::DefaultProfileName) + ".json";
}
}  // namespace

// The profile and prefs are copied here, before the recorded session can change them, since a
// rerun must start from the same files. A file that cannot be read leaves its field empty. The
// clock held by the recorder comes from the stored values through the same function a rerun uses,
// so both start from the same moment and offset.
ReplayRecorder::ReplayRecorder(double fps, int windowWidth, int windowHeight, int playLevel,
                               std::string lang) {
    replay_.fps = fps;
    replay_.windowWidth = windowWidth;
    replay_.windowHeight = windowHeight;
    replay_.playLevel = playLevel;
    replay_.lang = std::move(lang);
    replay_.clockUtcTicks = WallClock::UtcNow().Ticks();
    replay_.utcOffsetSeconds = WallClock::LocalUtcOffsetTicks() / DateTime::TicksPerSecond;
    replay_.profile = Storage::ReadFile(DataFilePath(ProfileFileName().c_str()));
    replay_.prefs = Storage::ReadFile(DataFilePath(PlayerPrefs::FileName));
    clock_ = ReplayClock(replay_);
    // The callback keeps a pointer to this recorder, so the object must stay at one address while
    // it is registered.
    Engine::Current().System<InputSystem>().SetRecorder(
        [this](const InputRecord& r) { replay_.events.push_back(r); });
}

ReplayRecorder::~ReplayRecorder() {
    // Detaches the callback before its pointer dangles. The engine may already be gone when the
    // recorder is destroyed, hence the check.
    if (Engine::HasCurrent()) Engine::Current().System<InputSystem>().SetRecorder(nullptr);
}

// The frame count must reach the last event's frame, or ParseReplay will refuse the file. The
// events stay in the recorder, so a failed write can be tried again, perhaps with another path.
bool ReplayRecorder::Write(const std::string& path, std::uint64_t frames, std::string& error) {
    replay_.frames = frames;
    if (!Storage::WriteFileAtomic(path, WriteReplay(replay_))) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

std::unique_ptr<FakeClock> ReplayClock(const Replay& replay) {
    auto clock = std::make_unique<FakeClock>(DateTime(replay.clockUtcTicks), FakeClock::Mode::EngineTime);
    clock->SetUtcOffsetSeconds(replay.utcOffsetSeconds);
    return clock;
}

// Removing a file matters as much as writing one: a leftover profile or prefs file would start the
// rerun from a state the recording never had.
void RestoreReplayFiles(const Replay& replay) {
    const std::string profile = DataFilePath(ProfileFileName().c_str());
    const std::string prefs = DataFilePath(PlayerPrefs::FileName);
    if (replay.profile)
        Storage::WriteFileAtomic(profile, *replay.profile);
    else
        Storage::RemoveFile(profile);
    if (replay.prefs)
        Storage::WriteFileAtomic(prefs, *replay.prefs);
    else
        Storage::RemoveFile(prefs);
    // Prefs are read again after their file has changed. Nothing here asks DataManager to do the
    // same with the profile, so a profile it already holds is not replaced by this call.
    PlayerPrefs::Reload();
}

std::uint64_t GameStateHash() {
    // Each part as text, then FNV-1a over it all: the level's own picture is hashed
    // with its values rounded, so only what the game does counts, not float noise.
    std::string parts;
    // A part that does not exist yet adds no text, so the hash can be taken in any scene. Labels
    // and separators keep neighbouring numbers apart: state 1 with level 23 and state 12 with
    // level 3 give different text.
    if (GameManager* gm = GameManager::TryInstance())
        parts +=
            fmt::format("state {} level {};", static_cast<int>(gm->CurrentStateGame()), gm->CurrentIdLevel());
    if (Quenrith* root = Quenrith::TryInstance()) {
        if (ControllerGameMode* mode = root->ControllerGameMode())
            parts += fmt::format("mode {};", static_cast<int>(mode->CurrentGameMode()));
        if (ControllerLevels* levels = root->ControllerLevels())
            if (Level* level = levels->CurrentLevel())
                parts +=
                    fmt::format("level {:016x};", HashOf(CaptureLevelState(*level, root->ControllerTime())));
    }
    // The whole profile text takes part, so any change in what WriteProfile puts out changes the
    // hash.
    if (DataManager* data = DataManager::TryInstance()) parts += WriteProfile(data->GetCurrentData());
    std::uint64_t h = 1469598103934665603ull;
    // Bytes are taken as unsigned, since a plain char may be signed and values above 127 would
    // then be widened with their sign and hash differently between platforms.
    for (unsigned char c : parts) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace game
