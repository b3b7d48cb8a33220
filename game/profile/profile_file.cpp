#include "game/profile/profile_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/storage.h"

namespace game {

using engine::Json;

namespace {

// A float as the shortest decimal that reads back as the same float, so 0.1f is
// written "0.1" and not as the double nearest to it.
Json SingleNumber(float f) {
    if (!std::isfinite(f)) f = 0;
    return Json(std::strtod(fmt::format("{}", f).c_str(), nullptr));
}

// Reads one document into a record; the first wrong type ends it.
class Reader {
public:
    std::string error;
    std::vector<std::string> notes;

    bool Fail(const std::string& path, const char* expected) {
        if (error.empty()) error = path + ": expected " + expected;
        return false;
    }

    const Json* Find(const Json& obj, const char* key) {
        auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }

    bool String(const Json& obj, const char* key, const std::string& path, std::string& out) {
        const Json* v = Find(obj, key);
        if (!v) return true;
        if (!v->is_string()) return Fail(path + key, "a string");
        out = v->get<std::string>();
        return true;
    }

    bool Bool(const Json& obj, const char* key, const std::string& path, bool& out) {
        const Json* v = Find(obj, key);
        if (!v) return true;
        if (!v->is_boolean()) return Fail(path + key, "true or false");
        out = v->get<bool>();
        return true;
    }

    bool Integer(const Json& v, const std::string& where, long long lo, long long hi, long long& out) {
        if (!v.is_number_integer()) return Fail(where, "an integer");
        if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(hi))
            return Fail(where, "an integer in range");
        long long x = v.get<long long>();
        if (x < lo || x > hi) return Fail(where, "an integer in range");
        out = x;
        return true;
    }

    bool Int32(const Json& obj, const char* key, const std::string& path, int& out) {
        const Json* v = Find(obj, key);
        if (!v) return true;
        long long x = 0;
        if (!Integer(*v, path + key, INT32_MIN, INT32_MAX, x)) return false;
        out = static_cast<int>(x);
        return true;
    }

    bool Volume(const Json& obj, const char* key, float& out) {
        const Json* v = Find(obj, key);
        if (!v) return true;
        if (!v->is_number()) return Fail(key, "a number");
        float f = static_cast<float>(v->get<double>());
        if (!(f >= 0.0f && f <= 1.0f)) {
            float mended = f > 1.0f ? 1.0f : 0.0f;  // NaN and below 0 become 0
            notes.push_back(fmt::format("{} {} is outside 0..1; {} is used", key, v->dump(), mended));
            f = mended;
        }
        out = f;
        return true;
    }

    template <class E>
    bool Enum(const Json& obj, const char* key, E& out) {
        const Json* v = Find(obj, key);
        if (!v) return true;
        long long x = 0;
        if (!Integer(*v, key, INT32_MIN, INT32_MAX, x)) return false;
        if (!engine::EnumInfoOf<E>().IsValid(static_cast<int>(x))) {
            notes.push_back(fmt::format("{} {} is unknown; {} is used", key, x, engine::ToString(E{})));
            out = E{};
        } else {
            out = static_cast<E>(x);
        }
        return true;
    }

    bool Energy(const Json& obj, EnergyInformation& e) {
        const std::string path = "PlayerData.energyInfo.";
        if (!Int32(obj, "Energy", path, e.Energy) || !Int32(obj, "MaxEnergy", path, e.MaxEnergy) ||
            !Bool(obj, "InfinityEnergy", path, e.InfinityEnergy))
            return false;
        if (const Json* v = Find(obj, "TimeStartRepair")) {
            long long x = 0;
            if (!Integer(*v, path + "TimeStartRepair", std::numeric_limits<long long>::min(),
                         std::numeric_limits<long long>::max(), x))
                return false;
            engine::DateTime decoded;
            if (engine::DateTime::TryFromBinary(x, decoded)) {
                e.TimeStartRepair = x;
            } else {
                notes.push_back(fmt::format("TimeStartRepair {} names no date; the period starts now", x));
                e.TimeStartRepair = engine::WallClock::Now().ToBinary();
            }
        }
        if (e.MaxEnergy < 0) {
            notes.push_back(fmt::format("MaxEnergy {} is negative; 0 is used", e.MaxEnergy));
            e.MaxEnergy = 0;
        }
        if (e.Energy < 0) {
            notes.push_back(fmt::format("Energy {} is negative; 0 is used", e.Energy));
            e.Energy = 0;
        }
        return true;
    }

