// The resource store: shipped files by name from the content folder.
#include <limits.h>
#include <stdlib.h>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/storage.h"

namespace engine {
namespace Resources {

namespace {

// Counts bytes of the whole name, separators included.
constexpr size_t kMaxNameLength = 1024;

// The canonical form of a path (links resolved), empty when it does not exist.
std::string Canonical(const std::string& path) {
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf)) return {};
    return buf;
}

// Looks at the last part only: "v1.2/readme" has no extension, while "texts/a.xml" has one.
bool HasExtension(std::string_view name) {
    auto slash = name.find_last_of('/');
    std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    return last.find('.') != std::string_view::npos;
}

}  // namespace

// Judges the text alone and does not touch the disk; links are dealt with in Resolve.
bool IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || name.front() == '/') return false;
    size_t partStart = 0;
    // Runs one step past the end so that the last part is checked like the others. For "texts/"
    // that part is empty, and the name is refused.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size()) {
            auto u = static_cast<unsigned char>(name[i]);
            if (name[i] == '\\' || u < 0x20 || u == 0x7f) return false;
            if (name[i] != '/') continue;
        }
        std::string_view part = name.substr(partStart, i - partStart);
        if (part.empty() || part == "." || part == "..") return false;
        partStart = i + 1;
    }
    return true;
}

std::string Resolve(std::string_view name) {
    if (!IsSafeName(name)) {
        // Shortened so that a huge name cannot flood the log.
        Debug::LogError("Resources: refused the resource name \"" + std::string(name.substr(0, 200)) + "\"");
        return {};
    }
    // The root is resolved too, because the comparison below works only between two paths free of
    // links.
    const std::string root = Canonical(Application::contentPath());
    if (root.empty()) {
        Debug::LogError("Resources: the content folder " + Application::contentPath() + " does not exist");
        return {};
    }
    // The name as given comes first, so an exact match wins over "<name>.xml", then ".json", then
    // ".txt".
    std::vector<std::string> candidates{std::string(name)};
    if (!HasExtension(name))
        for (const char* ext : {".xml", ".json", ".txt"})
            candidates.push_back(std::string(name) + ext);
    for (const std::string& c : candidates) {
        std::string real = Canonical(root + "/" + c);
        if (real.empty() || !Storage::FileExists(real)) continue;
        // A link inside the content folder must not lead out of it.
        if (real.compare(0, root.size() + 1, root + "/") != 0) {
            Debug::LogError("Resources: \"" + std::string(name) + "\" leads outside the content folder");
            return {};
        }
        return real;
    }
    // Not found is not logged here, unlike a refusal, so callers may probe for optional files.
    return {};
}

std::optional<std::string> LoadText(std::string_view name) {
    std::string path = Resolve(name);
    if (path.empty()) return std::nullopt;
    std::string error;
    auto text = Storage::ReadFile(path, &error);
    // Reached when the file was found but could not be read, for example for lack of permission.
    if (!text) Debug::LogError("Resources: cannot read " + path + ": " + error);
    return text;
}

std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view name) {
    auto text = LoadText(name);
    if (!text) return std::nullopt;
    // LoadText does not convert the content, so the bytes are exactly those of the file, zeros
    // included.
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

}  // namespace Resources
}  // namespace engine
