// Scene objects, components, transforms, scenes, time, routines and delayed calls.
//
// This is the engine contract the game is written against: a tree of
// GameObjects with components whose hooks run in a fixed frame order, checked
// references that answer "destroyed" instead of dangling, scenes that replace
// each other (also asynchronously), a fixed-step clock with a time scale, and
// C++20 coroutines ("routines") owned by components.
//
// Sections: liveness and Ref | callbacks | GameObject | Component | Transform |
// routines | time | scenes | engine and systems | application.
#pragma once

#include <cassert>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/log.h"
#include "platform/math.h"
#include "platform/reflect.h"

namespace engine {

class GameObject;
class Component;
class Transform;
class Scene;
class Engine;
class Collider;
class TypeInfo;
template <class T>
class TypeBuilder;
struct PointerEventData;

// ============================================================================
// LIVENESS AND Ref
// ============================================================================

// Shared by an object and every Ref to it; cleared when the object is destroyed.
struct LifeToken {
    bool alive = true;
};

// Base of GameObject and Component: identity and liveness.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    bool alive() const { return token_->alive; }
    const std::shared_ptr<LifeToken>& token() const { return token_; }
    // Unique, increasing in creation order.
    std::int64_t instanceId() const { return id_; }

protected:
    Object();
    void MarkDead() { token_->alive = false; }

private:
    std::shared_ptr<LifeToken> token_;
    std::int64_t id_;
};

// A checked reference: a pointer plus the target's liveness token. Once the
// target is destroyed, get() returns null and the Ref converts to false.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Assign(p); }
    Ref(T* p, std::shared_ptr<LifeToken> token) : ptr_(p), token_(std::move(token)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.raw()), token_(o.token()) {}

    T* get() const { return (token_ && token_->alive) ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferencing a destroyed or empty Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    // Dead references compare equal to null and to each other's null.
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() {
        ptr_ = nullptr;
        token_.reset();
    }
    // The pointer as stored, even when the target is gone (for identity only).
    T* raw() const { return ptr_; }
    const std::shared_ptr<LifeToken>& token() const { return token_; }

private:
    void Assign(T* p) {
        ptr_ = p;
        if (!p) return;
        if constexpr (std::is_base_of_v<Object, T>) {
            token_ = static_cast<const Object*>(p)->token();
        } else {
            // An interface implemented by a component.
            const Object* o = dynamic_cast<const Object*>(p);
            assert(o && "Ref to an interface must point into an engine object");
            if (o) token_ = o->token();
        }
    }
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

// ============================================================================
// CALLBACKS
// ============================================================================

// A multicast callback. Add returns a handle; removing an unknown handle does
// nothing. Handlers added or removed while the event is raised take effect for
// the next raise (a removed handler is not called).
template <class... A>
class Event {
public:
    using Handler = std::function<void(A...)>;
    int Add(Handler h) {
        int id = ++next_;
        entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(h), false}));
        return id;
    }
    void Remove(int id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if ((*it)->id == id) {
                (*it)->removed = true;
                entries_.erase(it);
                return;
            }
    }
    void Clear() {
        for (auto& e : entries_)
            e->removed = true;
        entries_.clear();
    }
    bool HasSubscribers() const { return !entries_.empty(); }
    size_t size() const { return entries_.size(); }
    void operator()(A... args) const {
        auto snapshot = entries_;
        for (auto& e : snapshot)
            if (!e->removed) e->fn(args...);
    }

private:
    struct Entry {
        int id;
        Handler fn;
        bool removed;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    int next_ = 0;
};

// A list of listener objects compared by identity: adding a registered
// listener or removing an unregistered one does nothing; notifications go out
// in registration order.
template <class I>
class ListenerList {
public:
    bool Add(I* l) {
        if (!l || Contains(l)) return false;
        items_.push_back(l);
        return true;
    }
    bool Remove(I* l) {
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if (*it == l) {
                items_.erase(it);
                return true;
            }
        return false;
    }
    bool Contains(I* l) const {
        for (I* x : items_)
            if (x == l) return true;
        return false;
    }
    size_t size() const { return items_.size(); }
    const std::vector<I*>& items() const { return items_; }
    // Calls fn on each listener registered when the call starts and still registered.
    template <class F>
    void ForEach(F&& fn) const {
        auto snapshot = items_;
        for (I* l : snapshot)
            if (Contains(l)) fn(l);
    }

private:
    std::vector<I*> items_;
};

