/*
 * Turns a GameData into JSON text and back, and decides what happens to a file with unusable
 * content. LoadProfileFile reads the text and passes it to ReadProfile, which parses it and lets a
 * Reader fill a fresh record key by key. The Reader sorts trouble into two lists: unusable values
 * in `bad`, mended ones in `notes`. Only `bad` entries or a failed read make LoadProfileFile move
 * the file aside. WriteProfile names the same keys by hand, so a new field needs a line there and
 * in the Reader.
 */
#include "game/profile/profile_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_set>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/storage.h"

namespace game {

using engine::Json;

namespace {

// A float as the shortest decimal that reads back as the same float, so 0.1f is
// written "0.1" and not as the double nearest to it.
Json SingleNumber(float f) {
    // JSON has no NaN or infinity, so these are stored as 0. Widening 0.1f directly would give
    // about 0.100000001490116; going through the text "0.1" gives the double that prints as 0.1.
    if (!std::isfinite(f)) f = 0;
    return Json(std::strtod(fmt::format("{}", f).c_str(), nullptr));
}

// Reads one document into a record. A value of the wrong type is named in `bad`
// and its field keeps the default; the reading goes on with the next field.
class Reader {
public:
    std::vector<std::string> bad;
    std::vector<std::string> notes;

    // Returns false every time, so a bool reader can record the problem and give up in one `return
    // Fail(...)`.
    bool Fail(const std::string& path, const char* expected) {
        bad.push_back(path + ": expected " + expected);
        return false;
    }

    // Null stands for a missing key, which the callers skip without a report so the default stays.
    // The pointer refers into `obj` and is good only while the document lives.
    const Json* Find(const Json& obj, const char* key) {
        auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }

    void String(const Json& obj, const char* key, const std::string& path, std::string& out) {
        const Json* v = Find(obj, key);
        if (!v) return;
        if (!v->is_string()) {
            Fail(path + key, "a string");
            return;
        }
        out = v->get<std::string>();
    }

    void Bool(const Json& obj, const char* key, const std::string& path, bool& out) {
        const Json* v = Find(obj, key);
        if (!v) return;
        if (!v->is_boolean()) {
            Fail(path + key, "true or false");
            return;
        }
        out = v->get<bool>();
    }

    bool Integer(const Json& v, const std::string& where, long long lo, long long hi, long long& out) {
        if (!v.is_number_integer()) return Fail(where, "an integer");
        // Tested before the signed conversion, which would wrap: 18446744073709551615 would read
        // as -1 and could pass the range check. The cast needs `hi` to be non-negative, as the
        // limits passed in this class are.
        if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(hi))
            return Fail(where, "an integer in range");
        long long x = v.get<long long>();
        if (x < lo || x > hi) return Fail(where, "an integer in range");
        out = x;
        return true;
    }

    void Int32(const Json& obj, const char* key, const std::string& path, int& out) {
        const Json* v = Find(obj, key);
        if (!v) return;
        long long x = 0;
        if (Integer(*v, path + key, INT32_MIN, INT32_MAX, x)) out = static_cast<int>(x);
    }

    void Volume(const Json& obj, const char* key, float& out) {
        const Json* v = Find(obj, key);
        if (!v) return;
        if (!v->is_number()) {
            Fail(key, "a number");
            return;
        }
        // Narrowed before the test, so 1.00000001 becomes exactly 1 and passes without a note,
        // while 1.5 is mended to 1 and -0.2 to 0.
        float f = static_cast<float>(v->get<double>());
        if (!(f >= 0.0f && f <= 1.0f)) {
            float mended = f > 1.0f ? 1.0f : 0.0f;  // NaN and below 0 become 0
            notes.push_back(fmt::format("{} {} is outside 0..1; {} is used", key, v->dump(), mended));
            f = mended;
        }
        out = f;
    }

    template <class E>
    void Enum(const Json& obj, const char* key, E& out) {
        const Json* v = Find(obj, key);
        if (!v) return;
        long long x = 0;
        if (!Integer(*v, key, INT32_MIN, INT32_MAX, x)) return;
        // A number outside the enumeration becomes E{}, the value 0, with a note; a value that is
        // no 32-bit integer went to `bad` above and left the field alone.
        if (!engine::EnumInfoOf<E>().IsValid(static_cast<int>(x))) {
            notes.push_back(fmt::format("{} {} is unknown; {} is used", key, x, engine::ToString(E{})));
            out = E{};
        } else {
            out = static_cast<E>(x);
        }
    }

