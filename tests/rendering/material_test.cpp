// Materials: content files, the library, renderer copies named "(Instance)".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rendering.h"

using namespace engine;

namespace {

// Puts the problems one to a line, for the message of a failed check.
std::string Join(const std::vector<ContentProblem>& problems) {
    std::string out;
    for (auto& p : problems)
        out += p.ToString() + "\n";
    return out;
}

// Points the content path at the test data for one scope. Path and cache are both global, and the
// cache is cleared on the way in and on the way out, so a material loaded from one folder is not
// handed out under the same name for the other.
class ContentFolder {
public:
    ContentFolder() : saved_(Application::contentPath()) {
        Application::SetContentPath(std::string(QUEN_TEST_DATA_DIR) + "/animation");
        Content::ClearCache();
    }
    ~ContentFolder() {
        Application::SetContentPath(saved_);
        Content::ClearCache();
    }

private:
    std::string saved_;
};

// What the game does with a renderer's copies: the asset name without " (Instance)".
std::string AssetNameOf(const Material& m) {
    std::string name = m.name();
    // Searches from the front, so "Highlight (Instance) (Instance)" is cut to "Highlight". A name
    // without the mark is returned whole.
    size_t at = name.find(" (Instance)");
    return at == std::string::npos ? name : name.substr(0, at);
}

}  // namespace

TEST(Material, ColoursByPropertyName) {
    Material m("Road", Color(0.2f, 0.2f, 0.2f));
    EXPECT_TRUE(m.HasColor("_Color"));
    EXPECT_EQ(m.color(), Color(0.2f, 0.2f, 0.2f));
    EXPECT_FALSE(m.HasColor("_EmissionColor"));
    // A colour that was not set reads as white, so HasColor is the way to tell it from one set to
    // white.
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color::white());
    m.SetColor("_EmissionColor", Color::red());
    m.set_color(Color::blue());
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color::red());
    EXPECT_EQ(m.color(), Color::blue());
    // set_color replaced the existing "_Color" entry instead of adding a third, and the entries
    // keep the order in which they were first set.
    ASSERT_EQ(m.colors().entries.size(), 2u);
    EXPECT_EQ(m.colors().entries[0].first, "_Color");
}