// ============================================================================
// GAMEOBJECT
// ============================================================================

class GameObject final : public Object {
public:
    ~GameObject() override;

    // A new active object under `parent`, or at the root of the active scene.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    // The same with a specialised transform (for example a user-interface rect transform).
    template <class TTransform>
    static GameObject* CreateWith(std::string name, Transform* parent = nullptr) {
        return Attach(CreateDetached(std::move(name), std::make_unique<TTransform>()), parent);
    }
    // An object outside every scene; nothing is awoken until it is attached.
    static std::unique_ptr<GameObject> CreateDetached(std::string name,
                                                      std::unique_ptr<Transform> transform = nullptr);
    // Puts a detached tree under `parent` (keeping local placement) or at the root of
    // the active scene, then awakes and enables what is active.
    static GameObject* Attach(std::unique_ptr<GameObject> root, Transform* parent = nullptr);
    // The same for several trees: all are placed first, then all are awoken, so that
    // every Awake sees the whole set in place.
    static std::vector<GameObject*> AttachAll(std::vector<std::unique_ptr<GameObject>> roots,
                                              Transform* parent = nullptr);

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    Transform& transform() const { return *transform_; }
    Scene* scene() const;
    // "Root/Child/Leaf".
    std::string path() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    template <class T>
    T* GetComponent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    // Depth first, this object first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<A>(args)...)));
    }
    // Takes ownership; awakes and enables the component when the object is active.
    Component* AddComponent(std::unique_ptr<Component> c);
    size_t componentCount() const { return components_.size(); }
    Component* componentAt(size_t i) const { return components_[i].get(); }

    // First active object with this name in the loaded scenes; a name with '/' is a path
    // from a root object.
    static GameObject* Find(std::string_view name);

    // Tree access (the transform offers the same with transforms).
    GameObject* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const { return children_[i].get(); }

private:
    friend class Transform;
    friend class Component;
    friend class Engine;
    friend class Scene;
    friend void DontDestroyOnLoad(GameObject* go);
    struct PrivateTag {};

public:
    GameObject(PrivateTag, std::string name);

private:
    void SetParentInternal(GameObject* newParent, int index);
    std::unique_ptr<GameObject> DetachFromOwner();
    void UpdateActiveInHierarchy(bool parentActive, bool notify);
    static void CollectChanged(GameObject* go, bool parentActive, std::vector<GameObject*>& changed);
    void CollectComponents(std::vector<Component*>& out) const;

    std::string name_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool pendingDestroy_ = false;
    Transform* transform_ = nullptr;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // set on roots; children ask their root
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
};

// ============================================================================
// COMPONENT
// ============================================================================

class RoutineHandle;
class Routine;

class Component : public Object {
public:
    Component();
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& name() const;

    // Whether the component's hooks run (its object must also be active).
    bool enabled() const { return enabled_; }
    void set_enabled(bool e);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const {
        return gameObject_->GetComponent<T>();
    }

    // Reflection: the type's registered description.
    virtual const TypeInfo& GetTypeInfo() const;
    static const TypeInfo& StaticType();

    // ---- Hooks, in frame order. ----
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The three per-frame hooks cost nothing unless a subclass overrides them.
    virtual void FixedUpdate();
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    // A tap on this object (user-interface widget or scene object); data may be null.
    virtual void OnPointerClick(const PointerEventData* data) { (void)data; }
    virtual void OnApplicationQuit() {}

    // ---- Routines and delayed calls, owned by this component. ----
    // Runs the routine at once up to its first wait.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();
    // Calls fn after `seconds` of game time (stopped by a time scale of 0).
    void Invoke(std::function<void()> fn, float seconds);
    // Calls fn after `seconds` of real time, whatever the time scale.
    void InvokeRealtime(std::function<void()> fn, float seconds);
    void CancelInvoke();

private:
    friend class GameObject;
    friend class Engine;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool pendingDestroy_ = false;
    std::uint8_t hookMask_ = 0;                 // bits of the per-frame hooks found not overridden
    std::int32_t listIndex_[3] = {-1, -1, -1};  // places in the fixed, update and late lists
};

