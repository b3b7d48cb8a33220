// Files, JSON, stored preferences and the resource store.
//
// Everything the game keeps between runs lives in the player's data folder
// (`Application::persistentDataPath()`), created on demand. Writes there are
// atomic: a crash or power cut in the middle of one leaves the old file whole.
// `PlayerPrefs` keeps small named values in one JSON file of that folder.
// `Resources` reads shipped files by name from the content folder and refuses
// names that would leave it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect.h"

namespace engine {

// ============================================================================
// FILES
// ============================================================================

namespace Storage {

// The data folder, created with its parents when missing; empty (after logging)
// when no folder is configured or it cannot be made.
std::string DataFolder();
// A file of the data folder by plain file name ("MainProfile.json"); empty when the
// name is not a plain file name or there is no data folder.
std::string DataFile(std::string_view fileName);
// A name usable as one file name: not empty, not "." or "..", no '/' or '\\', no
// control characters.
bool IsPlainFileName(std::string_view name);

// Creates a folder and its parents; true when it exists afterwards.
bool CreateFolders(const std::string& path);
bool FileExists(const std::string& path);
// The whole file; nullopt (with `error` filled when given) when it cannot be read.
// Opened without blocking and refused unless it is a regular file (a link to one
// is followed), so a named pipe in its place never stalls the game; the error
// names what stands there ("is a folder, not a file", "is a link to a named pipe,
// not a file", "is a link to nothing"). Files over 256 MiB are refused.
std::optional<std::string> ReadFile(const std::string& path, std::string* error = nullptr);
// Writes a temporary file beside `path`, flushes it to the disk, renames it over
// `path` and flushes the folder. On failure the old file is untouched, the
// temporary removed, and false returned (after logging).
bool WriteFileAtomic(const std::string& path, std::string_view data);
bool RemoveFile(const std::string& path);
// Renames a damaged file to "<path>.corrupt-<UTC stamp>" (with "-N" when taken) so
// that it is kept for inspection; returns the new path, empty on failure.
std::string MoveAside(const std::string& path);
// Removes temporaries that crashed writers left in `folder` (the processes that made
// them are gone); returns how many.
int RemoveStaleTemporaries(const std::string& folder);

// Test hook: called at each stage of an atomic write; returning false there
// abandons the write as a crash would (nothing is cleaned up).
enum class WriteStage { TemporaryWritten, Synced, Renamed };
using WriteHook = std::function<bool(WriteStage stage, const std::string& path)>;
void SetWriteHookForTests(WriteHook hook);
// Whether atomic writes flush the file and its folder to the disk (on by default).
// Only fuzzers, which write thousands of throw-away files, turn it off.
void SetDurableWritesForTests(bool durable);

// ---- JSON ----
// Parses text; nullopt with `error` filled on bad JSON (never throws: syntax errors,
// numbers too large for a double and documents nested over 256 deep are all
// reported as the text's problem; a syntax error names its line and column).
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr);
std::optional<Json> ReadJsonFile(const std::string& path, std::string* error = nullptr);
// Compact by default (indent < 0); written atomically.
bool WriteJsonFileAtomic(const std::string& path, const Json& value, int indent = -1);
// Dumps without throwing: invalid UTF-8 in strings is replaced.
std::string DumpJson(const Json& value, int indent = -1);

}  // namespace Storage

// ============================================================================
// STORED PREFERENCES
// ============================================================================

// Named int, float and string values kept in "prefs.json" of the data folder.
// Loaded on first use; changes are written by Save (when the data folder changes,
// pending changes go to the old folder first). A damaged file is moved aside and
// the values start empty. Getting a value of another type than it was stored with
// gives the default.
class PlayerPrefs {
public:
    static constexpr const char* FileName = "prefs.json";

    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes pending changes atomically; true when nothing was pending or the write
    // succeeded.
    static bool Save();
    // Forgets what is in memory (unsaved changes included); the next use reads the
    // file again. For tests and for a changed data folder.
    static void Reload();
};

// ============================================================================
// RESOURCE STORE
// ============================================================================

// Shipped files read by name from the content folder (`Application::contentPath()`).
// A name is a relative path with '/' separators ("texts/Localization.xml"); a name
// without an extension also finds "<name>.xml", "<name>.json" and "<name>.txt".
// Names come from content and are treated as outside input: empty names, absolute
// paths, ".." or empty parts, backslashes and control characters are refused, and so
// is anything that resolves (through links) outside the content folder.
namespace Resources {
bool IsSafeName(std::string_view name);
// The file's path for a name, empty when refused or not found.
std::string Resolve(std::string_view name);
std::optional<std::string> LoadText(std::string_view name);
std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view name);
}  // namespace Resources

}  // namespace engine
