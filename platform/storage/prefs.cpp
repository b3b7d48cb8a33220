// Stored preferences: one JSON object in the data folder,
//   {"FirstSession": {"type": "int", "value": 1}, ...}
// so that a value keeps its type across runs.
#include <cmath>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/storage.h"

namespace engine {

namespace {

// Chosen by the Set and Get methods. Its name is stored beside each value, and Find compares it
// before handing the value out.
enum class PrefType { Int, Float, String };

// The values in memory and where they belong. Ensure ties them to the current data folder, Put and
// the deletes change them and mark them dirty, and WriteState brings the file up to date.
struct PrefsState {
    std::string folder;  // the data folder the values belong to
    // Also true after a missing or damaged file, so that it is not read again on each access.
    bool loaded = false;
    // Set when the values may differ from the file; cleared by a successful write, a load or
    // Reload.
    bool dirty = false;
    Json values = Json::object();
};

// Each engine reads and keeps its own copy of the stored values.
PrefsState& State() {
    return EngineLocal<PrefsState>();
}

// These words are part of the file format and must match the ones Adopt compares with; a changed
// word would make stored entries malformed.
const char* TypeName(PrefType t) {
    switch (t) {
        case PrefType::Int:
            return "int";
        case PrefType::Float:
            return "float";
        case PrefType::String:
            return "string";
    }
    return "";
}

// Keeps the entries that are well formed; says whether everything was.
bool Adopt(const Json& doc, Json& out) {
    bool clean = true;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const Json& e = it.value();
        // The order matters: a key may be read from a const object only once it is known to be
        // there.
        bool ok = e.is_object() && e.contains("type") && e.contains("value") && e["type"].is_string();
        if (ok) {
            const std::string type = e["type"].get<std::string>();
            const Json& v = e["value"];
            // An "int" must fit 32 bits, since GetInt narrows it: 3000000000 is dropped. A "float"
            // may be written as a whole number, such as 2.
            if (type == "int")
                ok = v.is_number_integer() && v.get<long long>() >= INT32_MIN &&
                     v.get<long long>() <= INT32_MAX;
            else if (type == "float")
                ok = v.is_number();
            else if (type == "string")
                ok = v.is_string();
            else
                ok = false;
        }
        if (ok)
            out[it.key()] = e;
        else
            clean = false;
    }
    return clean;
}

std::string FilePathIn(const std::string& folder) {
    return folder.empty() ? std::string()
                          : folder + (folder.back() == '/' ? "" : "/") + PlayerPrefs::FileName;
}

// On failure `dirty` stays set, so a later Save tries again.
bool WriteState(PrefsState& s) {
    if (!s.dirty) return true;
    if (s.folder.empty()) {
        Debug::LogError("PlayerPrefs: no data folder is configured; preferences are not saved");
        return false;
    }
    // Uses the folder kept in the state, not the current data folder, because Ensure also calls
    // this for the folder being left.
    if (!Storage::CreateFolders(s.folder)) return false;
    if (!Storage::WriteJsonFileAtomic(FilePathIn(s.folder), s.values)) return false;
    s.dirty = false;
    return true;
}

void LoadState(PrefsState& s) {
    s.values = Json::object();
    s.dirty = false;
    s.loaded = true;
    const std::string path = FilePathIn(s.folder);
    // No file is the normal first run and is not logged.
    if (path.empty() || !Storage::FileExists(path)) return;
    std::string error;
    auto doc = Storage::ReadJsonFile(path, &error);
    if (doc && !doc->is_object()) error = "the top level is not an object";
    if (!doc || !doc->is_object()) {
        // Moved away before the game goes on, because the next Save would otherwise overwrite the
        // damaged file.
        std::string aside = Storage::MoveAside(path);
        Debug::LogError("PlayerPrefs: " + path + " is unreadable (" + error + "); starting empty" +
                        (aside.empty() ? "" : ", the file is kept as " + aside));
        return;
    }
    // Dropping entries does not mark the state dirty, so they stay in the file until a later
    // change is saved.
    if (!Adopt(*doc, s.values))
        Debug::LogWarning("PlayerPrefs: " + path + ": malformed entries were dropped");
}

// The way in for everything except Reload. It loads on first use and again when the data folder
// has changed.
PrefsState& Ensure() {
    PrefsState& s = State();
    const std::string& folder = Application::persistentDataPath();
    if (s.loaded && folder == s.folder) return s;
    // Must run before the folder is replaced, or the old values would be written into the new
    // folder.
    if (s.loaded) WriteState(s);  // changes made for the previous folder stay there
    s.folder = folder;
    LoadState(s);
    return s;
}

// The pointer leads into the stored values, so use it before anything changes them. Null means a
// missing key or another type.
const Json* Find(const std::string& key, PrefType type) {
    PrefsState& s = Ensure();
    auto it = s.values.find(key);
    if (it == s.values.end()) return nullptr;
    if ((*it)["type"].get<std::string>() != TypeName(type)) return nullptr;
    return &(*it)["value"];
}

void Put(const std::string& key, PrefType type, Json value) {
    PrefsState& s = Ensure();
    Json entry = Json::object();
    entry["type"] = TypeName(type);
    entry["value"] = std::move(value);
    auto it = s.values.find(key);
    // The type is compared too, so storing the int 1 over the float 1.0 counts as a change.
    if (it != s.values.end() && *it == entry) return;  // unchanged: nothing to write
    s.values[key] = std::move(entry);
    s.dirty = true;
}

}  // namespace

void PlayerPrefs::SetInt(const std::string& key, int value) {
    Put(key, PrefType::Int, value);
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    const Json* v = Find(key, PrefType::Int);
    // The narrowing loses nothing: Put stores an int and Adopt has checked the range of loaded
    // ones.
    return v ? static_cast<int>(v->get<long long>()) : defaultValue;
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
    // JSON has no infinities or NaN; such a value is stored as 0.
    Put(key, PrefType::Float, std::isfinite(value) ? static_cast<double>(value) : 0.0);
}

// Every float fits a double exactly, so a finite value comes back unchanged.
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    const Json* v = Find(key, PrefType::Float);
    return v ? static_cast<float>(v->get<double>()) : defaultValue;
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Put(key, PrefType::String, value);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    const Json* v = Find(key, PrefType::String);
    return v ? v->get<std::string>() : defaultValue;
}

// True for a value of any type, so a Get of another type may still return its default.
bool PlayerPrefs::HasKey(const std::string& key) {
    return Ensure().values.contains(key);
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    PrefsState& s = Ensure();
    if (s.values.erase(key) > 0) s.dirty = true;
}

void PlayerPrefs::DeleteAll() {
    PrefsState& s = Ensure();
    if (!s.values.empty()) s.dirty = true;
    s.values = Json::object();
    // Also rewrite a file whose entries were all dropped as malformed.
    if (Storage::FileExists(FilePathIn(s.folder))) s.dirty = true;
}

bool PlayerPrefs::Save() {
    // After a change of folder, Ensure writes the old folder's changes first, and the state
    // checked here is the freshly loaded one.
    return WriteState(Ensure());
}

void PlayerPrefs::Reload() {
    // Takes the state directly, because Ensure could load the file or write the changes that are
    // to be forgotten.
    PrefsState& s = State();
    s.loaded = false;
    s.dirty = false;
    s.values = Json::object();
}

}  // namespace engine