// Marks a component that handles taps. A tap goes to the first object, from the
// widget or collider under the pointer upwards, with one that accepts (so a tap on
// a car's wheel reaches the car), and OnPointerClick runs on each such component.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual bool AcceptsClicks() const { return true; }
};

// Component declaration helper: registers reflection and the type name.
// In the class body: ENGINE_COMPONENT(MyType, BaseType)
// In one .cpp:       ENGINE_REGISTER(MyType) { t.Field("speed", &MyType::speed); }
#define ENGINE_COMPONENT(Type, Base)                         \
public:                                                      \
    using Super = Base;                                      \
    static const ::engine::TypeInfo& StaticType();           \
    const ::engine::TypeInfo& GetTypeInfo() const override { \
        return StaticType();                                 \
    }                                                        \
    static void Describe(::engine::TypeBuilder<Type>& t);    \
                                                             \
private:

// ---- GameObject component lookups (need the complete Component). ----
template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (c->alive())
            if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}
template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
        if (c->alive())
            if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
        if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}
template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents(out);
    for (auto& ch : children_)
        ch->GetComponentsInChildren(out, includeInactive);
}
template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (T* t = g->GetComponent<T>()) return t;
    return nullptr;
}

// ============================================================================
// TRANSFORM
// ============================================================================

// Placement in the tree. Every object has exactly one, as its first component.
class Transform : public Component {
    ENGINE_COMPONENT(Transform, Component)
public:
    Transform();

    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(Vector3 p, const Quaternion& q);
    // World Euler angles in degrees.
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q);
    // Local Euler angles in degrees, each in [0, 360).
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(Vector3 localEulerDelta) {
        SetLocalRotation(localRotation_ * Quaternion::Euler(localEulerDelta));
    }
    void LookAt(Vector3 target, Vector3 worldUp = Vector3::up());

    // ---- Tree. ----
    Transform* parent() const;
    // Re-parents; with worldPositionStays the world placement is kept, otherwise the
    // local one. A null parent moves the object to the root of its scene.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    // Child by name or by a path of names ("Body/Head").
    Transform* Find(std::string_view path) const;
    Transform* root() const;
    bool IsChildOf(const Transform* other) const;

    // Increases whenever this transform or an ancestor moves (for systems that cache).
    std::uint64_t changeStamp() const;

protected:
    // Called after this transform's local placement or parent changed.
    virtual void OnTransformChanged() {}

private:
    friend class GameObject;
    void MarkDirty();
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_{1, 1, 1};
    mutable Matrix4x4 world_;
    mutable bool worldDirty_ = true;
    // The world rotation, kept like the matrix: every move in play asks for it many times.
    mutable Quaternion worldRotation_;
    mutable bool rotationDirty_ = true;
    std::uint64_t stamp_ = 0;
};

// ============================================================================
// ROUTINES
// ============================================================================

// Awaitables for a routine.
struct NextFrame {};
struct EndOfFrame {};
struct Seconds {
    float seconds;
};
struct RealSeconds {
    float seconds;
};
// Waits until a named predicate answers true: `auto ready = [&] { ... }; co_await Until(ready);`
// The predicate must be a variable of the routine (it is read where it lives);
// temporaries are refused at compile time because GCC 12 mishandles temporaries
// with destructors inside a co_await expression.
struct Until {
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Until>>>
    explicit Until(F& predicate)
        : target(&predicate),
          test([](const void* p) { return static_cast<bool>((*static_cast<const F*>(p))()); }) {}
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Until>>>
    explicit Until(const F&& predicate) = delete;
    const void* target;
    bool (*test)(const void*);
};

