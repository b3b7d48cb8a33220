// Reflection: every component and record type declares its fields once, and
// that one table drives content loading, validation, saving and cloning.
//
//   class Car : public engine::Component {
//       ENGINE_COMPONENT(Car, engine::Component)
//   public:
//       float speed = 1;
//       engine::Ref<engine::Transform> target;
//   };
//   ENGINE_REGISTER(Car) {
//       t.Field("speed", &Car::speed);
//       t.Field("target", &Car::target).Required();
//       t.Check([](const Car& c, engine::CheckContext& ctx) { if (c.speed < 0) ctx.Problem("speed", "...");
//       });
//   }
//
// Enumerations that content names are declared with ENGINE_ENUM (or
// ENGINE_NESTED_ENUM inside a class) so that they are written by name.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math.h"

namespace engine {

using Json = nlohmann::ordered_json;

class Object;
class Component;
class GameObject;
template <class T>
class Ref;
class TypeInfo;
template <class T>
class TypeBuilder;

// ============================================================================
// PROBLEMS AND CONTEXTS
// ============================================================================

// One thing wrong with a content file: "file: Object/Path.Type.field: message".
struct ContentProblem {
    std::string file;
    std::string objectPath;
    std::string component;
    std::string field;
    std::string message;
    std::string ToString() const;
};

// Where a value is being read from, and where problems go.
class ReadContext {
public:
    std::string file;
    std::string objectPath;
    std::string component;
    std::vector<std::string> fieldStack;  // "pathMove", "[2]", "x"
    std::vector<ContentProblem>* problems = nullptr;

    void Problem(std::string message);
    bool ok() const { return problemCount_ == 0; }
    int problemCount() const { return problemCount_; }
    std::string FieldPath() const;

    // A reference to resolve once the whole tree exists. `bind` receives the object
    // the path names and the component type named after '#' (empty when none); it
    // returns an empty string on success or what was wrong.
    using Binder = std::function<std::string(GameObject* target, std::string_view typeName)>;
    void DeferReference(std::string path, Binder bind);

