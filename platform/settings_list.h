// The comma-separated lists the local services take as launch settings
// ("off,fail=PaymentDeclined", "fill=0.7,fail=0.1").
#pragma once

#include <string_view>
#include <vector>

namespace engine {

// The parts of a list in order, empty ones included: "a,,b" has three, "" one.
inline std::vector<std::string_view> SplitSettingsList(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        parts.push_back(
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return parts;
        start = comma + 1;
    }
}

}  // namespace engine
