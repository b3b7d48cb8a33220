// Materials and their colour properties.
#include "platform/rendering.h"

namespace engine {

// ============================================================================
// COLOUR PROPERTIES
// ============================================================================

const Color* ColorProperties::Find(std::string_view name) const {
    // The names are compared exactly, case included. The pointer leads into the vector, so it must
    // not be kept across a Set that adds an entry, which can move the storage.
    for (auto& [n, c] : entries)
        if (n == name) return &c;
    return nullptr;
}

void ColorProperties::Set(std::string_view name, Color c) {
    for (auto& [n, value] : entries)
        if (n == name) {
            // Overwriting in place keeps the property at its original position in the order.
            value = c;
            return;
        }
    entries.emplace_back(std::string(name), c);
}

// A value that is not an object leaves the existing colours untouched; an object replaces them all
// rather than merging.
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
        // The context counts problems across the whole read, so only a change in the count shows
        // that this colour failed. A bad colour is left out and the others are still read.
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
    t.Field("name", &Material::name_).Required();
    t.Field("shader", &Material::shader_);
    t.Field("texture", &Material::texture_);
    t.Field("colors", &Material::colors_);
}

Material::Material(std::string name, Color color, ShaderKind shader)
    : name_(std::move(name)), shader_(shader) {
    // Only this constructor stores a main colour. A default-constructed material has no entries,
    // and GetColor then answers white.
    colors_.Set("_Color", color);
}

Color Material::GetColor(std::string_view property) const {
    const Color* c = colors_.Find(property);
    return c ? *c : Color::white();
}

std::shared_ptr<Material> Material::Instantiate() const {
    // The copy holds its own colour list, so recolouring it leaves the original alone. Copying a
    // copy adds the suffix again: "Body (Instance) (Instance)".
    auto copy = std::make_shared<Material>(*this);
    copy->name_ = name_ + " (Instance)";
    return copy;
}

std::shared_ptr<Material> LoadMaterial(const std::string& name, std::vector<ContentProblem>* problems) {
    return Content::LoadAsset<Material>(name, problems);
}

std::shared_ptr<Material> ParseMaterial(const Json& json, const std::string& file,
                                        std::vector<ContentProblem>* problems) {
    // Filled only when the caller passes no list, so the loop below logs problems just in that
    // case; otherwise they are left for the caller to report.
    std::vector<ContentProblem> local;
    ReadContext ctx;
    ctx.file = file;
    ctx.component = Material::StaticType().name();
    ctx.problems = problems ? problems : &local;
    auto m = std::make_shared<Material>();
    FieldCodec<Material>::Read(*m, json, ctx);
    for (const ContentProblem& p : local)
        Debug::LogError(p.ToString());
    // A material with problems is dropped rather than returned half read.
    return ctx.ok() ? m : nullptr;
}

}  // namespace engine
