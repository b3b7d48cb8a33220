// GameObject and Component: ownership, activation and the lifecycle hooks.
#include <algorithm>

#include "platform/scene.h"
#include "platform/scene/engine_impl.h"

namespace engine {

namespace {
std::int64_t g_nextInstanceId = 0;
}

Object::Object() : token_(std::make_shared<LifeToken>()), id_(++g_nextInstanceId) {}
// Copies of the token outlive the object, so code that kept one can still read alive after the
// memory is gone.
Object::~Object() {
    token_->alive = false;
}

// ============================================================================
// GAMEOBJECT
// ============================================================================

GameObject::GameObject(PrivateTag, std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
    MarkDead();
    // Children first, then components; nothing here runs hooks (DestroyNow did).
    children_.clear();
    // Marking runs to the end before clear() frees the first component, so a component destructor
    // finds its siblings already marked.
    for (auto& c : components_)
        c->MarkDead();
    components_.clear();
}

// Builds an object with its transform but no place in a scene, and runs no hooks. The caller owns
// it until Attach or AttachAll takes it over. A null transform is replaced by a default one.
std::unique_ptr<GameObject> GameObject::CreateDetached(std::string name,
                                                       std::unique_ptr<Transform> transform) {
    auto go = std::make_unique<GameObject>(PrivateTag{}, std::move(name));
    if (!transform) transform = std::make_unique<Transform>();
    transform->gameObject_ = go.get();
    go->transform_ = transform.get();
    go->components_.push_back(std::move(transform));
    return go;
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Attach(CreateDetached(std::move(name)), parent);
}

// Moves ownership first and updates activity last, so Awake and OnEnable run inside this call and
// find the object in place. scene_ is set on roots only; scene() climbs to the root to read it.
GameObject* GameObject::Attach(std::unique_ptr<GameObject> root, Transform* parent) {
    GameObject* go = root.get();
    if (parent) {
        GameObject& p = parent->gameObject();
        go->parent_ = &p;
        go->scene_ = nullptr;
        p.children_.push_back(std::move(root));
        go->transform_->MarkDirty();
        go->UpdateActiveInHierarchy(p.activeInHierarchy_, true);
    } else {
        Scene& s = SceneManager::GetActiveScene();
        go->parent_ = nullptr;
        go->scene_ = &s;
        s.roots_.push_back(std::move(root));
        go->transform_->MarkDirty();
        go->UpdateActiveInHierarchy(true, true);
    }
    return go;
}

// Places the whole batch before the first hook runs, so an Awake in the first root can already
// find the last one. Calling Attach in a loop would wake one root before the next is placed.
std::vector<GameObject*> GameObject::AttachAll(std::vector<std::unique_ptr<GameObject>> roots,
                                               Transform* parent) {
    std::vector<GameObject*> placed;
    Scene* s = parent ? nullptr : &SceneManager::GetActiveScene();
    for (auto& r : roots) {
        GameObject* go = r.get();
        placed.push_back(go);
        if (parent) {
            go->parent_ = &parent->gameObject();
            go->scene_ = nullptr;
            parent->gameObject().children_.push_back(std::move(r));
        } else {
            go->parent_ = nullptr;
            go->scene_ = s;
            s->roots_.push_back(std::move(r));
        }
        go->transform_->MarkDirty();
    }
    bool parentActive = parent ? parent->gameObject().activeInHierarchy_ : true;
    // A hook of one root may destroy another that is still waiting here; its Ref then tests false
    // and it is skipped.
    std::vector<Ref<GameObject>> refs(placed.begin(), placed.end());
    for (auto& g : refs)
        if (g) g->UpdateActiveInHierarchy(parentActive, true);
    return placed;
}

Scene* GameObject::scene() const {
    const GameObject* g = this;
    while (g->parent_)
        g = g->parent_;
    return g->scene_;
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const GameObject* g = parent_; g; g = g->parent_)
        p = g->name_ + "/" + p;
    return p;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A root without a scene counts as having an inactive parent, so SetActive(true) on it just
    // records activeSelf_, and the hooks wait until it is attached.
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ != nullptr);
    UpdateActiveInHierarchy(parentActive, true);
}

void GameObject::CollectComponents(std::vector<Component*>& out) const {
    for (auto& c : components_)
        out.push_back(c.get());
    for (auto& ch : children_)
        ch->CollectComponents(out);
}

