#include "app/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace app {

namespace fs = std::filesystem;

std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return (fs::path(xdg) / "quenrith").string();
    const char* home = std::getenv("HOME");
    if (home && *home) return (fs::path(home) / ".local" / "share" / "quenrith").string();
    return (fs::temp_directory_path() / "quenrith").string();
}

std::string ContentDirBeside(const std::string& executable) {
    return (fs::path(executable).parent_path() / QUEN_CONTENT_FROM_BINDIR).lexically_normal().string();
}

std::string DefaultContentDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return ContentDirBeside("./quenrith");
    return ContentDirBeside(exe.string());
}

}  // namespace app
