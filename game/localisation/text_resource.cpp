#include "game/localisation/text_resource.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/scene.h"

namespace game {

namespace {

TextResourceReader& CustomReader() {
    static TextResourceReader reader;
    return reader;
}

// The one place that knows where resources live; it moves to the resource store
// of platform/storage.h once that exists.
bool ReadFromContentFolder(const std::string& name, std::string& text, std::string& error) {
    std::string path = engine::Application::contentPath() + "/" + name + ".xml";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + ": " + (std::filesystem::exists(path, ec) ? "not a file" : "no such file");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        error = path + ": read error";
        return false;
    }
    text = std::move(buffer).str();
    return true;
}

}  // namespace

bool IsValidResourceName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    size_t start = 0;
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
    return ReadFromContentFolder(name, text, error);
}

void SetTextResourceReader(TextResourceReader reader) {
    CustomReader() = std::move(reader);
}

}  // namespace game
