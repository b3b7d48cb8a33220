/*
 * Works out the content and data folders from the environment and the program's own location, and
 * makes and removes the scratch folder.
 */
#include "app/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace app {

namespace fs = std::filesystem;

std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An empty or relative value is passed over in favour of HOME.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return (fs::path(xdg) / "quenrith").string();
    const char* home = std::getenv("HOME");
    if (home && *home) return (fs::path(home) / ".local" / "share" / "quenrith").string();
    return (fs::temp_directory_path() / "quenrith").string();
}

std::string ContentDirBeside(const std::string& executable) {
    // The path is tidied as text only, without looking at the disk.
    return (fs::path(executable).parent_path() / QUEN_CONTENT_FROM_BINDIR).lexically_normal().string();
}

std::string DefaultContentDir() {
#ifdef __EMSCRIPTEN__
    return "/content";  // where the page's preloaded package puts it
#endif
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without a readable link the search starts from the working directory.
    if (ec) return ContentDirBeside("./quenrith");
    return ContentDirBeside(exe.string());
}

ScratchDataFolder::ScratchDataFolder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "quenrith-check-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so the pattern becomes the real path.
    if (ec) pattern = "/tmp/quenrith-check-XXXXXX";
    // mkdtemp makes the folder for this process only (mode 0700), with a name no one else holds.
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

ScratchDataFolder::~ScratchDataFolder() {
    // With an error code, remove_all reports a failed removal without throwing from the
    // destructor.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

}  // namespace app
