// Level pictures: where they live, whether they are current, rendering them in
// a scene of their own, and the colours of a level's placeholder.
#include "game/level/level_pictures.h"

#include <fmt/format.h>

#include <filesystem>
#include <map>

#include "game/level/action_area.h"
#include "game/level/camera_framing.h"
#include "game/level/level.h"
#include "platform/content.h"
#include "platform/log.h"
#include "platform/storage.h"

namespace game {

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr const char* kFolder = "level_pictures";
int rendered = 0;

std::string FileName(int idLevel) {
    return fmt::format("{}/level_{:02}.png", kFolder, idLevel);
}

std::string LevelFileOf(const LevelInfo& level) {
    return level.LevelPrefab ? Content::ResolvePath(level.LevelPrefab->path()) : std::string();
}

// Drawn at twice the size and halved, so that thin lines and edges stay smooth.
PixelImage Halve(const PixelImage& big) {
    PixelImage out;
    out.width = big.width / 2;
    out.height = big.height / 2;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += big.pixels[(static_cast<size_t>(2 * y + dy) * big.width + 2 * x + dx) * 3 + c];
                out.pixels[(static_cast<size_t>(y) * out.width + x) * 3 + c] =
                    static_cast<std::uint8_t>(sum / 4);
            }
    return out;
}

// ---- The colours of a level, read from its content without building it. ----

bool HasComponent(const Json& node, std::string_view type, const Json** found = nullptr) {
    auto it = node.find("components");
    if (it == node.end() || !it->is_array()) return false;
    for (const Json& c : *it)
        if (c.is_object() && c.value("type", std::string()) == type) {
            if (found) *found = &c;
            return true;
        }
    return false;
}

// Calls `visit` on a node and everything below it, entering the templates it
// instantiates; stops when `visit` returns true.
bool Walk(const Json& node, const std::function<bool(const Json&)>& visit, int depth = 0) {
    if (!node.is_object() || depth > 32) return false;
    if (visit(node)) return true;
    if (auto p = node.find("prefab"); p != node.end() && p->is_string())
        if (auto prefab = Content::LoadPrefab(p->get<std::string>()))
            if (Walk(prefab->tree(), visit, depth + 1)) return true;
    if (auto children = node.find("children"); children != node.end() && children->is_array())
        for (const Json& child : *children)
            if (Walk(child, visit, depth + 1)) return true;
    return false;
}

// The main colour of the first mesh below the decoration named `name` (Road, Sidewalk).
bool DecorationColour(const Json& tree, const std::string& name, Color& out) {
    return Walk(tree, [&](const Json& node) {
        const Json* decoration = nullptr;
        if (!HasComponent(node, "DecorateObjectGame", &decoration) ||
            decoration->value("NameObject", std::string()) != name)
            return false;
        return Walk(node, [&](const Json& part) {
            const Json* mesh = nullptr;
            if (!HasComponent(part, "MeshRenderer", &mesh)) return false;
            auto materials = mesh->find("materials");
            if (materials == mesh->end() || !materials->is_array() || materials->empty() ||
                !materials->front().is_string())
                return false;
            auto material = Content::LoadAsset<Material>(materials->front().get<std::string>());
            if (!material) return false;
            out = material->color();
            return true;
        });
    });
}

bool SkyColour(Color& out) {
    Json scene;
    if (!Content::ReadJson(LevelPictures::kScene, scene, nullptr)) return false;
    auto objects = scene.find("objects");
    if (objects == scene.end() || !objects->is_array()) return false;
    for (const Json& node : *objects) {
        const Json* camera = nullptr;
        if (!HasComponent(node, "Camera", &camera)) continue;
        auto background = camera->find("backgroundColor");
        if (background == camera->end()) continue;
        ReadContext ctx;
        FieldCodec<Color>::Read(out, *background, ctx);
        return ctx.ok();
    }
    return false;
}

// The root objects of the game scene that carry a camera, a light or a mesh, built
// into the current scene.
bool BuildScenery(std::string& why) {
    Json scene;
    std::vector<ContentProblem> problems;
    if (!Content::ReadJson(LevelPictures::kScene, scene, &problems)) {
        why = problems.empty() ? fmt::format("{} cannot be read", LevelPictures::kScene)
                               : problems.front().ToString();
        return false;
    }
    auto objects = scene.find("objects");
    if (objects == scene.end() || !objects->is_array()) {
        why = fmt::format("{} lists no objects", LevelPictures::kScene);
        return false;
    }
    for (const Json& node : *objects) {
        if (!HasComponent(node, "Camera") && !HasComponent(node, "Light") &&
            !HasComponent(node, "MeshRenderer"))
            continue;
        auto built = Content::BuildDetached(node, LevelPictures::kScene, problems);
        if (!built) {
            why = problems.empty() ? fmt::format("{} cannot be built", LevelPictures::kScene)
                                   : problems.front().ToString();
            return false;
        }
        GameObject::Attach(std::move(built));
    }
    return true;
}

}  // namespace