// The return type of a routine: `Routine Fade() { co_await Seconds{1}; ... }`.
// A routine may also co_await another Routine, which runs as its child.
class Routine {
public:
    enum class Wait { None, NextFrame, EndOfFrame, GameTime, RealTime, Condition, Child };
    struct promise_type {
        Wait wait = Wait::None;
        double until = 0;
        const void* conditionTarget = nullptr;
        bool (*conditionTest)(const void*) = nullptr;
        std::coroutine_handle<promise_type> child;  // a child routine not yet scheduled
        std::uint64_t waitFrame = 0;                // frame in which the wait began
        std::uint64_t waitTick = 0;                 // scheduler pass in which the wait began

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(EndOfFrame);
        std::suspend_always await_transform(Seconds s);
        std::suspend_always await_transform(RealSeconds s);
        std::suspend_always await_transform(const Until& u);
        std::suspend_always await_transform(Routine child);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    bool valid() const { return static_cast<bool>(h_); }

private:
    Handle h_;
};

// Identifies a started routine; stale handles are ignored.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::uint64_t id) : id_(id) {}
    std::uint64_t id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    // Whether the routine is still scheduled.
    bool running() const;

private:
    std::uint64_t id_ = 0;
};

// ============================================================================
// TIME
// ============================================================================

// The clocks of the current engine. Inside a fixed step, deltaTime is the fixed
// interval and time is the fixed-step time.
namespace Time {
float deltaTime();
float unscaledDeltaTime();
float time();
float unscaledTime();
float realtimeSinceStartup();
float fixedDeltaTime();
void SetFixedDeltaTime(float seconds);
float timeScale();
void SetTimeScale(float scale);
std::uint64_t frameCount();
bool inFixedTimeStep();
// The largest frame delta the fixed-step accumulator accepts (seconds; 1/3 by default).
float maximumDeltaTime();
}  // namespace Time

// ============================================================================
// SCENES
// ============================================================================

class Scene {
public:
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    size_t rootCount() const { return roots_.size(); }
    GameObject* root(size_t i) const { return roots_[i].get(); }
    std::vector<GameObject*> GetRootGameObjects() const;

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    friend void DontDestroyOnLoad(GameObject* go);
    std::string name_;
    int buildIndex_ = -1;
    bool loaded_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

// A running asynchronous scene load.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;
    Event<AsyncOperation&> completed;

private:
    friend class Engine;
    float progress_ = 0;
    bool done_ = false;
    int framesRun_ = 0;
};

// The work a scene needs done before it is built (its files read and parsed), a
// step at a time: Step does one piece and returns the share done so far (0..1; 1
// when finished). Whatever it leaves undone the builder still does itself.
class ScenePreparation {
public:
    virtual ~ScenePreparation() = default;
    virtual float Step() = 0;
};

namespace SceneManager {
// Fills a freshly created scene; returns false (after logging) when it cannot.
using Builder = std::function<bool(Scene&)>;
// Makes a fresh preparation for one load of a scene.
using Preparer = std::function<std::unique_ptr<ScenePreparation>()>;
// Registers a scene; the build order is the registration order.
void Register(const std::string& name, Builder builder);
// Gives a registered scene its preparation: an asynchronous load of it then takes
// kPrepareStepsPerFrame steps a frame and reports 0.9 x their share as its progress,
// building the scene on the frame after the last step. Without one it takes three frames.
void SetPreparer(const std::string& name, Preparer preparer);
inline constexpr int kPrepareStepsPerFrame = 3;
int sceneCountInBuildSettings();
std::string SceneNameByBuildIndex(int index);
// Replaces the loaded scenes at the start of the next frame.
void LoadScene(const std::string& name);
void LoadScene(int buildIndex);
// Loads over a few frames, reporting progress (see SetPreparer), then replaces the loaded scenes.
std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
// The most recently loaded scene (objects created without a parent go here).
Scene& GetActiveScene();
// Raised after a load has replaced the scenes and the new objects are awake.
Event<Scene&>& sceneLoaded();
}  // namespace SceneManager

// Moves a root object (and its tree) out of its scene so that loads keep it.
void DontDestroyOnLoad(GameObject* go);
// Destroys at the end of the frame (after end-of-frame routines).
void Destroy(GameObject* go);
void Destroy(Component* c);
// Destroys now; for tools and teardown.
void DestroyImmediate(GameObject* go);

namespace detail {
void VisitComponents(bool includeInactive, const std::function<bool(Component*)>& visit);
}
// First component of type T (classes or interfaces) on an active object of a loaded scene.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    T* found = nullptr;
    detail::VisitComponents(includeInactive, [&](Component* c) {
        if (T* t = dynamic_cast<T*>(c)) {
            found = t;
            return false;
        }
        return true;
    });
    return found;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    detail::VisitComponents(includeInactive, [&](Component* c) {
        if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
        return true;
    });
    return out;
}

