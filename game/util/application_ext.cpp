#include "game/util/application_ext.h"

#include <fmt/format.h>

#include "platform/scene.h"

namespace game {

std::string ApplicationExt::version() {
    std::string raw = engine::Application::rawVersion();
    if (engine::Application::isDebugBuild()) return fmt::format("test_{0}", raw);
    return raw;
}

}  // namespace game