    bool Player(const Json& obj, PlayerData& p) {
        if (const Json* list = Find(obj, "LevelFinished")) {
            if (!list->is_array()) return Fail("PlayerData.LevelFinished", "a list of integers");
            std::vector<int> ids;
            ids.reserve(list->size());
            bool repeated = false;
            for (size_t i = 0; i < list->size(); ++i) {
                long long x = 0;
                if (!Integer((*list)[i], "PlayerData.LevelFinished[" + std::to_string(i) + "]", INT32_MIN,
                             INT32_MAX, x))
                    return false;
                if (std::find(ids.begin(), ids.end(), static_cast<int>(x)) != ids.end())
                    repeated = true;
                else
                    ids.push_back(static_cast<int>(x));
            }
            if (repeated) notes.push_back("LevelFinished repeats an id; the repeats are dropped");
            if (ids.empty()) {
                notes.push_back("LevelFinished is empty; level 0 is opened");
                ids.push_back(0);
            }
            p.LevelFinished = std::move(ids);
        }
        if (!Bool(obj, "adsDisabled", "PlayerData.", p.adsDisabled)) return false;
        if (const Json* e = Find(obj, "energyInfo")) {
            if (!e->is_object()) return Fail("PlayerData.energyInfo", "an object");
            if (!Energy(*e, p.energyInfo)) return false;
        }
        return true;
    }

    bool Profile(const Json& doc, GameData& d) {
        if (!doc.is_object()) return Fail("the document", "an object");
        if (!String(doc, "Version", "", d.Version) || !Volume(doc, "SoundValue", d.SoundValue) ||
            !Volume(doc, "MusicValue", d.MusicValue) || !Volume(doc, "VibrationValue", d.VibrationValue) ||
            !Bool(doc, "DisplayComics", "", d.DisplayComics))
            return false;
        if (const Json* p = Find(doc, "PlayerData")) {
            if (!p->is_object()) return Fail("PlayerData", "an object");
            if (!Player(*p, d.PlayerData)) return false;
        }
        return Enum(doc, "TypeLanguage", d.TypeLanguage) && Enum(doc, "QualityLevel", d.QualityLevel);
    }
};

}  // namespace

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

bool ReadProfile(std::string_view text, GameData& out, std::string& error, std::vector<std::string>* notes) {
    auto doc = engine::Storage::ParseJson(text, &error);
    if (!doc) return false;
    Reader reader;
    GameData d;
    if (!reader.Profile(*doc, d)) {
        error = reader.error;
        return false;
    }
    out = std::move(d);
    if (notes) *notes = std::move(reader.notes);
    return true;
}

ProfileLoad LoadProfileFile(const std::string& path, GameData& out, std::string* asidePath) {
    if (path.empty() || !engine::Storage::FileExists(path)) return ProfileLoad::Missing;
    std::string error;
    std::vector<std::string> notes;
    auto text = engine::Storage::ReadFile(path, &error);
    if (text && ReadProfile(*text, out, error, &notes)) {
        for (const std::string& n : notes)
            engine::Debug::LogWarning("Profile " + path + ": " + n);
        return ProfileLoad::Loaded;
    }
    std::string aside = engine::Storage::MoveAside(path);
    engine::Debug::LogError("Profile " + path + " is unreadable (" + error + "); a fresh profile is made" +
                            (aside.empty() ? "" : " and the file is kept as " + aside));
    if (asidePath) *asidePath = aside;
    return ProfileLoad::Unreadable;
}

}  // namespace game
