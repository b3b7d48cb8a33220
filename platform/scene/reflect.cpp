// Type registry, enumeration names, value codecs and the read/write contexts.
#include <fmt/format.h>

#include <cmath>
#include <map>

#include "platform/scene.h"

namespace engine {

// ============================================================================
// PROBLEMS AND CONTEXTS
// ============================================================================

std::string ContentProblem::ToString() const {
    // Joins the parts that are present: file "a.json", object "Root/Lamp", component "Light" and
    // field "color" give "a.json: Root/Lamp.Light.color: " and the message.
    std::string where = objectPath;
    if (!component.empty()) where += (where.empty() ? "" : ".") + component;
    if (!field.empty()) where += (where.empty() ? "" : ".") + field;
    std::string out = file.empty() ? std::string("<content>") : file;
    if (!where.empty()) out += ": " + where;
    return out + ": " + message;
}

// Names are joined with dots but list indices are not: the stack "points", "[2]", "x" gives
// "points[2].x".
std::string ReadContext::FieldPath() const {
    std::string out;
    for (const std::string& f : fieldStack) {
        if (!out.empty() && !f.empty() && f[0] != '[') out += '.';
        out += f;
    }
    return out;
}

// Counts even when there is no list to collect into, because readers detect a failure by comparing
// problemCount() before and after a call.
void ReadContext::Problem(std::string message) {
    ++problemCount_;
    if (problems) problems->push_back({file, objectPath, component, FieldPath(), std::move(message)});
}

// Copies the file, object and field path now; by the time the reference is bound, the context will
// have moved on and could no longer say where it came from.
void ReadContext::DeferReference(std::string path, Binder bind) {
    pending_.push_back(
        {std::move(path), std::move(bind), base, file, objectPath, component, FieldPath(), sceneLevel});
}

void CheckContext::Problem(std::string field, std::string message) {
    ++count_;
    if (problems) problems->push_back({file, objectPath, component, std::move(field), std::move(message)});
}

// Names a target relative to root: for a Light on object A below Lamps below root the result is
// "Lamps/A#Light". A target outside root's tree is put into externals and written as its index
// there, such as "@ext:0".
std::string WriteContext::PathOf(const Object* target) {
    if (!target) return {};
    const GameObject* go = dynamic_cast<const GameObject*>(target);
    const Component* comp = dynamic_cast<const Component*>(target);
    if (comp) go = &comp->gameObject();
    bool inside = false;
    std::string path;
    if (go && root) {
        for (const GameObject* g = go; g; g = g->parent()) {
            if (g == root) {
                inside = true;
                break;
            }
            path = path.empty() ? g->name() : g->name() + "/" + path;
        }
    }
    if (!inside) {
        // The same target gets the same index again. Written indices refer to positions, so
        // entries of externals must not be reordered or removed.
        for (size_t i = 0; i < externals.size(); ++i)
            if (externals[i] == target) return "@ext:" + std::to_string(i);
        externals.push_back(const_cast<Object*>(target));
        return "@ext:" + std::to_string(externals.size() - 1);
    }
    // A transform gets no suffix, so a bare path can stand for the object or its transform.
    if (comp && !dynamic_cast<const Transform*>(comp)) path += "#" + comp->GetTypeInfo().name();
    return path;
}

// ============================================================================
// ENUMERATIONS
// ============================================================================

EnumInfo::EnumInfo(const char* name, const char* list) : name_(name) {
    // Parses the text of an enum body and numbers it as C++ does: "A = 1, B, C = 0x10, D" gives 1,
    // 2, 16 and 17.
    std::string s(list);
    int next = 0;
    size_t pos = 0;
    auto trim = [](std::string t) {
        size_t a = t.find_first_not_of(" \t\n\r");
        size_t b = t.find_last_not_of(" \t\n\r");
        return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
    };
    while (pos <= s.size()) {
        size_t comma = s.find(',', pos);
        std::string item = trim(s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        // One past the size ends the loop after the last item, as the condition lets pos equal the
        // size. The empty item after a trailing comma is skipped below.
        pos = comma == std::string::npos ? s.size() + 1 : comma + 1;
        if (item.empty()) continue;
        size_t eq = item.find('=');
        std::string n = trim(item.substr(0, eq));
        int value = next;
        if (eq != std::string::npos)
            value = static_cast<int>(std::stol(trim(item.substr(eq + 1)), nullptr, 0));
        entries_.emplace_back(n, value);
        next = value + 1;
    }
}

// When two names share a value, the one listed first wins. A value without a name comes back as
// its digits.
std::string EnumInfo::NameOf(int value) const {
    for (auto& [n, v] : entries_)
        if (v == value) return n;
    return std::to_string(value);
}

// The match is exact, including case. On failure value keeps what it held, which ReadEnum passes
// on to its own caller.
bool EnumInfo::ValueOf(std::string_view n, int& value) const {
    for (auto& [en, v] : entries_)
        if (en == n) {
            value = v;
            return true;
        }
    return false;
}

// Only listed values count: with 1 and 2 in the list, a combined 3 is invalid unless it is listed
// as well.
bool EnumInfo::IsValid(int value) const {
    for (auto& [n, v] : entries_)
        if (v == value) return true;
    return false;
}

// ============================================================================
// TYPES
// ============================================================================

TypeInfo::TypeInfo(std::string name, const TypeInfo* base, bool isComponent)
    : name_(std::move(name)), base_(base), isComponent_(isComponent) {}

// Compares addresses, so a type must have a single TypeInfo. The overload below compares names
// instead, for callers that have only text.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        if (t == &other) return true;
    return false;
}

bool TypeInfo::IsA(std::string_view otherName) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        if (t->name_ == otherName) return true;
    return false;
}