namespace LevelPictures {

std::string FileOf(int idLevel) {
    std::string folder = Storage::DataFolder();
    if (folder.empty()) return {};
    if (folder.back() != '/') folder += '/';
    return folder + FileName(idLevel);
}

bool IsCurrent(const LevelInfo& level) {
    const std::string picture = FileOf(level.idLevel), source = LevelFileOf(level);
    std::error_code ec, ec2;
    if (picture.empty() || source.empty()) return false;
    auto pictureTime = fs::last_write_time(picture, ec);
    auto sourceTime = fs::last_write_time(source, ec2);
    return !ec && !ec2 && pictureTime >= sourceTime;
}

std::string SpriteOf(const LevelInfo& level) {
    if (!Rendering::backend() || !IsCurrent(level)) return {};
    return "data:" + FileName(level.idLevel);
}

bool Render(const LevelInfo& level, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (!Rendering::backend()) return fail("nothing renders in this run");
    const std::string path = FileOf(level.idLevel);
    if (path.empty() || !Storage::CreateFolders(fs::path(path).parent_path().string()))
        return fail("no data folder to keep the picture in");

    PixelImage image;
    {
        // A scene of its own, so that nothing of the running game sees the level:
        // the game scene's scenery (its camera, light and ground, none of its managers,
        // controllers or screens) and the level set up in it as for play; no frame
        // runs, so nothing moves, plays or starts.
        Engine stage;
        std::string why;
        if (!BuildScenery(why)) return fail(why);
        if (!level.LevelPrefab) return fail("the level has no LevelPrefab");
        std::vector<ContentProblem> problems;
        GameObject* go = Content::Instantiate(*level.LevelPrefab, nullptr, &problems);
        Level* root = go ? go->GetComponent<Level>() : nullptr;
        if (!root)
            return fail(problems.empty() ? level.LevelPrefab->path() + " has no Level on its root"
                                         : problems.front().ToString());
        root->InitLevel();
        Camera* camera = Camera::main();
        if (!camera) return fail(fmt::format("{} has no main camera", kScene));
        // Framed as the game frames the level, for the picture's shape; no bars lie
        // over a picture, so it keeps only the side margin all round.
        if (CameraFraming* framing = camera->GetComponent<CameraFraming>()) {
            framing->marginTop = framing->marginBottom = framing->marginSide;
            CameraFraming::Fit fit;
            if (framing->FitTo(ActionArea::ViewTargets(*root), camera->transform().rotation(),
                               static_cast<float>(kWidth) / static_cast<float>(kHeight),
                               camera->nearClipPlane, fit)) {
                camera->transform().SetPosition(fit.position);
                camera->fieldOfView = fit.fieldOfView;
            }
        }
        PixelImage big = camera->RenderToImage(2 * kWidth, 2 * kHeight);
        if (big.width != 2 * kWidth || big.height != 2 * kHeight)
            return fail("the level could not be rendered");
        image = Halve(big);
    }
    std::string why;
    if (!Png::Write(path, image, &why)) return fail(why);
    ++rendered;
    PictureMade()(level.idLevel);
    return true;
}

int RenderMissing(const std::vector<LevelInfo>& levels, int limit) {
    if (!Rendering::backend()) return 0;
    int made = 0;
    for (const LevelInfo& level : levels) {
        if (limit >= 0 && made >= limit) break;
        if (IsCurrent(level)) continue;
        std::string error;
        if (Render(level, &error))
            ++made;
        else
            Debug::LogWarning(fmt::format("The picture of level {} is not made: {}", level.idLevel, error));
    }
    return made;
}

int RenderedCount() {
    return rendered;
}

Event<int>& PictureMade() {
    struct Channel {
        Event<int> made;
    };
    return EngineLocal<Channel>().made;
}

const LevelColours& ColoursOf(const LevelInfo& level) {
    struct Cache {
        std::map<std::string, LevelColours> colours;
    };
    std::map<std::string, LevelColours>& cache = EngineLocal<Cache>().colours;
    const std::string key = LevelFileOf(level);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    LevelColours colours;
    SkyColour(colours.sky);
    if (level.LevelPrefab) {
        DecorationColour(level.LevelPrefab->tree(), "Road", colours.road);
        DecorationColour(level.LevelPrefab->tree(), "Sidewalk", colours.sidewalk);
    }
    return cache.emplace(key, colours).first->second;
}

}  // namespace LevelPictures

}  // namespace game
