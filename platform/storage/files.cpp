// The data folder, whole-file reads, atomic writes and the JSON helpers.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <system_error>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/storage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {
namespace Storage {

namespace {

namespace fs = std::filesystem;

// Whole-file reads refuse anything larger; nothing we keep or ship comes near.
constexpr std::int64_t kMaxReadBytes = 256ll << 20;
// Deeper JSON than this is refused before parsing (nothing of ours nests so deep).
constexpr int kMaxJsonDepth = 256;
// Separates the target's base name from the writer's process id in a temporary's name.
// WriteFileAtomic builds names with it and TemporaryOwner takes them apart, so the two must agree.
constexpr const char* kTempMarker = ".tmp-";

// Governs the file flush and the folder flush in WriteFileAtomic, and the folder flush in
// MoveAside.
bool g_durable = true;

// Holds the one test hook, created on first use. It is empty until a test sets it.
WriteHook& Hook() {
    static WriteHook hook;
    return hook;
}

std::string ErrnoText(int err) {
    return std::generic_category().message(err);
}

// Works on the text alone: "/data/prefs.json" gives "/data", "/prefs.json" gives "/", and a bare
// "prefs.json" gives ".", so the result can always be opened as a folder.
std::string ParentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One write call may take only part of the data, so the loop moves on by the count returned until
// nothing is left. An interrupted call is repeated; on any other failure errno is left for the
// caller to read.
bool WriteAll(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Flushes the folder's own entries, which hold the names of its files. Flushing a file does not
// cover its name.
bool SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// With no hook set every stage passes, so ordinary writes run to the end.
bool RunHook(WriteStage stage, const std::string& path) {
    WriteHook& h = Hook();
    return !h || h(stage, path);
}

// Returns the pid in a temporary's name ".<base>.tmp-<pid>-<n>", or 0.
long TemporaryOwner(const std::string& name) {
    // For ".prefs.json.tmp-4321-7" the text after the marker is "4321-7", the dash is at 4 and the
    // result is 4321. A name that does not fit the pattern gives 0, which keeps the sweep from
    // deleting it.
    if (name.empty() || name[0] != '.') return 0;
    // Searches from the end because the target's own name may contain the marker too.
    auto at = name.rfind(kTempMarker);
    if (at == std::string::npos) return 0;
    std::string rest = name.substr(at + std::char_traits<char>::length(kTempMarker));
    auto dash = rest.find('-');
    if (dash == std::string::npos || dash == 0) return 0;
    long pid = 0;
    for (size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9') return 0;
        pid = pid * 10 + (rest[i] - '0');
        // Keeps the result small enough for the later cast to pid_t.
        if (pid > 1'000'000'000) return 0;
    }
    for (size_t i = dash + 1; i < rest.size(); ++i)
        if (rest[i] < '0' || rest[i] > '9') return 0;
    return pid;
}

// What stands at a path that is not a readable regular file, named for a message.
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISLNK(mode)) return "a link";
    return "not a regular file";
}

// `st` comes from the opened descriptor and so describes what a link leads to. Only lstat looks at
// the name itself, which is how a link to a pipe becomes "is a link to a named pipe, not a file".
std::string NotAFile(const std::string& path, const struct stat& st) {
    struct stat own {};
    std::string what = KindOf(st.st_mode);
    if (::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode)) what = "a link to " + what;
    return "is " + what + ", not a file";
}

// Finds the deepest nesting by counting brackets, without building any values. Brackets inside
// strings do not count: {"a":["[["]} gives 2. Malformed text is not reported here; that is left to
// the parser.
int JsonDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
        } else if (c == ']' || c == '}')
            --depth;
    }
    return deepest;
}

}  // namespace

// ============================================================================
// FOLDERS AND NAMES
// ============================================================================