    void Energy(const Json& obj, EnergyInformation& e) {
        const std::string path = "PlayerData.energyInfo.";
        Int32(obj, "Energy", path, e.Energy);
        Int32(obj, "MaxEnergy", path, e.MaxEnergy);
        Bool(obj, "InfinityEnergy", path, e.InfinityEnergy);
        if (const Json* v = Find(obj, "TimeStartRepair")) {
            long long x = 0;
            if (Integer(*v, path + "TimeStartRepair", std::numeric_limits<long long>::min(),
                        std::numeric_limits<long long>::max(), x)) {
                engine::DateTime decoded;
                // Checked by decoding, and stored only when that succeeds. Without the key, or
                // with a wrong type, the field keeps the time at which the record was constructed.
                if (engine::DateTime::TryFromBinary(x, decoded)) {
                    e.TimeStartRepair = x;
                } else {
                    notes.push_back(
                        fmt::format("TimeStartRepair {} names no date; the period starts now", x));
                    e.TimeStartRepair = engine::WallClock::Now().ToBinary();
                }
            }
        }
        // These run after the reads, so they hold whichever keys were present: {"Energy":-5} ends
        // as 0 of 100.
        if (e.MaxEnergy < 0) {
            notes.push_back(fmt::format("MaxEnergy {} is negative; 0 is used", e.MaxEnergy));
            e.MaxEnergy = 0;
        }
        if (e.Energy < 0) {
            notes.push_back(fmt::format("Energy {} is negative; 0 is used", e.Energy));
            e.Energy = 0;
        }
    }

    void Levels(const Json& list, std::vector<int>& out) {
        if (!list.is_array()) {
            Fail("PlayerData.LevelFinished", "a list of integers");
            return;
        }
        // Every entry that reads is kept, once, in its order; a hash set keeps a long
        // list linear.
        std::vector<int> ids;
        // Reserves at most 65536 entries up front, so a huge list does not dictate the first
        // allocation; a longer one grows as it is filled.
        ids.reserve(std::min<size_t>(list.size(), 1u << 16));
        std::unordered_set<int> seen;
        bool repeated = false;
        for (size_t i = 0; i < list.size(); ++i) {
            long long x = 0;
            if (!Integer(list[i], "PlayerData.LevelFinished[" + std::to_string(i) + "]", INT32_MIN, INT32_MAX,
                         x))
                continue;
            // `second` is true at the first sight of an id: [3,0,3] gives 3, 0 and one note,
            // however many repeats there are.
            if (seen.insert(static_cast<int>(x)).second)
                ids.push_back(static_cast<int>(x));
            else
                repeated = true;
        }
        if (repeated) notes.push_back("LevelFinished repeats an id; the repeats are dropped");
        // Reached by [] and also by a list whose entries were all unusable, such as ["a"], which
        // then leaves both a `bad` entry and this note.
        if (ids.empty()) {
            notes.push_back("LevelFinished is empty; level 0 is opened");
            ids.push_back(0);
        }
        out = std::move(ids);
    }

    void Player(const Json& obj, PlayerData& p) {
        if (const Json* list = Find(obj, "LevelFinished")) Levels(*list, p.LevelFinished);
        Bool(obj, "adsDisabled", "PlayerData.", p.adsDisabled);
        if (const Json* e = Find(obj, "energyInfo")) {
            if (e->is_object())
                Energy(*e, p.energyInfo);
            else
                Fail("PlayerData.energyInfo", "an object");
        }
    }

    void Profile(const Json& doc, GameData& d) {
        String(doc, "Version", "", d.Version);
        Volume(doc, "SoundValue", d.SoundValue);
        Volume(doc, "MusicValue", d.MusicValue);
        Volume(doc, "VibrationValue", d.VibrationValue);
        Bool(doc, "DisplayComics", "", d.DisplayComics);
        if (const Json* p = Find(doc, "PlayerData")) {
            if (p->is_object())
                Player(*p, d.PlayerData);
            else
                Fail("PlayerData", "an object");
        }
        Enum(doc, "TypeLanguage", d.TypeLanguage);
        Enum(doc, "QualityLevel", d.QualityLevel);
    }
};

}  // namespace

