// The registry of state behaviours by name.
#include <map>

#include "platform/animation.h"

namespace engine {

namespace StateMachineBehaviours {
namespace {
// The map is a function-local static, built on first use, so a registration made while other
// files' statics initialise still finds it ready. std::less<> lets find take a string_view
// directly.
std::map<std::string, Factory, std::less<>>& Registry() {
    static std::map<std::string, Factory, std::less<>> registry;
    return registry;
}
}  // namespace

// Registering a name again replaces its earlier factory.
void Register(const std::string& name, Factory factory) {
    assert(!name.empty() && factory && "a state behaviour needs a name and a factory");
    Registry()[name] = std::move(factory);
}

bool IsRegistered(std::string_view name) {
    return Registry().find(name) != Registry().end();
}

std::unique_ptr<StateMachineBehaviour> Create(std::string_view name) {
    auto it = Registry().find(name);
    if (it == Registry().end()) return nullptr;
    return it->second();
}
}  // namespace StateMachineBehaviours

bool AnimatorStateInfo::IsName(std::string_view n) const {
    if (n == name) return true;
    std::string_view layer = AnimatorController::kLayerName;
    // Comparing sizes first keeps the index and both substr calls in range.
    return n.size() == layer.size() + 1 + name.size() && n.substr(0, layer.size()) == layer &&
           n[layer.size()] == '.' && n.substr(layer.size() + 1) == name;
}

}  // namespace engine