std::string DataFolder() {
    const std::string& path = Application::persistentDataPath();
    if (path.empty()) {
        Debug::LogError("Storage: no data folder is configured");
        return {};
    }
    // Remembers the last folder swept, so leftovers are cleared on the first call for a folder and
    // not on each one. Going to another folder and back sweeps again.
    static std::string swept;
    if (!CreateFolders(path)) return {};
    if (swept != path) {
        swept = path;
        RemoveStaleTemporaries(path);
    }
    return path;
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (char c : name) {
        // Where char is signed, the bytes of non-ASCII UTF-8 letters are negative and would pass
        // for control characters without this cast.
        auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

std::string DataFile(std::string_view fileName) {
    // The name is checked first, so a refused one does not create the data folder.
    if (!IsPlainFileName(fileName)) {
        Debug::LogError("Storage: \"" + std::string(fileName) + "\" is not a plain file name");
        return {};
    }
    std::string folder = DataFolder();
    if (folder.empty()) return {};
    if (folder.back() != '/') folder += '/';
    return folder + std::string(fileName);
}

bool CreateFolders(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    fs::create_directories(path, ec);
    // The folder's presence decides, not the result of create_directories, which is also false
    // when there was nothing left to create, for example because another process was quicker.
    if (fs::is_directory(path, ec)) return true;
    Debug::LogError("Storage: cannot create the folder " + path + (ec ? ": " + ec.message() : ""));
    return false;
}

// Follows links and accepts regular files only, so a folder or a pipe at the path counts as
// absent.
bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RemoveFile(const std::string& path) {
    // A file that is already missing counts as removed.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

int RemoveStaleTemporaries(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    if (ec) return 0;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        std::string name = it->path().filename().string();
        long pid = TemporaryOwner(name);
        // Skips names that are not temporaries, and this process's own, which may belong to a
        // write in progress.
        if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
        // Signal 0 delivers nothing and only tests whether the process exists. Just ESRCH proves
        // that it is gone; a refusal for lack of permission means it is there under another user.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // its writer may still run
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

// ============================================================================
// READ AND WRITE
// ============================================================================

std::optional<std::string> ReadFile(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Non-blocking so that a pipe in the file's place cannot stall us.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        struct stat own {};
        // Opening a dangling link reports ENOENT just like a missing file; lstat, which does not
        // follow links, tells them apart.
        if (err == ENOENT && ::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode))
            return fail("is a link to nothing");
        return fail(ErrnoText(err));
    }
    struct stat st {};
    // Asks the open descriptor rather than the path, so the file checked is the one read below
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        // Saved before close, which may overwrite errno.
        const int err = errno;
        ::close(fd);
        return fail(ErrnoText(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(NotAFile(path, st));
    }
    if (st.st_size > kMaxReadBytes) {
        ::close(fd);
        return fail("file too large (" + std::to_string(st.st_size) + " bytes)");
    }
    std::string out;
    // Only a hint to avoid regrowing the string: the loop reads until end of file, whatever size
    // was reported.
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return fail(ErrnoText(err));
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
        // Checked again while reading because the file may grow after fstat, and some special
        // files report a size of 0.
        if (static_cast<std::int64_t>(out.size()) > kMaxReadBytes) {
            ::close(fd);
            return fail("file too large");
        }
    }
    ::close(fd);
    return out;
}

// The data goes into a new file that takes over the target's name in one rename, so a reader finds
// either the old content or the new, never a part. The order write, flush, close, rename, flush
// folder is what makes this hold.
bool WriteFileAtomic(const std::string& path, std::string_view data) {
    static std::atomic<unsigned> sequence{0};
    const std::string folder = ParentOf(path);
    // The process id separates running processes and the sequence number separates writes within
    // one. The first write of "/data/prefs.json" by process 4321 uses
    // "/data/.prefs.json.tmp-4321-1". It sits in the target's folder because rename cannot cross
    // file systems.
    const std::string temp = folder + "/." + BaseOf(path) + kTempMarker + std::to_string(::getpid()) + "-" +
                             std::to_string(++sequence);
    auto fail = [&](const char* what, int err) {
        Debug::LogError("Storage: cannot write " + path + " (" + what + ": " + ErrnoText(err) + ")");
        ::unlink(temp.c_str());
        return false;
    };

    // O_EXCL makes the call fail when the name is taken, rather than write into a file made by
    // someone else.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        int err = errno;
        // Does not go through `fail`, which would delete a file this call did not create.
        Debug::LogError("Storage: cannot write " + path + " (create: " + ErrnoText(err) + ")");
        return false;
    }
    if (!WriteAll(fd, data)) {
        int err = errno;
        ::close(fd);
        return fail("write", err);
    }
    if (!RunHook(WriteStage::TemporaryWritten, temp)) {
        ::close(fd);
        return false;
    }
    // Must come before the rename; otherwise a power cut could leave the new name on a file whose
    // data never reached the disk.
    if (g_durable && ::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        return fail("flush", err);
    }
    // Some file systems report a failed write only on close, so this result counts as well.
    if (::close(fd) != 0) return fail("close", errno);
    if (!RunHook(WriteStage::Synced, temp)) return false;
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("rename", errno);
    if (!RunHook(WriteStage::Renamed, path)) return false;
    // The rename is only durable once the folder itself is flushed.
    if (g_durable && !SyncFolder(folder)) Debug::LogWarning("Storage: cannot flush the folder " + folder);
#ifdef __EMSCRIPTEN__
    // A page's files live in memory until they are copied to the browser's store.
    EM_ASM({
        if (Module.quenSyncStore) Module.quenSyncStore();
    });
#endif
    return true;
}

std::string MoveAside(const std::string& path) {
    std::string base = path + ".corrupt-" + WallClock::UtcNow().ToCompactString();
    std::string target = base;
    // Looks for a free name, since rename would replace a damaged file kept earlier. A second one
    // within the same stamp gets "-1", the next "-2".
    for (int n = 1; n < 1000 && ::access(target.c_str(), F_OK) == 0; ++n)
        target = base + "-" + std::to_string(n);
    if (::rename(path.c_str(), target.c_str()) != 0) {
        Debug::LogError("Storage: cannot move " + path + " aside: " + ErrnoText(errno));
        return {};
    }
    if (g_durable) SyncFolder(ParentOf(path));
    return target;
}

// An empty hook switches the calls off again.
void SetWriteHookForTests(WriteHook hook) {
    Hook() = std::move(hook);
}

void SetDurableWritesForTests(bool durable) {
    g_durable = durable;
}

// ============================================================================
// JSON
// ============================================================================

std::optional<Json> ParseJson(std::string_view text, std::string* error) {
    // Checked before parsing, so an overly deep document is turned down before any values are
    // built.
    if (JsonDepth(text) > kMaxJsonDepth) {
        if (error) *error = "nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 2, column 5: ..." without the tag.
        std::string what = e.what();
        // A message that does not begin with the library's tag is passed on unchanged.
        if (what.rfind("[json.exception.", 0) == 0 && what.find("] ") != std::string::npos)
            what = what.substr(what.find("] ") + 2);
        if (error) *error = what;
        return std::nullopt;
    }
}

std::optional<Json> ReadJsonFile(const std::string& path, std::string* error) {
    // Both steps fill the same `error`, so the caller gets either the read failure or the parse
    // failure.
    auto text = ReadFile(path, error);
    if (!text) return std::nullopt;
    return ParseJson(*text, error);
}

std::string DumpJson(const Json& value, int indent) {
    // The third argument keeps non-ASCII characters as they are instead of escaping them. The
    // default error handler would throw on invalid UTF-8.
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

bool WriteJsonFileAtomic(const std::string& path, const Json& value, int indent) {
    return WriteFileAtomic(path, DumpJson(value, indent));
}

}  // namespace Storage
}  // namespace engine