// Searches from the most derived type upwards, so a derived field hides a base field of the same
// name.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        for (const FieldInfo& f : t->fields_)
            if (f.name == n) return &f;
    return nullptr;
}

// Base fields come first, then those of derived types, in the order of declaration within a type.
// A hidden base field is listed too, ahead of the one that hides it.
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base_)
        chain.push_back(t);
    std::vector<const FieldInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const FieldInfo& f : (*it)->fields_)
            out.push_back(&f);
    return out;
}

std::unique_ptr<Component> TypeInfo::CreateComponent() const {
    return create_ ? create_() : nullptr;
}

// Checks of the base run before those of the derived type, the same order as AllFields.
void TypeInfo::RunChecks(const void* self, CheckContext& ctx) const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base_)
        chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& check : (*it)->checks_)
            check(self, ctx);
}

namespace {
// A static inside a function is built on first use, so limits can be set from static initialisers
// of other files whatever order these run in.
std::map<std::pair<std::string, std::string>, ValueLimit, std::less<>>& Limits() {
    static std::map<std::pair<std::string, std::string>, ValueLimit, std::less<>> m;
    return m;
}
}  // namespace

// A second call for the same type and field replaces the earlier limit.
void SetValueLimit(std::string typeName, std::string field, double lo, double hi, std::string unit) {
    Limits()[{std::move(typeName), std::move(field)}] = ValueLimit{lo, hi, std::move(unit)};
}

const ValueLimit* FindValueLimit(std::string_view typeName, std::string_view field) {
    auto& m = Limits();
    auto it = m.find(std::make_pair(std::string(typeName), std::string(field)));
    return it == m.end() ? nullptr : &it->second;
}

// The limit nearest to the given type wins, so a derived type can narrow or widen one set for its
// base. The early return spares the two strings built per level when no limits exist.
const ValueLimit* FindValueLimit(const TypeInfo* type, std::string_view field) {
    if (Limits().empty()) return nullptr;
    for (const TypeInfo* t = type; t; t = t->base())
        if (const ValueLimit* l = FindValueLimit(t->name(), field)) return l;
    return nullptr;
}

namespace TypeRegistry {
namespace {
std::map<std::string, const TypeInfo*, std::less<>>& Map() {
    static std::map<std::string, const TypeInfo*, std::less<>> m;
    return m;
}
}  // namespace
void Register(const TypeInfo& info) {
    // Keeps only the address, so the TypeInfo must outlive the registry's use. A later type with
    // the same name takes the place of the earlier one.
    Map()[info.name()] = &info;
}
const TypeInfo* Find(std::string_view name) {
    auto& m = Map();
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}
std::vector<const TypeInfo*> All() {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : Map())
        out.push_back(t);
    return out;
}
}  // namespace TypeRegistry

// ============================================================================
// CODECS
// ============================================================================

namespace detail {

const char* JsonTypeName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
}

void ReadBool(const Json& v, bool& out, ReadContext& ctx) {
    if (v.is_boolean())
        out = v.get<bool>();
    else
        ctx.Problem(std::string("expected true or false, got ") + JsonTypeName(v));
}

// Null is accepted and empties the string; any other type is reported and leaves out as it was.
void ReadString(const Json& v, std::string& out, ReadContext& ctx) {
    if (v.is_string())
        out = v.get<std::string>();
    else if (v.is_null())
        out.clear();
    else
        ctx.Problem(std::string("expected a string, got ") + JsonTypeName(v));
}

