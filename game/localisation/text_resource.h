// Reading a text resource by name from the resource store (the content folder,
// platform/storage.h): the resource "Localization" is the file
// "<content>/Localization.xml". Tests, the fuzzer and tools can put a reader of
// their own in its place.
#pragma once

#include <functional>
#include <string>

namespace game {

// Reads the resource `name` (no extension) into `text`. On failure returns false
// and says why in `error` (the path tried, the system's reason).
using TextResourceReader =
    std::function<bool(const std::string& name, std::string& text, std::string& error)>;

bool ReadTextResource(const std::string& name, std::string& text, std::string& error);
// Replaces the reader; an empty function puts the content-folder reader back.
void SetTextResourceReader(TextResourceReader reader);
// Whether `name` is a resource name: relative, '/'-separated, without empty,
// "." or ".." parts, backslashes or control characters. Other names are refused,
// so that a name from content can never reach outside the content folder.
bool IsValidResourceName(const std::string& name);

}  // namespace game