// Brings activeInHierarchy_ of the subtree in line with parentActive, then wakes, enables or
// disables the components of objects whose flag flipped. With notify false, flags and run bits are
// settled but no hook runs.
void GameObject::UpdateActiveInHierarchy(bool parentActive, bool notify) {
    // First settle every flag of the subtree, then run the hooks, so that hooks see a
    // consistent tree whatever they do to it.
    std::vector<GameObject*> changed;
    CollectChanged(this, parentActive, changed);
    if (changed.empty() || !Engine::HasCurrent()) return;
    Engine::Impl& impl = CurrentImpl();
    for (GameObject* g : changed)
        for (auto& c : g->components_)
            if (c->awoken_) impl.RefreshRuns(c.get());
    if (!notify) return;

    // Hooks may add or destroy components, which would break a walk over the live vectors. The
    // tokens tell whether a copied pointer may still be followed.
    std::vector<std::pair<Component*, std::shared_ptr<LifeToken>>> comps;
    for (GameObject* g : changed)
        for (auto& c : g->components_)
            comps.emplace_back(c.get(), c->token());
    for (auto& [c, tok] : comps) {
        if (!tok->alive) continue;
        GameObject* g = c->gameObject_;
        // Reads the state as it is now, since an earlier hook may have switched the object back.
        // enabledCalled_ keeps a nested update and this loop from calling the same hook twice.
        if (g->activeInHierarchy_) {
            if (!c->awoken_) {
                // Set before the call, so that an Awake which toggles its own object is not awoken
                // again by the nested update.
                c->awoken_ = true;
                impl.RegisterAwake(c);
                c->Awake();
            }
            // Awake may have destroyed or disabled the component or deactivated the object, so the
            // conditions are tested afresh.
            if (tok->alive && c->enabled_ && g->activeInHierarchy_ && !c->enabledCalled_) {
                c->enabledCalled_ = true;
                c->OnEnable();
                if (tok->alive && !c->started_) impl.pendingStart.push_back(c);
            }
        } else {
            // Done even when OnEnable was not called. set_enabled(false) makes no such call, so
            // only deactivating the object stops routines here.
            impl.StopRoutinesOf(c);
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->OnDisable();
            }
        }
    }
}

// Appends objects whose flag flips, parents before children. When a parent goes inactive, a child
// with activeSelf_ false was inactive already and is not listed.
void GameObject::CollectChanged(GameObject* go, bool parentActive, std::vector<GameObject*>& changed) {
    bool now = parentActive && go->activeSelf_;
    if (now != go->activeInHierarchy_) changed.push_back(go);
    go->activeInHierarchy_ = now;
    for (auto& ch : go->children_)
        CollectChanged(ch.get(), now, changed);
}

// On an active object, Awake and OnEnable run before this returns. On an inactive one the
// component is only stored, and UpdateActiveInHierarchy wakes it once the object becomes active.
Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    if (activeInHierarchy_ && Engine::HasCurrent()) {
        auto tok = raw->token();
        Engine::Impl& impl = CurrentImpl();
        raw->awoken_ = true;
        impl.RegisterAwake(raw);
        raw->Awake();
        if (tok->alive && raw->enabled_ && activeInHierarchy_ && !raw->enabledCalled_) {
            raw->enabledCalled_ = true;
            raw->OnEnable();
            if (tok->alive && !raw->started_) impl.pendingStart.push_back(raw);
        }
    }
    return raw;
}