// Accepts a listed name or a listed number. False means that a problem was reported and out is
// unchanged.
bool ReadEnum(const EnumInfo& info, const Json& v, int& out, ReadContext& ctx) {
    if (v.is_string()) {
        if (info.ValueOf(v.get<std::string>(), out)) return true;
        std::string names;
        for (auto& [n, val] : info.entries())
            names += (names.empty() ? "" : ", ") + n;
        ctx.Problem("unknown " + info.name() + " \"" + v.get<std::string>() + "\" (expected one of " + names +
                    ")");
        return false;
    }
    if (v.is_number_integer()) {
        // Must precede the signed read: 18446744073709551615 would turn into -1 there and could
        // match a listed value.
        if (v.is_number_unsigned() &&
            v.get<unsigned long long>() > static_cast<unsigned long long>(INT32_MAX)) {
            ctx.Problem("no " + info.name() + " has the value " + v.dump());
            return false;
        }
        long long x = v.get<long long>();
        if (x >= INT32_MIN && x <= INT32_MAX && info.IsValid(static_cast<int>(x))) {
            out = static_cast<int>(x);
            return true;
        }
        ctx.Problem("no " + info.name() + " has the value " + std::to_string(x));
        return false;
    }
    ctx.Problem("expected a " + info.name() + " name, got " + JsonTypeName(v));
    return false;
}

// False has two meanings: null or an empty string is no name and is not reported, while a value of
// another type is.
bool ReadName(const Json& v, std::string& out, ReadContext& ctx, const char* what) {
    if (v.is_null()) return false;
    if (!v.is_string()) {
        ctx.Problem(std::string("expected ") + what + ", got " + JsonTypeName(v));
        return false;
    }
    out = v.get<std::string>();
    return !out.empty();
}

// size is written only when the result is true.
bool IsList(const Json& v, ReadContext& ctx, size_t& size) {
    if (!v.is_array()) {
        ctx.Problem(std::string("expected a list, got ") + JsonTypeName(v));
        return false;
    }
    size = v.size();
    return true;
}

bool IsObject(const Json& v) {
    return v.is_object();
}
const Json& At(const Json& v, size_t i) {
    return v[i];
}
Json FromBool(bool v) {
    return Json(v);
}
Json FromInt(long long v) {
    return Json(v);
}
Json FromFloat(double v) {
    return Json(v);
}
Json FromString(const std::string& v) {
    return Json(v);
}
Json FromFloats(const float* v, int n) {
    Json a = Json::array();
    for (int i = 0; i < n; ++i)
        a.push_back(v[i]);
    return a;
}
Json NewList() {
    return Json::array();
}
Json NullValue() {
    return Json();
}
void Append(Json& list, Json&& value) {
    list.push_back(std::move(value));
}

void ReadDouble(const Json& v, double& out, ReadContext& ctx) {
    if (!v.is_number()) {
        ctx.Problem(std::string("expected a number, got ") + JsonTypeName(v));
        return;
    }
    double d = v.get<double>();
    if (!std::isfinite(d)) {
        ctx.Problem("expected a finite number");
        return;
    }
    out = d;
}

// ReadDouble returns nothing, so its failure shows only in the problem count. On failure out keeps
// its value.
void ReadFloat(const Json& v, float& out, ReadContext& ctx) {
    double d = 0;
    int before = ctx.problemCount();
    ReadDouble(v, d, ctx);
    if (ctx.problemCount() != before) return;
    // Slightly below the largest float, about 3.4e38, so the cast below cannot overflow.
    if (std::fabs(d) > 3.0e38) {
        ctx.Problem("number out of range: " + v.dump());
        return;
    }
    out = static_cast<float>(d);
}

// Both bounds are inclusive. A float is taken when it is whole, so 3.0 reads as 3 while 3.5 is
// reported.
void ReadInt(const Json& v, long long lo, long long hi, long long& out, ReadContext& ctx) {
    if (v.is_number_integer()) {
        // Compared as unsigned first, because a value above 2^63 - 1 would become negative in the
        // signed read and might pass the range test.
        if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(hi)) {
            ctx.Problem("integer out of range: " + v.dump());
            return;
        }
        long long x = v.get<long long>();
        if (x < lo || x > hi) {
            ctx.Problem("integer out of range: " + v.dump());
            return;
        }
        out = x;
        return;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // hi + 1 is exact where hi itself would round up (2^63 - 1 becomes 2^63).
        if (std::isfinite(d) && d == std::floor(d) && d >= static_cast<double>(lo) &&
            d < static_cast<double>(hi) + 1.0) {
            // With hi 2147483647, 2147483647.0 gets here and 2147483648.0 does not, so the cast
            // stays in range.
            out = static_cast<long long>(d);
            return;
        }
        ctx.Problem("expected a whole number, got " + v.dump());
        return;
    }
    ctx.Problem(std::string("expected an integer, got ") + JsonTypeName(v));
}

