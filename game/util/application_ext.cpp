/*
 * Builds the version text and decides the build kind, which a process-wide test override can
 * replace.
 */
#include "game/util/application_ext.h"

#include <fmt/format.h>

#include "platform/scene.h"

namespace game {

namespace {
std::optional<bool>& Override() {
    static std::optional<bool> value;
    return value;
}
}  // namespace

// An override of false also counts, forcing release paths in a debug build.
bool ApplicationExt::IsDevelopment() {
    return Override().value_or(engine::Application::isDebugBuild());
}

void ApplicationExt::SetDevelopmentForTests(std::optional<bool> development) {
    Override() = development;
}

std::string ApplicationExt::version() {
    std::string raw = engine::Application::rawVersion();
    if (IsDevelopment()) return fmt::format("test_{0}", raw);
    return raw;
}

}  // namespace game
