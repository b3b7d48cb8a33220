/*
 * Turns a resource name into text. The name is validated first; a replacement reader then gets it
 * if one is set, otherwise it is resolved to an .xml file in the content folder and read whole. On
 * that second path the caller's text is touched only on success, and a failure leaves the file or
 * path and the reason in the error string.
 */
#include "game/localisation/text_resource.h"

#include <optional>

#include "platform/scene.h"
#include "platform/storage.h"

namespace game {

namespace {

// A function-local static is built on first use, so a reader set during static initialisation
// finds the slot ready.
TextResourceReader& CustomReader() {
    static TextResourceReader reader;
    return reader;
}

// Resources are the shipped files of the resource store (platform/storage.h).
bool ReadFromResourceStore(const std::string& name, std::string& text, std::string& error) {
    const std::string file = name + ".xml";
    const std::string path = engine::Resources::Resolve(file);
    if (path.empty()) {
        error = file + " is not in the content folder " + engine::Application::contentPath();
        return false;
    }
    std::optional<std::string> content = engine::Storage::ReadFile(path, &error);
    if (!content) {
        error = path + ": " + error;
        return false;
    }
    text = std::move(*content);
    return true;
}

}  // namespace

bool IsValidResourceName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    size_t start = 0;
    // Checks one part per round: "a//b" gives "a", then an empty part at index 2, and is refused.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string_view part(name.data() + start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    for (char c : name)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

bool ReadTextResource(const std::string& name, std::string& text, std::string& error) {
    if (!IsValidResourceName(name)) {
        error = "\"" + name + "\" is not a resource name";
        return false;
    }
    if (CustomReader()) return CustomReader()(name, text, error);
    return ReadFromResourceStore(name, text, error);
}

void SetTextResourceReader(TextResourceReader reader) {
    CustomReader() = std::move(reader);
}

}  // namespace game
