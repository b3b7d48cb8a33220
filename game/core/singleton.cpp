#include "game/core/singleton.h"

#include "platform/content.h"

namespace game::detail {

engine::GameObject* InstantiateSingletonTemplate(const std::string& name) {
    // Resource templates of singletons live in prefabs/; a failure falls through quietly.
    std::vector<engine::ContentProblem> ignored;
    auto prefab = engine::Content::LoadPrefab("prefabs/" + name + ".json", &ignored);
    if (!prefab) return nullptr;
    return engine::Content::Instantiate(*prefab, nullptr, &ignored);
}

}  // namespace game::detail
