// The version text reported with analytics events.
#pragma once

#include <string>

namespace game {

class ApplicationExt {
public:
    // The application's version; "test_" in front of it in a development build.
    static std::string version();
};

}  // namespace game