    struct PendingReference {
        std::string path;
        Binder bind;
        GameObject* base = nullptr;
        std::string file, objectPath, component, field;
        bool sceneLevel = false;
    };
    std::vector<PendingReference>& pending() { return pending_; }
    // The object that relative paths start from (the root of the file being read).
    GameObject* base = nullptr;
    // Text of a scene file: paths start at the scene's roots.
    bool sceneLevel = false;
    // Objects outside a cloned tree, referred to as "@ext:N" by the writer.
    std::vector<Object*> externals;

private:
    int problemCount_ = 0;
    std::vector<PendingReference> pending_;
};

// Problems found by a type's checks after everything is read and resolved.
class CheckContext {
public:
    std::string file;
    std::string objectPath;
    std::string component;
    std::vector<ContentProblem>* problems = nullptr;
    void Problem(std::string field, std::string message);
    int problemCount() const { return count_; }

private:
    int count_ = 0;
};

class WriteContext {
public:
    // Path of `target` relative to `root`; objects outside the tree go to externals.
    std::string PathOf(const Object* target);
    GameObject* root = nullptr;
    std::vector<Object*> externals;
};

// ============================================================================
// ENUMERATIONS
// ============================================================================

class EnumInfo {
public:
    // `list` is the enumerator list as written: "None = 0, SlowDown, Stop = 2".
    EnumInfo(const char* name, const char* list);
    const std::string& name() const { return name_; }
    // Name of a value, or the number as text when it has none.
    std::string NameOf(int value) const;
    bool ValueOf(std::string_view name, int& value) const;
    bool IsValid(int value) const;
    const std::vector<std::pair<std::string, int>>& entries() const { return entries_; }

private:
    std::string name_;
    std::vector<std::pair<std::string, int>> entries_;
};

#define ENGINE_ENUM(Name, ...)                                     \
    enum class Name { __VA_ARGS__ };                               \
    inline const ::engine::EnumInfo& EngineEnumInfo(Name*) {       \
        static const ::engine::EnumInfo info(#Name, #__VA_ARGS__); \
        return info;                                               \
    }

#define ENGINE_NESTED_ENUM(Name, ...)                              \
    enum class Name { __VA_ARGS__ };                               \
    friend const ::engine::EnumInfo& EngineEnumInfo(Name*) {       \
        static const ::engine::EnumInfo info(#Name, #__VA_ARGS__); \
        return info;                                               \
    }

template <class E>
concept ReflectedEnum = std::is_enum_v<E> && requires(E* p) {
    { EngineEnumInfo(p) } -> std::same_as<const EnumInfo&>;
};

template <ReflectedEnum E>
const EnumInfo& EnumInfoOf() {
    return EngineEnumInfo(static_cast<E*>(nullptr));
}
// "Stop" for TypeAffectEnum::Stop.
template <ReflectedEnum E>
std::string ToString(E value) {
    return EnumInfoOf<E>().NameOf(static_cast<int>(value));
}

// ============================================================================
// TYPES AND FIELDS
// ============================================================================

struct FieldInfo {
    std::string name;
    bool required = false;
    // `self` points at the declaring type (for components: the Component* of the object).
    std::function<void(void* self, const Json& value, ReadContext& ctx)> read;
    std::function<Json(const void* self, WriteContext& ctx)> write;
};

class TypeInfo {
public:
    TypeInfo(std::string name, const TypeInfo* base, bool isComponent);

    const std::string& name() const { return name_; }
    const TypeInfo* base() const { return base_; }
    bool isComponent() const { return isComponent_; }
    bool IsA(const TypeInfo& other) const;
    bool IsA(std::string_view otherName) const;

    // This type's own fields, in declaration order.
    const std::vector<FieldInfo>& ownFields() const { return fields_; }
    // Searches this type, then its bases.
    const FieldInfo* FindField(std::string_view name) const;
    // Every field, bases first.
    std::vector<const FieldInfo*> AllFields() const;

    bool creatable() const { return static_cast<bool>(create_); }
    std::unique_ptr<Component> CreateComponent() const;

    using Check = std::function<void(const void* self, CheckContext& ctx)>;
    // Runs this type's checks, bases first.
    void RunChecks(const void* self, CheckContext& ctx) const;

    // ---- Set up by TypeBuilder. ----
    std::vector<FieldInfo> fields_;
    std::vector<Check> checks_;
    std::function<std::unique_ptr<Component>()> create_;
    std::function<std::shared_ptr<void>()> makeRecord_;  // records: a default instance

private:
    std::string name_;
    const TypeInfo* base_;
    bool isComponent_;
};

namespace TypeRegistry {
void Register(const TypeInfo& info);
const TypeInfo* Find(std::string_view name);
std::vector<const TypeInfo*> All();
}  // namespace TypeRegistry

// ============================================================================
// VALUE CODECS
// ============================================================================

// Reads and writes one value type. Specialise for new value types.
template <class T, class Enable = void>
struct FieldCodec;

// The JSON work of the codecs is done out of line (reflect.cpp), so that files
// registering fields do not each instantiate the JSON library's templates.
namespace detail {
const char* JsonTypeName(const Json& v);
void ReadBool(const Json& v, bool& out, ReadContext& ctx);
void ReadFloat(const Json& v, float& out, ReadContext& ctx);
void ReadDouble(const Json& v, double& out, ReadContext& ctx);
void ReadInt(const Json& v, long long lo, long long hi, long long& out, ReadContext& ctx);
void ReadString(const Json& v, std::string& out, ReadContext& ctx);
void ReadFloats(const Json& v, float* out, int n, int minN, ReadContext& ctx, const char* what);
// Reads an enumerator by name (or value); false after reporting a problem.
bool ReadEnum(const EnumInfo& info, const Json& v, int& out, ReadContext& ctx);
// A reference or asset name: false for null or empty, which mean "none"; reports other types.
bool ReadName(const Json& v, std::string& out, ReadContext& ctx, const char* what);
bool IsList(const Json& v, ReadContext& ctx, size_t& size);
bool IsObject(const Json& v);
const Json& At(const Json& v, size_t i);
Json FromBool(bool v);
Json FromInt(long long v);
Json FromFloat(double v);
Json FromString(const std::string& v);
Json FromFloats(const float* v, int n);
Json NewList();
Json NullValue();
void Append(Json& list, Json&& value);
struct FieldScope {
    FieldScope(ReadContext& c, std::string name) : ctx(c) { ctx.fieldStack.push_back(std::move(name)); }
    ~FieldScope() { ctx.fieldStack.pop_back(); }
    ReadContext& ctx;
};
Component* FindComponentByTypeName(GameObject* go, std::string_view typeName);
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static void Read(bool& out, const Json& v, ReadContext& ctx) { detail::ReadBool(v, out, ctx); }
    static Json Write(const bool& v, WriteContext&) { return detail::FromBool(v); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(T& out, const Json& v, ReadContext& ctx) {
        long long x = static_cast<long long>(out);
        detail::ReadInt(v, static_cast<long long>(std::numeric_limits<T>::min()),
                        static_cast<long long>(std::numeric_limits<T>::max()), x, ctx);
        out = static_cast<T>(x);
    }
    static Json Write(const T& v, WriteContext&) { return detail::FromInt(static_cast<long long>(v)); }
};

template <>
struct FieldCodec<float> {
    static void Read(float& out, const Json& v, ReadContext& ctx) { detail::ReadFloat(v, out, ctx); }
    static Json Write(const float& v, WriteContext&) { return detail::FromFloat(v); }
};

template <>
struct FieldCodec<double> {
    static void Read(double& out, const Json& v, ReadContext& ctx) { detail::ReadDouble(v, out, ctx); }
    static Json Write(const double& v, WriteContext&) { return detail::FromFloat(v); }
};

template <>
struct FieldCodec<std::string> {
    static void Read(std::string& out, const Json& v, ReadContext& ctx) { detail::ReadString(v, out, ctx); }
    static Json Write(const std::string& v, WriteContext&) { return detail::FromString(v); }
};

template <>
struct FieldCodec<Vector2> {
    static void Read(Vector2& out, const Json& v, ReadContext& ctx) {
        detail::ReadFloats(v, &out.x, 2, 2, ctx, "[x, y]");
    }
    static Json Write(const Vector2& v, WriteContext&) { return detail::FromFloats(&v.x, 2); }
};
template <>
struct FieldCodec<Vector3> {
    static void Read(Vector3& out, const Json& v, ReadContext& ctx) {
        detail::ReadFloats(v, &out.x, 3, 3, ctx, "[x, y, z]");
    }
    static Json Write(const Vector3& v, WriteContext&) { return detail::FromFloats(&v.x, 3); }
};
template <>
struct FieldCodec<Vector4> {
    static void Read(Vector4& out, const Json& v, ReadContext& ctx) {
        detail::ReadFloats(v, &out.x, 4, 4, ctx, "[x, y, z, w]");
    }
    static Json Write(const Vector4& v, WriteContext&) { return detail::FromFloats(&v.x, 4); }
};
// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quaternion> {
    static void Read(Quaternion& out, const Json& v, ReadContext& ctx) {
        Vector3 e;
        detail::ReadFloats(v, &e.x, 3, 3, ctx, "Euler angles [x, y, z]");
        out = Quaternion::Euler(e);
    }
    static Json Write(const Quaternion& q, WriteContext&) {
        Vector3 e = q.eulerAngles();
        return detail::FromFloats(&e.x, 3);
    }
};
// Colours are "#rrggbb", "#rrggbbaa" or [r, g, b] / [r, g, b, a] in 0..1.
template <>
struct FieldCodec<Color> {
    static void Read(Color& out, const Json& v, ReadContext& ctx);
    static Json Write(const Color& c, WriteContext&) { return detail::FromString(c.ToHex()); }
};
template <>
struct FieldCodec<Rect> {
    static void Read(Rect& out, const Json& v, ReadContext& ctx) {
        detail::ReadFloats(v, &out.x, 4, 4, ctx, "[x, y, width, height]");
    }
    static Json Write(const Rect& r, WriteContext&) { return detail::FromFloats(&r.x, 4); }
};

template <ReflectedEnum E>
struct FieldCodec<E> {
    static void Read(E& out, const Json& v, ReadContext& ctx) {
        int value = 0;
        if (detail::ReadEnum(EnumInfoOf<E>(), v, value, ctx)) out = static_cast<E>(value);
    }
    static Json Write(const E& v, WriteContext&) {
        return detail::FromString(EnumInfoOf<E>().NameOf(static_cast<int>(v)));
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(std::vector<T>& out, const Json& v, ReadContext& ctx) {
        size_t n = 0;
        if (!detail::IsList(v, ctx, n)) return;
        out.clear();
        out.resize(n);
        for (size_t i = 0; i < n; ++i) {
            detail::FieldScope scope(ctx, "[" + std::to_string(i) + "]");
            FieldCodec<T>::Read(out[i], detail::At(v, i), ctx);
        }
    }
    static Json Write(const std::vector<T>& v, WriteContext& ctx) {
        Json a = detail::NewList();
        for (const T& x : v)
            detail::Append(a, FieldCodec<T>::Write(x, ctx));
        return a;
    }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static void Read(std::array<T, N>& out, const Json& v, ReadContext& ctx) {
        size_t n = 0;
        if (!detail::IsList(v, ctx, n)) return;
        if (n != N) {
            ctx.Problem("expected a list of " + std::to_string(N) + " values");
            return;
        }
        for (size_t i = 0; i < N; ++i) {
            detail::FieldScope scope(ctx, "[" + std::to_string(i) + "]");
            FieldCodec<T>::Read(out[i], detail::At(v, i), ctx);
        }
    }
    static Json Write(const std::array<T, N>& v, WriteContext& ctx) {
        Json a = detail::NewList();
        for (const T& x : v)
            detail::Append(a, FieldCodec<T>::Write(x, ctx));
        return a;
    }
};

// A plain record with a Describe table (ENGINE_RECORD).
template <class T>
concept ReflectedRecord = requires(TypeBuilder<T>& b) {
    { T::StaticType() } -> std::same_as<const TypeInfo&>;
    T::Describe(b);
}
&&!std::is_base_of_v<Component, T>;

// ---- Value limits ----
// The range that every number of one field must keep when content is read: each
// coordinate of a vector, each element of a list, each number of a nested record.
// Content outside it is refused as the file's problem, at every load and by
// --check-content ("must be within 0..100 m/s, is 3e+38"). A limit set on a type
// holds for its subtypes; "GameObject" names the placement of object nodes
// ("position", "rotation", "scale").
struct ValueLimit {
    double lo = 0;
    double hi = 0;
    std::string unit;
};
void SetValueLimit(std::string typeName, std::string field, double lo, double hi, std::string unit = {});
// The limit on `field` of `type` or of its nearest base that has one; null when none.
const ValueLimit* FindValueLimit(const TypeInfo* type, std::string_view field);
const ValueLimit* FindValueLimit(std::string_view typeName, std::string_view field);

namespace detail {
// Reports every number of `v` outside `limit` (and every one that is not finite).
void CheckValueLimit(const ValueLimit& limit, const Json& v, ReadContext& ctx);
void ReadRecordFields(const TypeInfo& type, void* self, const Json& v, ReadContext& ctx);
Json WriteRecordFields(const TypeInfo& type, const void* self, WriteContext& ctx);
}  // namespace detail

template <ReflectedRecord T>
struct FieldCodec<T> {
    static void Read(T& out, const Json& v, ReadContext& ctx) {
        detail::ReadRecordFields(T::StaticType(), &out, v, ctx);
    }
    static Json Write(const T& v, WriteContext& ctx) {
        return detail::WriteRecordFields(T::StaticType(), &v, ctx);
    }
};

// References (Ref<T>) have their codec in scene.h, where objects are complete.

// ============================================================================
// BUILDER AND REGISTRATION
// ============================================================================

class FieldOptions {
public:
    explicit FieldOptions(FieldInfo& f) : f_(f) {}
    // A missing value (absent, null or an empty reference) is a content error.
    FieldOptions& Required() {
        f_.required = true;
        return *this;
    }

private:
    FieldInfo& f_;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class F, class C>
    FieldOptions Field(const char* name, F C::*member) {
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>, "field of another type");
        FieldInfo f;
        f.name = name;
        f.read = [member](void* self, const Json& v, ReadContext& ctx) {
            FieldCodec<F>::Read(Self(self)->*member, v, ctx);
        };
        f.write = [member](const void* self, WriteContext& ctx) {
            return FieldCodec<F>::Write(Self(self)->*member, ctx);
        };
        info_.fields_.push_back(std::move(f));
        return FieldOptions(info_.fields_.back());
    }

    template <class Fn>
    void Check(Fn fn) {
        info_.checks_.push_back([fn](const void* self, CheckContext& ctx) { fn(*Self(self), ctx); });
    }

    static T* Self(void* self) {
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(static_cast<Component*>(self));
        else
            return static_cast<T*>(self);
    }
    static const T* Self(const void* self) {
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<const T*>(static_cast<const Component*>(self));
        else
            return static_cast<const T*>(self);
    }

private:
    TypeInfo& info_;
};

namespace detail {
template <class T>
const TypeInfo& MakeType(const char* name, const TypeInfo* base) {
    constexpr bool isComponent = std::is_base_of_v<Component, T>;
    auto* info = new TypeInfo(name, base, isComponent);  // lives for the whole run
    if constexpr (isComponent && !std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info->create_ = [] { return std::unique_ptr<Component>(new T()); };
    if constexpr (!isComponent && std::is_default_constructible_v<T>)
        info->makeRecord_ = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    TypeBuilder<T> b(*info);
    T::Describe(b);
    TypeRegistry::Register(*info);
    return *info;
}
}  // namespace detail

#define ENGINE_CONCAT_(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_(a, b)

#define ENGINE_REGISTER(Type)                                                                      \
    const ::engine::TypeInfo& Type::StaticType() {                                                 \
        static const ::engine::TypeInfo& info =                                                    \
            ::engine::detail::MakeType<Type>(#Type, &Super::StaticType());                         \
        return info;                                                                               \
    }                                                                                              \
    [[maybe_unused]] static const ::engine::TypeInfo& ENGINE_CONCAT(engineRegistered_, __LINE__) = \
        Type::StaticType();                                                                        \
    void Type::Describe([[maybe_unused]] ::engine::TypeBuilder<Type>& t)

// Inside a plain struct that content reads: ENGINE_RECORD(Type); in a .cpp: ENGINE_REGISTER_RECORD(Type) {
// ... }
#define ENGINE_RECORD(Type)                        \
    static const ::engine::TypeInfo& StaticType(); \
    static void Describe(::engine::TypeBuilder<Type>& t)

#define ENGINE_REGISTER_RECORD(Type)                                                               \
    const ::engine::TypeInfo& Type::StaticType() {                                                 \
        static const ::engine::TypeInfo& info = ::engine::detail::MakeType<Type>(#Type, nullptr);  \
        return info;                                                                               \
    }                                                                                              \
    [[maybe_unused]] static const ::engine::TypeInfo& ENGINE_CONCAT(engineRegistered_, __LINE__) = \
        Type::StaticType();                                                                        \
    void Type::Describe([[maybe_unused]] ::engine::TypeBuilder<Type>& t)

}  // namespace engine
