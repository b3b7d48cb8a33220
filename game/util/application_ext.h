// The version text reported with analytics events, and whether the development
// paths of the game are taken.
#pragma once

#include <optional>
#include <string>

namespace game {

class ApplicationExt {
public:
    // The application's version; "test_" in front of it in a development build.
    static std::string version();
    // A development build (fake advertisement panel, videos always available, the
    // "test_" version), unless a test has asked for the other kind.
    static bool IsDevelopment();
    // Tests of one build kind's paths in the other; nullopt goes back to the build's own.
    static void SetDevelopmentForTests(std::optional<bool> development);
};

}  // namespace game
