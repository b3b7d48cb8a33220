// Content: scenes, prefabs (object templates such as levels and screens) and
// asset records (configuration, materials, controllers) as JSON files in the
// content folder, built through the reflection tables.
//
// An object node:
//   { "name": "Car_1", "active": true,
//     "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z],      (local placement)
//     "transform": { "type": "RectTransform", ...fields },                       (a specialised transform)
//     "components": [ { "type": "CarObjectGame", "basicSpeed": 5, "bumps": ["BumpFront#BumpCar"] } ],
//     "children": [ ...nodes ] }
// A prefab instance node takes "prefab": "prefabs/car.json" and may override the
// name, placement and active flag, set fields of the template's components with
//   "set": { "#CarObjectGame": { "basicSpeed": 7 }, "Body#MeshRenderer": { ... } }
// and add "components" and "children" of its own.
// A prefab file is one node. A scene file is { "objects": [ ...nodes ] }. An
// asset record file is { "type": "LevelConfig", ...fields }.
//
// References are paths: "Path/To/Object#TypeName" from the object the text is
// written in (the file's root; inside "set", the instance root), a leading "/"
// from the outermost root, "#TypeName" for the base object itself. Scene files
// resolve from the scene root, so "Controllers#ControllerTime" names a root object.
//
// Bad content never crashes and never half-loads: every problem found is
// reported ("levels/level_04.json: Level_04/Car_2.CarObjectGame.pathMove: needs at least
// 2 points, has 1") and nothing is added to the scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace engine {

// A parsed template; instantiating builds a fresh tree from it.
class Prefab {
public:
    const std::string& path() const { return path_; }
    const Json& tree() const { return tree_; }
    // The name of the template's root object.
    std::string rootName() const;
    // Whether the root node lists a component of this type (or a subtype).
    bool RootHasComponent(std::string_view typeName) const;

private:
    friend struct ContentAccess;
    std::string path_;
    Json tree_;
};

namespace Content {

// Reads a JSON file by content name ("levels/level_01.json"); names that are
// absolute or climb out of the content folder are refused.
bool ReadJson(const std::string& name, Json& out, std::vector<ContentProblem>* problems);
// The full path of a content name, or empty when the name is refused.
std::string ResolvePath(const std::string& name);

// A template by name, cached; null (with problems) when it cannot be read.
std::shared_ptr<const Prefab> LoadPrefab(const std::string& name,
                                         std::vector<ContentProblem>* problems = nullptr);

// Builds a scene file's objects as roots of `scene`. False (nothing added) on any problem.
bool LoadScene(const std::string& name, Scene& scene, std::vector<ContentProblem>* problems = nullptr);
// A scene builder for SceneManager::Register that loads `name` and logs every problem.
SceneManager::Builder SceneFromFile(const std::string& name);
// The preparation of a scene file for an asynchronous load: one content file a step,
// the scene file first, then every template and asset it names, and those they name
// in turn (templates go into the cache the build then takes them from).
SceneManager::Preparer ScenePreparer(const std::string& name);
// Registers scene `sceneName` built from the file `name`, with its preparation.
void RegisterScene(const std::string& sceneName, const std::string& name);

// A fresh copy of the template named "<root>(Clone)" under `parent` (or at the root
// of the active scene). Null, with problems logged or returned, when it cannot be built.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr,
                        std::vector<ContentProblem>* problems = nullptr);
// Copies a live object and its tree; references into the tree point at the copies,
// references outside it stay as they are.
GameObject* Instantiate(GameObject& original, Transform* parent = nullptr);

// Builds a node description detached (nothing awakes); null with problems on failure.
std::unique_ptr<GameObject> BuildDetached(const Json& node, const std::string& file,
                                          std::vector<ContentProblem>& problems);
// Writes an object tree as a node description (the inverse of BuildDetached).
Json Describe(const GameObject& root, WriteContext& ctx);

// An asset record by name, cached and shared; null with problems when unreadable.
std::shared_ptr<void> LoadRecord(const TypeInfo& type, const std::string& name,
                                 const std::function<std::shared_ptr<void>()>& make,
                                 std::vector<ContentProblem>* problems);
template <ReflectedRecord T>
std::shared_ptr<T> LoadAsset(const std::string& name, std::vector<ContentProblem>* problems = nullptr) {
    return std::static_pointer_cast<T>(LoadRecord(
        T::StaticType(), name, [] { return std::make_shared<T>(); }, problems));
}
// The name an asset record was loaded from, empty for inline records.
std::string AssetName(const void* record);

// Forgets every cached template and record (tests, reloading).
void ClearCache();

// Loads every content file under the content folder and returns every problem found.
// `filesChecked` receives the number of files looked at.
std::vector<ContentProblem> CheckAll(int* filesChecked = nullptr);
// Extra checks for content kinds other modules own (texts, solutions...).
using Checker = std::function<void(std::vector<ContentProblem>& problems)>;
void RegisterChecker(std::string name, Checker checker);

}  // namespace Content

// ---- Codecs for asset fields. ----

// A record asset: a content name ("configs/time.json") or the record written inline.
template <ReflectedRecord T>
struct FieldCodec<std::shared_ptr<T>> {
    static void Read(std::shared_ptr<T>& out, const Json& v, ReadContext& ctx) {
        out.reset();
        if (detail::IsObject(v)) {
            auto rec = std::make_shared<T>();
            FieldCodec<T>::Read(*rec, v, ctx);
            out = rec;
            return;
        }
        std::string name;
        if (!detail::ReadName(v, name, ctx, "the name of an asset file")) return;
        std::vector<ContentProblem> found;
        out = Content::LoadAsset<T>(name, &found);
        for (auto& p : found)
            ctx.Problem(p.ToString());
    }
    static Json Write(const std::shared_ptr<T>& v, WriteContext& ctx) {
        if (!v) return detail::NullValue();
        std::string name = Content::AssetName(v.get());
        if (!name.empty()) return detail::FromString(name);
        return FieldCodec<T>::Write(*v, ctx);
    }
};

// A template: its content name ("prefabs/car.json").
template <>
struct FieldCodec<std::shared_ptr<const Prefab>> {
    static void Read(std::shared_ptr<const Prefab>& out, const Json& v, ReadContext& ctx);
    static Json Write(const std::shared_ptr<const Prefab>& v, WriteContext& ctx);
};

}  // namespace engine