TEST(Material, ReadsItsContentFile) {
    ContentFolder folder;
    std::vector<ContentProblem> problems;
    auto m = LoadMaterial("materials/body.json", &problems);
    ASSERT_TRUE(m) << Join(problems);
    EXPECT_EQ(m->name(), "Body");
    EXPECT_EQ(m->shader(), ShaderKind::Lit);
    EXPECT_EQ(m->mainTexture(), "textures/skin.png");
    Color expected;
    ASSERT_TRUE(Color::FromHex("#d09060", expected));
    EXPECT_EQ(m->color(), expected);
    // Black shows that the file's value was read, as a missing colour would come back white.
    EXPECT_EQ(m->GetColor("_EmissionColor"), Color::black());
    EXPECT_EQ(m->assetPath(), "materials/body.json");

    auto plain = LoadMaterial("materials/plain.json", &problems);
    ASSERT_TRUE(plain) << Join(problems);
    EXPECT_EQ(plain->name(), "Plain");
    EXPECT_EQ(plain->color(), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(plain->shader(), ShaderKind::Lit);
    // Without a texture the path is an empty string.
    EXPECT_EQ(plain->mainTexture(), "");
}

TEST(Material, RejectsMalformedContent) {
    struct Case {
        const char* name;
        const char* json;
        const char* field;
        const char* message;
    };
    // Each entry breaks one rule. The field is the path to the bad value inside the file, such as
    // colors._Color, and it is empty when the document as a whole is wrong. The message is a part
    // of the text to look for, not the full wording.
    const Case cases[] = {
        {"not an object", R"("red")", "", "expected an object"},
        {"no name", R"({"shader": "Unlit"})", "name", "required"},
        {"unknown shader", R"({"name": "m", "shader": "Glossy"})", "shader", "unknown ShaderKind \"Glossy\""},
        {"unknown field", R"({"name": "m", "colour": "#ff0000"})", "colour", "unknown field"},
        {"colours not an object", R"({"name": "m", "colors": ["#ff0000"]})", "colors",
         "expected an object of colours"},
        {"bad colour", R"({"name": "m", "colors": {"_Color": "#ff00"}})", "colors._Color",
         "expected a colour"},
        {"colour with too many parts", R"({"name": "m", "colors": {"_Color": [1, 0, 0, 1, 1]}})",
         "colors._Color", "expected a colour"},
        {"texture not text", R"({"name": "m", "texture": 3})", "texture", "expected a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ContentProblem> problems;
        // A malformed file yields no material at all, not one filled in halfway.
        EXPECT_FALSE(ParseMaterial(Json::parse(c.json), "materials/x.json", &problems));
        ASSERT_FALSE(problems.empty());
        // The first problem is the one compared, so a case may report further ones after it.
        EXPECT_EQ(problems[0].field, c.field) << Join(problems);
        EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << Join(problems);
        EXPECT_EQ(problems[0].file, "materials/x.json");
    }
}

TEST(Material, FilesAreReadOnceAndBadOnesReported) {
    ContentFolder folder;
    auto a = LoadMaterial("materials/body.json");
    auto b = LoadMaterial("materials/body.json");
    ASSERT_TRUE(a);
    // The second load returns the same object from the cache, so a change made to it would be seen
    // by both holders.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->assetPath(), "materials/body.json");
    // A copy carries no asset path, as it no longer stands for the file.
    EXPECT_EQ(a->Instantiate()->assetPath(), "");
    LogCapture log;
    EXPECT_FALSE(LoadMaterial("materials/bad_shader.json"));
    // A name that climbs out of the content folder is refused for its form, with a different
    // message from that of a file with bad contents.
    EXPECT_FALSE(LoadMaterial("../../etc/passwd"));
    // This file does exist, but it describes another type, and the error names both the type found
    // and the type expected.
    EXPECT_FALSE(LoadMaterial("animators/walker.json"));
    EXPECT_EQ(log.Count(LogLevel::Error, "materials/bad_shader.json: Material.shader: unknown ShaderKind"),
              1);
    EXPECT_EQ(log.Count(LogLevel::Error, "not a content name"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "is a AnimatorController, expected a Material"), 1);
}

TEST(Material, ContentRefersToMaterialsByPathOrInline) {
    ContentFolder folder;
    std::vector<ContentProblem> problems;
    // File, object path and component make up the start of a problem's text; the full form is
    // checked further down.
    ReadContext ctx;
    ctx.file = "prefabs/car.json";
    ctx.objectPath = "Car/Body";
    ctx.component = "MeshRenderer";
    ctx.problems = &problems;
    std::vector<std::shared_ptr<Material>> ms;
    // The three forms an entry may take: a path to a file, a material written out in place, and
    // null.
    FieldCodec<std::vector<std::shared_ptr<Material>>>::Read(
        ms, Json::parse(R"(["materials/body.json", {"name": "Glass", "shader": "Transparent"}, null])"), ctx);
    EXPECT_TRUE(ctx.ok()) << Join(problems);
    ASSERT_EQ(ms.size(), 3u);
    // The path goes through the same cache as LoadMaterial, so both give one object.
    EXPECT_EQ(ms[0].get(), LoadMaterial("materials/body.json").get());
    EXPECT_EQ(ms[1]->name(), "Glass");
    EXPECT_EQ(ms[1]->shader(), ShaderKind::Transparent);
    // null keeps its place as an empty slot, so the entries after it would keep their index.
    EXPECT_FALSE(ms[2]);

    WriteContext wctx;
    // Writing mirrors reading: a material with an asset path is written as that path, one made
    // inline as an object, and an empty slot as null.
    Json written = FieldCodec<std::vector<std::shared_ptr<Material>>>::Write(ms, wctx);
    EXPECT_EQ(written[0], Json("materials/body.json"));
    EXPECT_EQ(written[1]["name"], Json("Glass"));
    EXPECT_TRUE(written[2].is_null());

    // Adds "materials" to the field path for as long as the scope lives, so the entries below are
    // reported as materials[0] and materials[1].
    detail::FieldScope scope(ctx, "materials");
    // Reading goes on after a bad entry, so the missing file and the number are both reported.
    FieldCodec<std::vector<std::shared_ptr<Material>>>::Read(
        ms, Json::parse(R"(["materials/missing.json", 5])"), ctx);
    ASSERT_EQ(problems.size(), 2u);
    // rfind with position 0 can match at the start alone, so this checks that the text begins with
    // the whole location.
    EXPECT_EQ(
        problems[0].ToString().rfind(
            "prefabs/car.json: Car/Body.MeshRenderer.materials[0]: materials/missing.json: cannot be read",
            0),
        0u)
        << problems[0].ToString();
    EXPECT_EQ(problems[1].field, "materials[1]");
}

TEST(Material, APrefabNamesItsRenderersMaterials) {
    ContentFolder folder;
    Engine engine;
    std::vector<ContentProblem> problems;
    // The mesh is given by its enum name and the material by its path, and both must arrive in the
    // component's fields.
    auto go = Content::BuildDetached(Json::parse(R"({"name": "Crate", "components": [
        {"type": "MeshRenderer", "mesh": "Box", "materials": ["materials/body.json"], "castShadows": false}]})"),
                                     "prefabs/crate.json", problems);
    ASSERT_TRUE(go) << Join(problems);
    auto* r = go->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mesh, PrimitiveMesh::Box);
    EXPECT_FALSE(r->castShadows);
    ASSERT_EQ(r->sharedMaterials.size(), 1u);
    // sharedMaterial() is the first entry of sharedMaterials.
    EXPECT_EQ(r->sharedMaterial()->name(), "Body");
}