namespace {
// Depth first, a parent before its children. An inactive object ends the search of its branch, as
// nothing below it can be active.
GameObject* FindInTree(GameObject* go, std::string_view name) {
    if (!go->activeInHierarchy()) return nullptr;
    if (go->name() == name) return go;
    for (size_t i = 0; i < go->childCount(); ++i)
        if (GameObject* f = FindInTree(go->child(i), name)) return f;
    return nullptr;
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
    if (!Engine::HasCurrent()) return nullptr;
    Engine::Impl& impl = CurrentImpl();
    std::vector<Scene*> scenes;
    for (auto& s : impl.loaded)
        scenes.push_back(s.get());
    scenes.push_back(impl.persistent.get());
    if (name.find('/') != std::string_view::npos) {
        std::string_view p = name;
        // "/Level/Lamps/A" and "Level/Lamps/A" both split into root "Level" and rest "Lamps/A".
        // "Level/" leaves the rest empty and gives the root itself.
        if (!p.empty() && p[0] == '/') p.remove_prefix(1);
        size_t slash = p.find('/');
        std::string_view rootName = p.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
        for (Scene* s : scenes)
            for (auto& r : s->roots_) {
                if (r->name_ != rootName || !r->activeInHierarchy_) continue;
                if (rest.empty()) return r.get();
                Transform* t = r->transform_->Find(rest);
                if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
            }
        return nullptr;
    }
    for (Scene* s : scenes)
        for (auto& r : s->roots_)
            if (GameObject* f = FindInTree(r.get(), name)) return f;
    return nullptr;
}

// Hands the owning pointer to the caller, who must store it or the object dies. The remaining
// siblings keep their order. Null means that no owner held the object.
std::unique_ptr<GameObject> GameObject::DetachFromOwner() {
    std::vector<std::unique_ptr<GameObject>>* owner = nullptr;
    if (parent_)
        owner = &parent_->children_;
    else if (scene_)
        owner = &scene_->roots_;
    if (!owner) return nullptr;
    for (auto it = owner->begin(); it != owner->end(); ++it)
        if (it->get() == this) {
            // Moved out first; erasing a slot that still owned the object would delete it in the
            // middle of this method.
            std::unique_ptr<GameObject> self = std::move(*it);
            owner->erase(it);
            parent_ = nullptr;
            scene_ = nullptr;
            return self;
        }
    return nullptr;
}

void GameObject::SetParentInternal(GameObject* newParent, int index) {
    // Read before detaching, which clears the links scene() climbs. A child that becomes a root
    // thus stays in its scene.
    Scene* targetScene = newParent ? nullptr : scene();
    std::unique_ptr<GameObject> self = DetachFromOwner();
    assert(self && "object without owner");
    std::vector<std::unique_ptr<GameObject>>* owner;
    if (newParent) {
        parent_ = newParent;
        owner = &newParent->children_;
    } else {
        if (!targetScene) targetScene = &SceneManager::GetActiveScene();
        scene_ = targetScene;
        owner = &targetScene->roots_;
    }
    // The index counts siblings after the removal: moving A to 2 in A, B, C finds two left and
    // gives B, C, A. A negative or too large index appends.
    if (index < 0 || index > static_cast<int>(owner->size())) index = static_cast<int>(owner->size());
    owner->insert(owner->begin() + index, std::move(self));
}

// ============================================================================
// COMPONENT
// ============================================================================

Component::Component() = default;
Component::~Component() = default;

Transform& Component::transform() const {
    return gameObject_->transform();
}
const std::string& Component::name() const {
    return gameObject_->name();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy_;
}

// On an inactive object the new value is only stored; UpdateActiveInHierarchy reads it later.
// enabledCalled_ keeps OnEnable and OnDisable in pairs.
void Component::set_enabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    if (!gameObject_ || !gameObject_->activeInHierarchy_ || !Engine::HasCurrent()) return;
    Engine::Impl& impl = CurrentImpl();
    if (awoken_) impl.RefreshRuns(this);
    if (e && !enabledCalled_) {
        enabledCalled_ = true;
        OnEnable();
        if (!started_) impl.pendingStart.push_back(this);
    } else if (!e && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

// Reached when a class has no override of its own, which the bit then records. An override that
// calls up to here sets it too.
void Component::FixedUpdate() {
    hookMask_ |= kNoFixedUpdate;
}
void Component::Update() {
    hookMask_ |= kNoUpdate;
}
void Component::LateUpdate() {
    hookMask_ |= kNoLateUpdate;
}

const TypeInfo& Component::GetTypeInfo() const {
    return StaticType();
}

const TypeInfo& Component::StaticType() {
    static const TypeInfo& info = []() -> const TypeInfo& {
        auto* t = new TypeInfo("Component", nullptr, true);
        TypeRegistry::Register(*t);
        return *t;
    }();
    return info;
}

// ============================================================================
// DESTRUCTION
// ============================================================================

void Destroy(GameObject* go) {
    if (!go || !go->alive() || !Engine::HasCurrent()) return;
    Engine::Impl& impl = CurrentImpl();
    impl.destroyQueue.push_back(go);
}

void Destroy(Component* c) {
    if (!c || !c->alive() || !Engine::HasCurrent()) return;
    // transform_ is a raw pointer to an entry of components_, so removing the transform would
    // leave it dangling.
    QUEN_FAIL_IF(dynamic_cast<Transform*>(c), ,
                 "Destroying a Transform is not allowed; destroy its object instead");
    CurrentImpl().destroyComponentQueue.push_back(c);
}

void DestroyImmediate(GameObject* go) {
    if (!go || !go->alive() || !Engine::HasCurrent()) return;
    CurrentImpl().DestroyNow(go);
}

void DontDestroyOnLoad(GameObject* go) {
    if (!go || !go->alive() || !Engine::HasCurrent()) return;
    if (go->parent()) {
        Debug::LogWarning("DontDestroyOnLoad only works for root objects: " + go->path());
        return;
    }
    Engine::Impl& impl = CurrentImpl();
    Scene* target = impl.persistent.get();
    if (go->scene_ == target) return;
    // DetachFromOwner finds the owning list through scene_ and then clears it, so the new scene
    // must be set afterwards.
    std::unique_ptr<GameObject> self = go->DetachFromOwner();
    go->scene_ = target;
    target->roots_.push_back(std::move(self));
}

}  // namespace engine
