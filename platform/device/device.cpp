// Device services. The browser is started by a double fork so that no zombie
// is left behind and the game never waits for it; the address is one argument
// of the launcher, never a command line.
#include "platform/device.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {
namespace Device {

namespace {

constexpr size_t kMaxUrlLength = 2048;

// What the game asked of the device, per engine.
struct DeviceState {
    // Filled by OpenURL before any launch and emptied only by ClearRecords, so an address whose
    // launch failed is listed too.
    std::vector<std::string> opened;
    bool keepAwake = false;
    int rateUs = 0;
    int quits = 0;
    // ClearRecords leaves this event alone, so listeners outlive a reset.
    Event<> rateUsRequested;
};

DeviceState& State() {
    return EngineLocal<DeviceState>();
}

// How addresses are opened: chosen by the app, and taken over by the engines it makes.
struct DeviceSettings {
    UrlMode mode = UrlMode::Record;
    bool quitHeldBack = false;
};
// Only the call in the initialiser matters; the constant is never read, hence maybe_unused.
[[maybe_unused]] const bool g_settingsInherited = EngineLocals::InheritedByNewEngines<DeviceSettings>();

DeviceSettings& Settings() {
    return EngineLocal<DeviceSettings>();
}

bool IsAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool IsPort(std::string_view p) {
    // At most five digits keeps the sum at 99999 or less, so it cannot overflow before the range
    // check. Leading zeros pass ("00080" is 80), while "0" and an empty port are refused.
    if (p.empty() || p.size() > 5) return false;
    long v = 0;
    for (char c : p) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return v > 0 && v <= 65535;
}

bool IsHost(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    if (host.front() == '[') {
        // Four characters is the shortest bracketed form, as in "[::]". Inside the brackets only
        // the characters are checked, not how they are grouped.
        if (host.back() != ']' || host.size() < 4) return false;
        for (char c : host.substr(1, host.size() - 2))
            if (!IsHex(c) && c != ':' && c != '.') return false;
        return true;
    }
    if (host.front() == '-' || host.front() == '.') return false;
    for (char c : host)
        if (!IsAlnum(c) && c != '-' && c != '.') return false;
    return true;
}

// Path, query and fragment characters that mean nothing to a shell or a script
// that quotes carelessly.
bool IsTailChar(char c) {
    if (IsAlnum(c)) return true;
    switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':  // unreserved
        case ':':
        case '/':
        case '?':
        case '#':
        case '@':
        case '!':
        case '&':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case '=':
            return true;
        // Refuses all that is not listed, including bytes above 0x7f, square brackets and '%'.
        // IsOpenableUrl handles '%' itself, before it asks here.
        default:
            return false;
    }
}

#ifdef __EMSCRIPTEN__
// In a page the address opens in a new tab, cut off from this one. With noopener
// the browser hands no window back, so nothing tells whether it opened.
bool Launch(const std::string& url) {
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, url.c_str());
    return true;
}
#else
std::string FindLauncher(const char* name) {
    const char* path = std::getenv("PATH");
    // An unset or empty PATH falls back to the usual system directories.
    std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        // Without a colon, `dir` took all that was left and the loop ends. "/a:/b" gives "/a",
        // then "/b".
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        if (dir.empty() || dir.front() != '/') continue;  // relative PATH entries are not trusted
        std::string candidate = std::string(dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    // An empty result means no launcher was found; Launch tests for it before forking.
    return {};
}

bool Launch(const std::string& url) {
    const std::string launcher = FindLauncher("xdg-open");
    if (launcher.empty()) {
        Debug::LogError("OpenURL: no xdg-open was found; the address is not opened");
        return false;
    }
    // Everything the children need is prepared before forking.
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    // Close-on-exec keeps this descriptor out of the browser. The copies dup2 makes on 0, 1 and 2
    // don't carry the flag, so they survive the exec.
    int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    // If the process has other threads, a child may call only async-signal-safe functions until it
    // execs. Keep allocation and logging out of the child branches.
    pid_t child = ::fork();
    if (child < 0) {
        if (devnull >= 0) ::close(devnull);
        Debug::LogError("OpenURL: cannot start the browser");
        return false;
    }
    if (child == 0) {
        // The middle child exits at once, which orphans the grandchild; the system then reaps it
        // instead of the game.
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            if (devnull >= 0) {
                ::dup2(devnull, 0);
                ::dup2(devnull, 1);
                ::dup2(devnull, 2);
            }
            ::execv(launcher.c_str(), const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    if (devnull >= 0) ::close(devnull);
    int status = 0;
    // A signal can interrupt the wait, so it is retried. The wait is short, since the middle child
    // does nothing but fork and exit.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // This status tells only whether the second fork worked. An exec failure ends the grandchild
    // with 127, which isn't seen here.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Debug::LogError("OpenURL: cannot start the browser");
        return false;
    }
    return true;
}
#endif

}  // namespace

void SetUrlMode(UrlMode mode) {
    Settings().mode = mode;
}
UrlMode urlMode() {
    return Settings().mode;
}

bool IsOpenableUrl(std::string_view url) {
    if (url.empty() || url.size() > kMaxUrlLength) return false;
    size_t schemeEnd;
    if (StartsWithNoCase(url, "https://"))
        schemeEnd = 8;
    else if (StartsWithNoCase(url, "http://"))
        schemeEnd = 7;
    else
        return false;
    std::string_view rest = url.substr(schemeEnd);
    size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view tail =
        authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);

    // No user information: "https://bank.example@evil.example" is refused.
    if (authority.find('@') != std::string_view::npos) return false;
    std::string_view host = authority, port;
    size_t colon = authority.rfind(':');
    // Colons inside brackets belong to the address. In "[::1]" the last colon is at 2, before the
    // ']' at 4, so there is no port; in "[::1]:80" it is at 5, so the port is "80".
    if (colon != std::string_view::npos && (authority.front() != '[' || colon > authority.rfind(']'))) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (!IsPort(port)) return false;
    }
    if (!IsHost(host)) return false;

    for (size_t i = 0; i < tail.size(); ++i) {
        char c = tail[i];
        if (c == '%') {
            // Both hex digits must lie within the tail: "/%20" passes, "/%2" is refused.
            if (i + 2 >= tail.size() || !IsHex(tail[i + 1]) || !IsHex(tail[i + 2])) return false;
            // Skips the two digits; the loop's own step then moves past them.
            i += 2;
            continue;
        }
        if (!IsTailChar(c)) return false;
    }
    return true;
}