// Takes minN to n numbers. Entries past the end of the list keep what the caller put there, and a
// bad number leaves its own entry alone while the others are still written.
void ReadFloats(const Json& v, float* out, int n, int minN, ReadContext& ctx, const char* what) {
    if (!v.is_array() || static_cast<int>(v.size()) < minN || static_cast<int>(v.size()) > n) {
        ctx.Problem(std::string("expected ") + what + ", got " +
                    (v.is_array() ? "a list of " + std::to_string(v.size()) : std::string(JsonTypeName(v))));
        return;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        FieldScope scope(ctx, "[" + std::to_string(i) + "]");
        ReadFloat(v[i], out[i], ctx);
    }
}

// Goes down into lists and objects, so a limit on a vector field applies to its components. Bounds
// are inclusive; strings, booleans and null are passed over.
void CheckValueLimit(const ValueLimit& limit, const Json& v, ReadContext& ctx) {
    if (v.is_number()) {
        const double x = v.get<double>();
        if (std::isfinite(x) && x >= limit.lo && x <= limit.hi) return;
        ctx.Problem(fmt::format("must be within {:g}..{:g}{}{}, is {:.10g}", limit.lo, limit.hi,
                                limit.unit.empty() ? "" : " ", limit.unit, x));
        return;
    }
    if (!v.is_array() && !v.is_object()) return;
    // One report a field: a long list of wrong numbers says the same thing each time.
    const int before = ctx.problemCount();
    for (const Json& item : v) {
        CheckValueLimit(limit, item, ctx);
        // With the limit 0..10, the list [1, 20, 30] reports 20 and stops.
        if (ctx.problemCount() != before) return;
    }
}

// Goes on after a problem, so one pass reports what is wrong in several fields. Fields missing
// from the object keep the value they have in self.
void ReadRecordFields(const TypeInfo& type, void* self, const Json& v, ReadContext& ctx) {
    if (!v.is_object()) {
        ctx.Problem("expected an object with the fields of " + type.name() + ", got " + JsonTypeName(v));
        return;
    }
    for (auto it = v.begin(); it != v.end(); ++it) {
        const FieldInfo* f = type.FindField(it.key());
        FieldScope scope(ctx, it.key());
        if (!f) {
            ctx.Problem("unknown field of " + type.name());
            continue;
        }
        // The limit is tested only if the read itself was clean, which avoids two reports for one
        // value. A value outside its limit has already been stored by then; the report does not
        // undo it.
        const int before = ctx.problemCount();
        f->read(self, it.value(), ctx);
        if (const ValueLimit* limit = FindValueLimit(&type, it.key()); limit && ctx.problemCount() == before)
            CheckValueLimit(*limit, it.value(), ctx);
    }
    // A field given as null counts as missing. contains() is asked first because a const lookup of
    // an absent key is not allowed.
    for (const FieldInfo* f : type.AllFields())
        if (f->required && (!v.contains(f->name) || v[f->name].is_null())) {
            FieldScope scope(ctx, f->name);
            ctx.Problem("required, missing");
        }
}

// AllFields lists base types first, so where a derived field has the name of a base field, its
// value is the one that remains.
Json WriteRecordFields(const TypeInfo& type, const void* self, WriteContext& ctx) {
    Json o = Json::object();
    for (const FieldInfo* f : type.AllFields())
        o[f->name] = f->write(self, ctx);
    return o;
}

// Returns the first match in component order. Derived types match too, so asking for "Component"
// gives the first live component.
Component* FindComponentByTypeName(GameObject* go, std::string_view typeName) {
    for (size_t i = 0; i < go->componentCount(); ++i) {
        Component* c = go->componentAt(i);
        if (c->alive() && c->GetTypeInfo().IsA(typeName)) return c;
    }
    return nullptr;
}

}  // namespace detail

void FieldCodec<Color>::Read(Color& out, const Json& v, ReadContext& ctx) {
    if (v.is_string()) {
        if (!Color::FromHex(v.get<std::string>(), out))
            ctx.Problem("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + v.dump());
        return;
    }
    // Read into a temporary, so a single bad channel leaves the old colour whole. Alpha starts at
    // 1 for lists of three: [1, 0.5, 0] becomes 1, 0.5, 0, 1.
    float c[4] = {0, 0, 0, 1};
    int before = ctx.problemCount();
    detail::ReadFloats(v, c, 4, 3, ctx, "a colour [r, g, b] or [r, g, b, a]");
    if (ctx.problemCount() == before) out = {c[0], c[1], c[2], c[3]};
}

}  // namespace engine