// Keys are added in field order, with the inner objects built first because they are moved into
// their parents. Enumerations go out as their numbers, so renumbering an enumerator changes the
// meaning of files already saved.
std::string WriteProfile(const GameData& d) {
    const EnergyInformation& e = d.PlayerData.energyInfo;
    Json energy = Json::object();
    energy["Energy"] = e.Energy;
    energy["MaxEnergy"] = e.MaxEnergy;
    energy["InfinityEnergy"] = e.InfinityEnergy;
    energy["TimeStartRepair"] = e.TimeStartRepair;
    Json player = Json::object();
    player["LevelFinished"] = d.PlayerData.LevelFinished;
    player["adsDisabled"] = d.PlayerData.adsDisabled;
    player["energyInfo"] = std::move(energy);
    Json doc = Json::object();
    doc["Version"] = d.Version;
    doc["SoundValue"] = SingleNumber(d.SoundValue);
    doc["MusicValue"] = SingleNumber(d.MusicValue);
    doc["VibrationValue"] = SingleNumber(d.VibrationValue);
    doc["DisplayComics"] = d.DisplayComics;
    doc["PlayerData"] = std::move(player);
    doc["TypeLanguage"] = static_cast<int>(d.TypeLanguage);
    doc["QualityLevel"] = static_cast<int>(d.QualityLevel);
    return engine::Storage::DumpJson(doc);
}

bool ReadProfile(std::string_view text, GameData& out, std::string& error, std::vector<std::string>* notes,
                 std::vector<std::string>* badFields) {
    auto doc = engine::Storage::ParseJson(text, &error);
    if (!doc) return false;
    if (!doc->is_object()) {
        error = "the document: expected an object";
        return false;
    }
    Reader reader;
    // Read into a fresh record, so missing keys take GameData's own defaults and not what `out`
    // held, and `out` is replaced only once the document has been accepted.
    GameData d;
    reader.Profile(*doc, d);
    out = std::move(d);
    if (badFields)
        *badFields = std::move(reader.bad);
    else
        reader.notes.insert(reader.notes.begin(), reader.bad.begin(), reader.bad.end());
    if (notes) *notes = std::move(reader.notes);
    return true;
}

ProfileLoad LoadProfileFile(const std::string& path, GameData& out, std::string* asidePath) {
    if (path.empty() || !engine::Storage::FileExists(path)) return ProfileLoad::Missing;
    std::string error;
    std::vector<std::string> notes, bad;
    auto text = engine::Storage::ReadFile(path, &error);
    // A failed read skips the parsing and shares the unreadable path below, with `error` filled by
    // whichever step failed.
    if (text && ReadProfile(*text, out, error, &notes, &bad)) {
        for (const std::string& n : notes)
            engine::Debug::LogWarning("Profile " + path + ": " + n);
        // Notes alone leave the file in place: {"SoundValue":1.5} loads with volume 1, whereas
        // {"SoundValue":"loud"} goes on to be moved aside and returns Mended.
        if (bad.empty()) return ProfileLoad::Loaded;
        // The rest of the player's progress stays; the file as it was is kept for a look.
        std::string fields;
        for (const std::string& b : bad)
            fields += (fields.empty() ? "" : "; ") + b;
        std::string aside = engine::Storage::MoveAside(path);
        engine::Debug::LogError("Profile " + path + " has unusable values (" + fields +
                                "); those take their defaults, the rest is kept" +
                                (aside.empty() ? "" : ", and the file is kept as " + aside));
        // Empty when the file could not be moved; for Loaded and Missing `asidePath` is not
        // written.
        if (asidePath) *asidePath = aside;
        return ProfileLoad::Mended;
    }
    std::string aside = engine::Storage::MoveAside(path);
    engine::Debug::LogError("Profile " + path + " is unreadable (" + error + "); a fresh profile is made" +
                            (aside.empty() ? "" : " and the file is kept as " + aside));
    if (asidePath) *asidePath = aside;
    return ProfileLoad::Unreadable;
}

}  // namespace game