bool OpenURL(std::string_view url) {
    if (!IsOpenableUrl(url)) {
        // Cut to 120 characters, with control characters replaced, so that a refused address
        // cannot flood or break up the log.
        std::string shown(url.substr(0, 120));
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        Debug::LogError("OpenURL: refused \"" + shown +
                        "\" (only plain http and https addresses are opened)");
        return false;
    }
    DeviceState& s = State();
    std::string address(url);
    s.opened.push_back(address);
    Debug::Log("OpenURL: " + address);
    if (Settings().mode == UrlMode::Record) return true;
    return Launch(address);
}

const std::vector<std::string>& openedUrls() {
    return State().opened;
}

void SetKeepScreenAwake(bool keepAwake) {
    State().keepAwake = keepAwake;
}
bool keepScreenAwake() {
    return State().keepAwake;
}

void RequestRateUsDialog() {
    DeviceState& s = State();
    ++s.rateUs;
    Debug::Log("Rate-us dialog requested");
    // Raised after counting, so a listener that reads rateUsRequests sees this request included.
    s.rateUsRequested();
}
int rateUsRequests() {
    return State().rateUs;
}
Event<>& rateUsRequested() {
    return State().rateUsRequested;
}

void Quit() {
    // Counted before the check, so held-back quits show up in quitRequests too.
    ++State().quits;
    if (Settings().quitHeldBack) {
        Debug::Log("Quit: held back; the game plays on");
        return;
    }
    Application::Quit();
}

void SetQuitHeldBack(bool heldBack) {
    Settings().quitHeldBack = heldBack;
}

int quitRequests() {
    return State().quits;
}

int UsableCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    // Fails when the kernel's mask is larger than cpu_set_t; the count of online cores is used
    // then.
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 on failure, which becomes one core.
    return online > 0 ? static_cast<int>(online) : 1;
}

// Also puts the settings back to their defaults, so a caller that needs launching or held-back
// quits must set them again afterwards.
void ClearRecords() {
    DeviceState& s = State();
    s.opened.clear();
    s.rateUs = 0;
    s.quits = 0;
    s.keepAwake = false;
    Settings().mode = UrlMode::Record;
    Settings().quitHeldBack = false;
}

}  // namespace Device
}  // namespace engine