TEST(RendererMaterials, CopiesAreNamedInstanceAndMadeOnce) {
    Engine engine;
    auto body = std::make_shared<Material>("Body", Color::white());
    auto skin = std::make_shared<Material>("Skin", Color::white());
    auto* a = GameObject::Create("A")->AddComponent<SkinnedMeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<SkinnedMeshRenderer>();
    // Both renderers point at the same two materials, so a change that leaked out of A's copies
    // would show up in B.
    a->sharedMaterials = {body, skin};
    b->sharedMaterials = {body, skin};
    EXPECT_EQ(a->sharedMaterial(), body.get());  // no copy before it is asked for

    // The first call to materials() makes the copies and puts them into the renderer's slots; from
    // then on sharedMaterial() returns the copy as well.
    const auto& mine = a->materials();
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0]->name(), "Body (Instance)");
    EXPECT_EQ(mine[1]->name(), "Skin (Instance)");
    EXPECT_TRUE(a->IsOwnInstance(mine[0].get()));
    // The original is not the renderer's own, although the copy was made from it.
    EXPECT_FALSE(a->IsOwnInstance(body.get()));
    Material* first = mine[0].get();
    EXPECT_EQ(a->materials()[0].get(), first);  // the same copies every time
    EXPECT_EQ(a->material(), first);
    EXPECT_EQ(a->sharedMaterial(), first);

    // Recolour by asset name, as the game does; only renderer A changes.
    for (const auto& m : a->materials())
        if (AssetNameOf(*m) == "Skin") m->set_color(Color(0.8f, 0.6f, 0.4f));
    EXPECT_EQ(a->materials()[1]->color(), Color(0.8f, 0.6f, 0.4f));
    // The original and B's slot are still white, so the colour went to A's copy alone.
    EXPECT_EQ(skin->color(), Color::white());
    EXPECT_EQ(b->sharedMaterials[1]->color(), Color::white());
    EXPECT_EQ(b->materials()[1]->name(), "Skin (Instance)");
    // B makes copies of its own with the same names, so names do not tell two renderers' copies
    // apart.
    EXPECT_NE(b->materials()[1].get(), a->materials()[1].get());
}

TEST(RendererMaterials, SwappingInASharedMaterialAndCopyingAgain) {
    Engine engine;
    auto idle = std::make_shared<Material>("Highlight", Color::yellow());
    auto active = std::make_shared<Material>("HighlightActive", Color::green());
    auto* r = GameObject::Create("Marker")->AddComponent<MeshRenderer>();
    // With no materials there is nothing to copy, and the result is null instead of a new default
    // material.
    EXPECT_EQ(r->material(), nullptr);
    r->SetMaterial(idle);
    EXPECT_EQ(r->sharedMaterial(), idle.get());
    // Replaces the first slot instead of adding one, so the size stays 1.
    r->SetMaterial(active);
    EXPECT_EQ(r->sharedMaterial(), active.get());
    EXPECT_EQ(r->sharedMaterials.size(), 1u);
    Material* copy = r->material();
    EXPECT_EQ(copy->name(), "HighlightActive (Instance)");
    EXPECT_EQ(copy->color(), Color::green());
    // Setting a shared material throws out the copy in the slot, and the next material() call
    // copies the new one.
    r->SetMaterial(idle);
    EXPECT_EQ(r->material()->name(), "Highlight (Instance)");
    // A copy of a copy keeps both marks, and the first one is what the game cuts at.
    auto* other = GameObject::Create("Other")->AddComponent<MeshRenderer>();
    // The slot holds r's copy at this point. It is not the other renderer's own instance, so
    // material() copies it once more.
    other->SetMaterial(r->sharedMaterials[0]);
    EXPECT_EQ(other->material()->name(), "Highlight (Instance) (Instance)");
    EXPECT_EQ(AssetNameOf(*other->material()), "Highlight");
}