// ============================================================================
// ENGINE AND SYSTEMS
// ============================================================================

// A service with a place in the frame (physics, input, tweens, sound, rendering).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Lower runs first within a phase.
    virtual int order() const { return 0; }
    virtual void OnFixedStep() {}    // after every component's FixedUpdate
    virtual void OnInput() {}        // before Update
    virtual void OnAfterUpdate() {}  // after Update, routines and delayed calls (tweens)
    virtual void OnRender() {}       // after LateUpdate
    virtual void OnFrameEnd() {}     // after end-of-frame routines, before deferred destroys
    // A component is being destroyed (release what refers to it).
    virtual void OnComponentDestroyed(Component* c) { (void)c; }
};

// State a module would otherwise keep process-wide (caches, stored preferences,
// singleton slots, event channels), one T per engine: made on first use,
// destroyed with the engine (newest first), so two engines never share it.
// Settings a new engine should start from (the data and content folders) are
// marked with InheritedByNewEngines: an engine made while another is current
// begins with a copy of that one's T (with none current, of the process-wide T).
class EngineLocals {
public:
    EngineLocals() = default;
    EngineLocals(const EngineLocals&) = delete;
    EngineLocals& operator=(const EngineLocals&) = delete;
    ~EngineLocals() { Clear(); }

    template <class T>
    T& Get() {
        const std::size_t slot = SlotOf<T>();
        if (slot >= items_.size()) items_.resize(slot + 1);
        if (!items_[slot]) {
            items_[slot] = std::make_shared<T>();
            order_.push_back(slot);
        }
        return *static_cast<T*>(items_[slot].get());
    }
    template <class T>
    T* Find() const {
        const std::size_t slot = SlotOf<T>();
        return slot < items_.size() ? static_cast<T*>(items_[slot].get()) : nullptr;
    }
    // Destroys every T, newest first.
    void Clear();

    // Marks T as settings that a new engine copies; call once (from a static initialiser).
    template <class T>
    static bool InheritedByNewEngines() {
        AddInherited(SlotOf<T>(), [](const void* from) -> std::shared_ptr<void> {
            return std::make_shared<T>(*static_cast<const T*>(from));
        });
        return true;
    }
    // Copies every inherited T that `parent` holds.
    void InheritFrom(const EngineLocals& parent);

private:
    static std::size_t NextSlot();
    static void AddInherited(std::size_t slot, std::shared_ptr<void> (*copy)(const void*));
    template <class T>
    static std::size_t SlotOf() {
        static const std::size_t slot = NextSlot();
        return slot;
    }
    std::vector<std::shared_ptr<void>> items_;
    std::vector<std::size_t> order_;
};

// The current engine's locals; with no current engine, one process-wide set (for
// code that runs before or without an engine).
EngineLocals& CurrentLocals();
template <class T>
T& EngineLocal() {
    return CurrentLocals().Get<T>();
}

struct EngineConfig {
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    // Whether the services made in this engine (the analytics writer, the ad network) work
    // on threads of their own; false: on the main thread, in the frame. A process that forks
    // wants none: a child of fork has only the forking thread, and a lock another thread
    // held then stays held in the child. A browser page never has them.
    bool serviceThreads = true;
};

// Whether a service made now works on a thread of its own: as the current engine's config
// says (with none current, yes), and never in a browser page.
bool ServiceThreadsWanted();

