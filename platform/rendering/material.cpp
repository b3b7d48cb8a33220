// Materials, their content files and the material library.
#include <fstream>
#include <map>
#include <sstream>

#include "platform/rendering.h"

namespace engine {

// ============================================================================
// COLOUR PROPERTIES
// ============================================================================

const Color* ColorProperties::Find(std::string_view name) const {
    for (auto& [n, c] : entries)
        if (n == name) return &c;
    return nullptr;
}

void ColorProperties::Set(std::string_view name, Color c) {
    for (auto& [n, value] : entries)
        if (n == name) {
            value = c;
            return;
        }
    entries.emplace_back(std::string(name), c);
}

void FieldCodec<ColorProperties>::Read(ColorProperties& out, const Json& v, ReadContext& ctx) {
    if (!v.is_object()) {
        ctx.Problem(std::string("expected an object of colours by property name, got ") +
                    detail::JsonTypeName(v));
        return;
    }
    out.entries.clear();
    for (auto it = v.begin(); it != v.end(); ++it) {
        detail::FieldScope scope(ctx, it.key());
        if (it.key().empty()) {
            ctx.Problem("a colour property needs a name");
            continue;
        }
        Color c;
        int before = ctx.problemCount();
        FieldCodec<Color>::Read(c, it.value(), ctx);
        if (ctx.problemCount() == before) out.Set(it.key(), c);
    }
}

Json FieldCodec<ColorProperties>::Write(const ColorProperties& v, WriteContext&) {
    Json o = Json::object();
    for (auto& [n, c] : v.entries)
        o[n] = c.ToHex();
    return o;
}

// ============================================================================
// MATERIAL
// ============================================================================

ENGINE_REGISTER_RECORD(Material) {
    t.Field("name", &Material::name_);
    t.Field("shader", &Material::shader_);
    t.Field("texture", &Material::texture_);
    t.Field("colors", &Material::colors_);
}

Material::Material(std::string name, Color color, ShaderKind shader)
    : name_(std::move(name)), shader_(shader) {
    colors_.Set("_Color", color);
}

Color Material::GetColor(std::string_view property) const {
    const Color* c = colors_.Find(property);
    return c ? *c : Color::white();
}

std::shared_ptr<Material> Material::Instantiate() const {
    auto copy = std::make_shared<Material>(*this);
    copy->name_ = name_ + " (Instance)";
    copy->assetPath_.clear();
    return copy;
}

namespace {

std::string FileStem(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

}  // namespace

std::shared_ptr<Material> ParseMaterial(const Json& json, const std::string& file,
                                        std::vector<ContentProblem>* problems) {
    std::vector<ContentProblem> local;
    ReadContext ctx;
    ctx.file = file;
    ctx.problems = problems ? problems : &local;
    auto m = std::make_shared<Material>();
    FieldCodec<Material>::Read(*m, json, ctx);
    if (!ctx.ok()) {
        if (!problems) detail::LogProblems(local);
        return nullptr;
    }
    if (m->name().empty()) m->set_name(FileStem(file));
    return m;
}

std::shared_ptr<Material> LoadMaterial(const std::string& path, std::vector<ContentProblem>* problems) {
    std::vector<ContentProblem> local;
    std::vector<ContentProblem>& out = problems ? *problems : local;
    Json json;
    std::shared_ptr<Material> m;
    if (detail::ReadAssetJson(path, json, out)) m = ParseMaterial(json, path, &out);
    if (m) m->set_assetPath(path);
    if (!problems) detail::LogProblems(local);
    return m;
}

// ============================================================================
// LIBRARY
// ============================================================================

namespace MaterialLibrary {
namespace {
struct Entry {
    std::shared_ptr<Material> material;
    std::vector<ContentProblem> problems;
};
std::map<std::string, Entry, std::less<>>& Cache() {
    static std::map<std::string, Entry, std::less<>> cache;
    return cache;
}
}  // namespace

std::shared_ptr<Material> Get(const std::string& path) {
    auto& cache = Cache();
    auto it = cache.find(path);
    if (it == cache.end()) {
        Entry e;
        e.material = LoadMaterial(path, &e.problems);
        if (!e.material) detail::LogProblems(e.problems);
        it = cache.emplace(path, std::move(e)).first;
    }
    return it->second.material;
}

const std::vector<ContentProblem>& ProblemsOf(const std::string& path) {
    static const std::vector<ContentProblem> none;
    auto& cache = Cache();
    auto it = cache.find(path);
    return it == cache.end() ? none : it->second.problems;
}

void Clear() {
    Cache().clear();
}
}  // namespace MaterialLibrary

void FieldCodec<std::shared_ptr<Material>>::Read(std::shared_ptr<Material>& out, const Json& v,
                                                 ReadContext& ctx) {
    out.reset();
    if (v.is_null()) return;
    if (v.is_string()) {
        const std::string path = v.get<std::string>();
        if (path.empty()) return;
        out = MaterialLibrary::Get(path);
        if (!out) {
            const auto& problems = MaterialLibrary::ProblemsOf(path);
            std::string why =
                problems.empty() ? std::string("it could not be read") : problems.front().ToString();
            if (problems.size() > 1) why += " (and " + std::to_string(problems.size() - 1) + " more)";
            ctx.Problem("cannot use material \"" + path + "\": " + why);
        }
        return;
    }
    if (v.is_object()) {
        auto m = std::make_shared<Material>();
        int before = ctx.problemCount();
        FieldCodec<Material>::Read(*m, v, ctx);
        if (ctx.problemCount() == before) out = std::move(m);
        return;
    }
    ctx.Problem(std::string("expected a material path or an inline material, got ") +
                detail::JsonTypeName(v));
}

Json FieldCodec<std::shared_ptr<Material>>::Write(const std::shared_ptr<Material>& v, WriteContext& ctx) {
    if (!v) return nullptr;
    if (!v->assetPath().empty()) return v->assetPath();
    return FieldCodec<Material>::Write(*v, ctx);
}

// ============================================================================
// CONTENT FILES
// ============================================================================

namespace detail {

bool IsSafeContentPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    if (path.find('\0') != std::string_view::npos) return false;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        std::string_view part =
            path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        if (part == "..") return false;
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    return true;
}

bool ReadAssetJson(const std::string& path, Json& out, std::vector<ContentProblem>& problems) {
    auto fail = [&](std::string message) {
        problems.push_back({path, "", "", "", std::move(message)});
        return false;
    };
    if (!IsSafeContentPath(path))
        return fail(
            "not a content path (expected a relative path inside the content folder, without \"..\")");
    const std::string full = Application::contentPath() + "/" + path;
    std::ifstream in(full, std::ios::binary);
    if (!in) return fail("cannot open the file (looked in " + Application::contentPath() + ")");
    std::ostringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    if (s.find_first_not_of(" \t\r\n") == std::string::npos)
        return fail("the file is empty (expected a JSON object)");
    try {
        out = Json::parse(s);
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        size_t close = what.find("] ");
        if (what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        return fail("invalid JSON: " + what);
    }
    return true;
}

void LogProblems(const std::vector<ContentProblem>& problems) {
    for (const ContentProblem& p : problems)
        Debug::LogError(p.ToString());
}

}  // namespace detail

}  // namespace engine
