// The base of every component the game keeps exactly one live instance of
// (managers and controllers). `Instance` finds, adopts or creates it on first
// use; `IsAwake` asks without creating anything; `TryInstance` adopts a live
// one but creates nothing, for look-ups where the object may be gone.
//
// Lookup while the slot is empty: adopt a live component of the type (more
// than one is an error); else an active object named after the type, or after
// the type followed by "(Clone)"; else the type's resource template when it is
// marked with PrefabAttribute; else a new object named after the type.
//
// Subclasses that override OnEnable/OnDisable call the base versions, which
// raise the activation notifications.
#pragma once

#include <stdexcept>
#include <string>

#include "game/core/prefab_attribute.h"
#include "platform/scene.h"

namespace game {

namespace detail {
// Instantiates a resource template by name; null (and nothing logged) when it fails.
engine::GameObject* InstantiateSingletonTemplate(const std::string& name);
}  // namespace detail

template <class T>
class Singleton : public engine::Component {
public:
    using Super = engine::Component;
    static const engine::TypeInfo& StaticType() { return engine::Component::StaticType(); }

    // Raised with (true, type) whenever an instance is enabled, (false, type) when disabled.
    static engine::Event<bool, const engine::TypeInfo&>& onActivated() { return Statics().onActivated; }
    // Raised right after onActivated with the same flag.
    static engine::Event<bool>& OnActivated() { return Statics().OnActivated; }

    static T* Instance() {
        if (T* live = Slot().get()) return live;
        Slot() = engine::Ref<T>(Lookup());
        return Slot().get();
    }
    // The live instance, adopted from the loaded scenes when the slot is empty; null
    // when none lives. Never creates an object or a component.
    static T* TryInstance() {
        if (T* live = Slot().get()) return live;
        T* found = Adopt();
        if (found) Slot() = engine::Ref<T>(found);
        return found;
    }
    static void SetInstance(T* instance) { Slot() = engine::Ref<T>(instance); }
    static bool IsAwake() { return static_cast<bool>(Slot()); }

    // The instance with its object active, re-parented under `parent` keeping its world position.
    static T* Activate(engine::Transform* parent = nullptr) {
        T* t = Instance();
        t->gameObject().SetActive(true);
        if (parent) t->transform().SetParent(parent, true);
        return t;
    }

    void CloseWindowAndDestroy() { engine::Destroy(&gameObject()); }

    void OnApplicationQuit() override { Slot().reset(); }

protected:
    void OnEnable() override {
        onActivated()(true, T::StaticType());
        OnActivated()(true);
    }
    void OnDisable() override {
        onActivated()(false, T::StaticType());
        OnActivated()(false);
    }

    // Puts the instance under an active object of that name (created at the root when
    // missing), keeping its local placement; an empty name does nothing.
    void SetParent(const std::string& parentGOName) {
        if (parentGOName.empty()) return;
        engine::GameObject* p = engine::GameObject::Find(parentGOName);
        if (!p) p = engine::GameObject::Create(parentGOName);
        transform().SetParent(&p->transform(), false);
    }

private:
    // Each engine keeps its own slot and notifications, so two engines never share an instance.
    struct PerEngine {
        engine::Ref<T> slot;
        engine::Event<bool, const engine::TypeInfo&> onActivated;
        engine::Event<bool> OnActivated;
    };
    static PerEngine& Statics() { return engine::EngineLocal<PerEngine>(); }
    static engine::Ref<T>& Slot() { return Statics().slot; }

    // A live component of the type in the loaded scenes; more than one is an error.
    static T* Adopt() {
        T* found = engine::FindObjectOfType<T>();
        if (!found) return nullptr;
        size_t count = engine::FindObjectsOfType<T>().size();
        if (count > 1)
            throw std::runtime_error("Too many (" + std::to_string(count) +
                                     ") prefab singletons of type: " + T::StaticType().name());
        return found;
    }

    static T* Lookup() {
        if (T* found = Adopt()) return found;
        const std::string& name = T::StaticType().name();
        engine::GameObject* go = engine::GameObject::Find(name);
        if (!go) go = engine::GameObject::Find(name + "(Clone)");
        if (!go && PrefabAttribute<T>::marked) {
            std::string resource = PrefabAttribute<T>::Name;
            go = detail::InstantiateSingletonTemplate(resource.empty() ? name : resource);
        }
        if (!go) go = engine::GameObject::Create(name);
        T* t = go->GetComponent<T>();
        if (!t) t = go->AddComponent<T>();
        return t;
    }
};

}  // namespace game