// Owns every scene, the clocks, the routine scheduler and the systems. One is
// current at a time; tests make a fresh one per case.
class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();
    const EngineConfig& config() const;

    // Runs one whole frame of `unscaledDelta` seconds.
    void Frame(double unscaledDelta);
    // Runs n frames of 1/fps seconds each.
    void RunFrames(int n, double fps = 60.0);
    // Runs frames of 1/fps until `seconds` of unscaled time have passed.
    void RunSeconds(double seconds, double fps = 60.0);

    // Asks the loop to stop; OnApplicationQuit runs on every component first.
    void Quit();
    bool quitRequested() const { return quitRequested_; }

    template <class S>
    S& System() {
        for (auto& s : systems_)
            if (auto* p = dynamic_cast<S*>(s.get())) return *p;
        auto owned = std::make_unique<S>();
        S& ref = *owned;
        AddSystem(std::move(owned));
        return ref;
    }
    template <class S>
    S* FindSystem() const {
        for (auto& s : systems_)
            if (auto* p = dynamic_cast<S*>(s.get())) return p;
        return nullptr;
    }
    void AddSystem(std::unique_ptr<EngineSystem> system);

    // Counters for tests and benchmarks.
    size_t liveComponentCount() const;
    size_t routineCount() const;

    // The clocks between frames (times, the fixed-step accumulator, the frame count),
    // for a scene snapshot; SetClock puts them back.
    struct Clock {
        double unscaledDelta = 0, delta = 0, time = 0, unscaledTime = 0, fixedTime = 0, realtime = 0;
        double accumulator = 0;
        float timeScale = 1;
        float fixedDelta = 0.02f;
        std::uint64_t frame = 0;
    };
    Clock clock() const;
    void SetClock(const Clock& c);

    EngineLocals& locals() { return locals_; }

    // ---- Internal interface used by the rest of the engine. ----
    struct Impl;
    Impl& impl() { return *impl_; }

private:
    void SortSystems();
    template <class F>
    void EachSystem(F&& fn);
    EngineLocals locals_;
    std::unique_ptr<Impl> impl_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    bool quitRequested_ = false;
    Engine* previous_ = nullptr;
};

// ============================================================================
// APPLICATION
// ============================================================================

namespace Application {
// True in a development build.
bool isDebugBuild();
// The application's own version text ("1.0.0").
std::string rawVersion();
std::string productName();
// The player's data folder and the content folder, set by the app at start. Each
// engine keeps its own pair, starting from those current when it was made.
const std::string& persistentDataPath();
void SetPersistentDataPath(std::string path);
const std::string& contentPath();
void SetContentPath(std::string path);
// Asks the current engine to quit after this frame.
void Quit();
}  // namespace Application

// ============================================================================
// REFERENCE FIELDS IN CONTENT
// ============================================================================

namespace detail {
template <class T>
std::string TypeDisplayName() {
    if constexpr (requires { T::StaticType(); })
        return T::StaticType().name();
    else
        return "the requested interface";
}
}  // namespace detail

// "Path/To/Object#TypeName" relative to the root of the file, "#TypeName" for the
// root itself, "Path" alone for the object (or its T component), "" or null for none.
template <class T>
struct FieldCodec<Ref<T>> {
    static void Read(Ref<T>& out, const Json& v, ReadContext& ctx) {
        out.reset();
        std::string path;
        if (!detail::ReadName(v, path, ctx, "a reference path")) return;
        Ref<T>* slot = &out;
        ctx.DeferReference(std::move(path), [slot](GameObject* target, std::string_view typeName) {
            return Bind(*slot, target, typeName);
        });
    }
    static std::string Bind(Ref<T>& slot, GameObject* target, std::string_view typeName) {
        if constexpr (std::is_same_v<T, GameObject>) {
            if (!typeName.empty()) return "expected an object, the path names a component";
            slot = Ref<T>(target);
            return {};
        } else {
            T* found = nullptr;
            if (!typeName.empty()) {
                Component* c = detail::FindComponentByTypeName(target, typeName);
                if (!c) return "\"" + target->path() + "\" has no " + std::string(typeName);
                found = dynamic_cast<T*>(c);
                if (!found) return std::string(typeName) + " is not " + detail::TypeDisplayName<T>();
            } else {
                found = target->GetComponent<T>();
                if (!found) return "\"" + target->path() + "\" has no " + detail::TypeDisplayName<T>();
            }
            slot = Ref<T>(found);
            return {};
        }
    }
    static Json Write(const Ref<T>& v, WriteContext& ctx) {
        T* p = v.get();
        if (!p) return detail::NullValue();
        if constexpr (std::is_base_of_v<Object, T>)
            return detail::FromString(ctx.PathOf(p));
        else
            return detail::FromString(ctx.PathOf(dynamic_cast<const Object*>(p)));
    }
};

}  // namespace engine