TEST(RendererMaterials, DrawItemsFollowTheMeshAndTheBones) {
    Engine engine;
    GameObject* person = GameObject::Create("Person");
    person->transform().SetPosition({10, 0, 0});
    GameObject* head = GameObject::Create("Head", &person->transform());
    // Local to the person, so the head stands at (10, 2, 0) in the world.
    head->transform().SetLocalPosition({0, 2, 0});
    auto* skin = person->AddComponent<SkinnedMeshRenderer>();
    skin->sharedMaterials = {std::make_shared<Material>("Body"), std::make_shared<Material>("Face")};
    // Names no bone, so it follows the renderer's own object, and its material index is left at
    // the default, which picks "Body".
    SkinnedPart torso;
    torso.mesh = PrimitiveMesh::Capsule;
    SkinnedPart face;
    face.bone = "Head";
    face.mesh = PrimitiveMesh::Sphere;
    face.material = 1;
    // Offset and size are relative to the bone: the centre ends up at 2 + 0.1 = 2.1 in height, and
    // a unit vector along x comes out 0.5 long.
    face.center = {0, 0.1f, 0};
    face.size = {0.5f, 0.5f, 0.5f};
    SkinnedPart lost;
    // No child has this name, so the part has nothing to follow.
    lost.bone = "Tail";
    skin->parts = {torso, face, lost};

    auto* box = GameObject::Create("Crate")->AddComponent<MeshRenderer>();
    box->mesh = PrimitiveMesh::Box;

    std::vector<DrawItem> items;
    RenderingSystem::Get().CollectDrawItems(items);
    ASSERT_EQ(items.size(), 3u);  // the part on a missing bone is skipped
    EXPECT_EQ(items[0].mesh, PrimitiveMesh::Capsule);
    EXPECT_EQ(items[0].material->name(), "Body");
    EXPECT_EQ(items[1].mesh, PrimitiveMesh::Sphere);
    EXPECT_EQ(items[1].material->name(), "Face");
    Vector3 faceCentre = items[1].localToWorld.MultiplyPoint3x4(Vector3::zero());
    EXPECT_NEAR(faceCentre.x, 10, 1e-5f);
    EXPECT_NEAR(faceCentre.y, 2.1f, 1e-5f);
    // MultiplyVector leaves the position out, so this measures the scale alone.
    EXPECT_NEAR(items[1].localToWorld.MultiplyVector({1, 0, 0}).x, 0.5f, 1e-5f);
    // The crate was given no material and is still drawn; a backend has to be ready for a null
    // one.
    EXPECT_EQ(items[2].material, nullptr);

    box->set_enabled(false);
    // Emptied before the second call so that the count covers that call's items alone.
    items.clear();
    RenderingSystem::Get().CollectDrawItems(items);
    EXPECT_EQ(items.size(), 2u);
    // The box is disabled already, so once the person is inactive no renderer is left in the list.
    person->SetActive(false);
    EXPECT_TRUE(RenderingSystem::Get().renderers().empty());
}

TEST(RendererMaterials, ContentChecksMaterialIndicesOfParts) {
    auto r = std::make_unique<SkinnedMeshRenderer>();
    r->sharedMaterials = {std::make_shared<Material>("Body")};
    SkinnedPart p;
    // One material allows index 0 alone, so 1 is just past the end.
    p.material = 1;
    r->parts = {p};
    std::vector<ContentProblem> problems;
    CheckContext ctx;
    ctx.problems = &problems;
    SkinnedMeshRenderer::StaticType().RunChecks(static_cast<const Component*>(r.get()), ctx);
    ASSERT_EQ(problems.size(), 1u);
    // The field names the part by its index, so a mistake in a long list can be found.
    EXPECT_EQ(problems[0].field, "parts[0].material");
}
