// Building object trees from content files.
//
// A tree is built detached (nothing awakes), then references are resolved and
// every component's checks run; only when no problem was found is it attached,
// so bad content never half-loads.
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/content.h"
#include "platform/storage.h"

namespace engine {

namespace fs = std::filesystem;

// Turns JSON content into object trees and shared asset records, and turns live trees back into
// JSON so that they can be copied. ReadJson supplies parsed text, LoadPrefab keeps templates in
// the cache, and Builder walks the nodes, creating objects while it puts references and component
// checks aside. Builder::Finish has to run after the last node, because a reference may point at
// an object built later and the checks need bound references. Success is judged by whether the
// problem list grew, so a faulty part is reported and reading goes on to find the rest.
struct ContentAccess {
    static std::shared_ptr<Prefab> Make(std::string path, Json tree) {
        auto p = std::make_shared<Prefab>();
        p->path_ = std::move(path);
        p->tree_ = std::move(tree);
        return p;
    }
};

std::string Prefab::rootName() const {
    // A name on the template's own root wins over that of the template it is based on, just as
    // BuildInstance renames the inner instance when its node has a "name".
    if (tree_.contains("name") && tree_["name"].is_string()) return tree_["name"].get<std::string>();
    if (tree_.contains("prefab") && tree_["prefab"].is_string()) {
        if (auto inner = Content::LoadPrefab(tree_["prefab"].get<std::string>())) return inner->rootName();
    }
    // The same default BuildNode gives an unnamed object, so paths in messages agree with the
    // object that gets built.
    return "GameObject";
}

bool Prefab::RootHasComponent(std::string_view typeName) const {
    if (tree_.contains("components") && tree_["components"].is_array())
        for (const Json& c : tree_["components"])
            if (c.is_object() && c.contains("type") && c["type"].is_string()) {
                const TypeInfo* t = TypeRegistry::Find(c["type"].get<std::string>());
                // IsA makes a subtype count as a match. An unknown type name is passed over
                // without a report here; ReadComponents reports it when the template is built.
                if (t && t->IsA(typeName)) return true;
            }
    // With no match in its own list, the root may still get the component from the template it is
    // based on, since BuildInstance adds the listed components to those the inner template brings.
    if (tree_.contains("prefab") && tree_["prefab"].is_string())
        if (auto inner = Content::LoadPrefab(tree_["prefab"].get<std::string>()))
            return inner->RootHasComponent(typeName);
    return false;
}

namespace {

// ============================================================================
// CACHES
// ============================================================================

struct RecordEntry {
    std::shared_ptr<void> record;
    // The record pointer is void, so this is what tells LoadRecord whether the static cast in
    // LoadAsset is valid for the type asked for.
    const TypeInfo* type = nullptr;
};

// What one engine has loaded; another engine (or a changed content folder after
// ClearCache) loads its own.
struct Caches {
    std::map<std::string, std::shared_ptr<Prefab>> prefabs;
    std::map<std::string, RecordEntry> records;
    // Keyed by address. The entry in `records` keeps its record alive, so an address cannot be
    // reused while its name stands here; the two maps must therefore be filled and cleared
    // together.
    std::map<const void*, std::string> recordNames;
    // Names of the records being read right now, outermost first. A record enters `records` only
    // once it is complete, so this stack is what catches a file that refers back to itself.
    std::vector<std::string> recordStack;
};

Caches& Cache() {
    return EngineLocal<Caches>();
}

// Registered once per process, by the modules that check content of their own.
std::vector<std::pair<std::string, Content::Checker>>& Checkers() {
    static std::vector<std::pair<std::string, Content::Checker>> list;
    return list;
}

// Without a list to collect into, the problem goes to the log, so a caller passing null still
// leaves a trace of the failure.
void AddProblem(std::vector<ContentProblem>* problems, const std::string& file, std::string message,
                std::string objectPath = {}, std::string component = {}, std::string field = {}) {
    ContentProblem p{file, std::move(objectPath), std::move(component), std::move(field), std::move(message)};
    if (problems)
        problems->push_back(std::move(p));
    else
        Debug::LogError(p.ToString());
}

// ============================================================================
// BUILDER
// ============================================================================

struct Created {
    Component* component;
    std::string file;
    std::string objectPath;
};

class Builder {
public:
    Builder(std::string file, std::vector<ContentProblem>& problems) : problems_(problems) {
        // Copied before `file` is moved away. ctx_.file changes while templates are read, whereas
        // this name stays and starts the chain in a cycle message.
        rootFile_ = file;
        ctx_.file = std::move(file);
        ctx_.problems = &problems_;
    }

    ReadContext& ctx() { return ctx_; }

    // Builds one node and all below it. `path` is used for messages; `setsBase` makes the new
    // object the one that references written below it start from, which holds for the root of a
    // file and not for its children. Null is returned only before any object or component of the
    // node exists, so the pointers kept for Finish do not dangle.
    std::unique_ptr<GameObject> BuildNode(const Json& node, const std::string& path, bool setsBase) {
        // A file nests at most 256 deep, but templates inside templates add up; the guard keeps
        // the building recursion off the end of the stack whatever the chain of files.
        if (depth_ >= kMaxTreeDepth) {
            Problem(path, "objects nested more than " + std::to_string(kMaxTreeDepth) +
                              " deep (templates inside templates included)");
            return nullptr;
        }
        // Restores the depth on every way out, early returns included. An instance costs two
        // levels, one for its own node and one for the root of its template: at depth 0 the node
        // counts as 1 and the template root as 2.
        struct Deeper {
            int& d;
            explicit Deeper(int& depth) : d(depth) { ++d; }
            ~Deeper() { --d; }
        } deeper(depth_);
        if (!node.is_object()) {
            Problem(path, std::string("expected an object node, got ") + detail::JsonTypeName(node));
            return nullptr;
        }
        if (node.contains("prefab")) return BuildInstance(node, path, setsBase);
        static const std::set<std::string> allowed = {"name",  "active",    "position",   "rotation",
                                                      "scale", "transform", "components", "children"};
        for (auto it = node.begin(); it != node.end(); ++it)
            if (!allowed.count(it.key()) && !IsComment(it.key()))
                Problem(path,
                        "unknown key \"" + it.key() + "\" (prefab instances take \"prefab\" and \"set\")");

        std::string name = "GameObject";
        if (node.contains("name")) {
            if (node["name"].is_string())
                name = node["name"].get<std::string>();
            else
                Problem(path, "\"name\" must be a string");
        }
        // Only the root of a detached build comes with an empty path; its messages then begin with
        // its own name, and the children append theirs to that.
        std::string objPath = path.empty() ? name : path;
        // The object takes its transform at creation, so a specialised type has to be known before
        // anything else of the node is read.
        std::unique_ptr<Transform> transform = MakeTransform(node, objPath);
        Transform* tr = transform.get();
        auto go = GameObject::CreateDetached(name, std::move(transform));
        GameObject* saveBase = ctx_.base;
        // Set before the first field is read, because a reference remembers the base in force when
        // its text was met. The old base comes back after the children, so siblings in the outer
        // file are unaffected.
        if (setsBase) ctx_.base = go.get();
        ReadTransformFields(node, *tr, objPath);
        ReadPlacement(node, *go, objPath);
        ReadComponents(node, *go, objPath);
        ReadChildren(node, *go, objPath);
        if (setsBase) ctx_.base = saveBase;
        return go;
    }

    // Scene files: a non-empty path starts at the scene's roots; "#Type" alone names the
    // root object the text is written under.
    void SetSceneRoots(std::vector<GameObject*> roots) { sceneRoots_ = std::move(roots); }
    // From here on paths start at the scene roots. BuildInstance and ApplyOverrides switch this
    // off for template text and "set" blocks and put it back afterwards.
    void BeginSceneText() { ctx_.sceneLevel = true; }

    // Resolves every deferred reference, then runs every component's checks.
    void Finish() {
        // References come first so that the component checks below see them bound. By now all
        // objects are attached to their parents, so a path may name an object that stands later in
        // the file.
        for (auto& p : ctx_.pending())
            Resolve(p);
        // The checks run on final values, after templates have been overridden by "set". A problem
        // is reported under the file in which the component was listed, even when an override
        // elsewhere supplied the value.
        for (const Created& c : created_) {
            CheckContext cc;
            cc.file = c.file;
            cc.objectPath = c.objectPath;
            cc.component = c.component->GetTypeInfo().name();
            cc.problems = &problems_;
            c.component->GetTypeInfo().RunChecks(c.component, cc);
        }
    }

    std::vector<Object*>& externals() { return ctx_.externals; }

private:
    // Keys beginning with an underscore, such as "_note", are remarks for people; nodes, "set"
    // blocks and component fields all let them pass.
    static bool IsComment(const std::string& key) { return !key.empty() && key[0] == '_'; }

    void Problem(const std::string& objectPath, std::string message, std::string component = {},
                 std::string field = {}) {
        problems_.push_back(
            {ctx_.file, objectPath, std::move(component), std::move(field), std::move(message)});
    }

    // On a bad "transform" this reports the problem and returns a plain Transform, so the rest of
    // the node can still be read and its problems found. The reported problem keeps the resulting
    // tree from being used.
    std::unique_ptr<Transform> MakeTransform(const Json& node, const std::string& path) {
        if (!node.contains("transform")) return std::make_unique<Transform>();
        const Json& t = node["transform"];
        if (!t.is_object() || !t.contains("type") || !t["type"].is_string()) {
            Problem(path, "\"transform\" must be an object with a \"type\"");
            return std::make_unique<Transform>();
        }
        std::string typeName = t["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type || !type->IsA(Transform::StaticType()) || !type->creatable()) {
            Problem(path, "unknown transform type \"" + typeName + "\"");
            return std::make_unique<Transform>();
        }
        std::unique_ptr<Component> c = type->CreateComponent();
        // The cast holds because the type was tested with IsA(Transform) above; a new check order
        // here must keep that test before the creation.
        return std::unique_ptr<Transform>(static_cast<Transform*>(c.release()));
    }

    void ReadTransformFields(const Json& node, Transform& tr, const std::string& path) {
        if (!node.contains("transform") || !node["transform"].is_object()) return;
        const Json& t = node["transform"];
        ReadFields(t, tr, path, /*skipType=*/true);
    }

    // Each value starts from what the transform holds now, and a key that is absent changes
    // nothing. An instance thus keeps its template's placement except where its node says
    // otherwise. Called after the transform's own fields, so "position", "rotation" and "scale"
    // have the last word.
    void ReadPlacement(const Json& node, GameObject& go, const std::string& path) {
        ctx_.objectPath = path;
        // Placement belongs to the object rather than to a component, so the component name left
        // over from an earlier ReadFields must not appear in these messages.
        ctx_.component.clear();
        Transform& tr = go.transform();
        if (node.contains("position")) {
            Vector3 p = tr.localPosition();
            detail::FieldScope s(ctx_, "position");
            if (const ValueLimit* limit = FindValueLimit("GameObject", "position"))
                detail::CheckValueLimit(*limit, node["position"], ctx_);
            FieldCodec<Vector3>::Read(p, node["position"], ctx_);
            tr.SetLocalPosition(p);
        }
        if (node.contains("rotation")) {
            Quaternion q = tr.localRotation();
            detail::FieldScope s(ctx_, "rotation");
            if (const ValueLimit* limit = FindValueLimit("GameObject", "rotation"))
                detail::CheckValueLimit(*limit, node["rotation"], ctx_);
            FieldCodec<Quaternion>::Read(q, node["rotation"], ctx_);
            tr.SetLocalRotation(q);
        }
        if (node.contains("scale")) {
            Vector3 v = tr.localScale();
            detail::FieldScope s(ctx_, "scale");
            if (const ValueLimit* limit = FindValueLimit("GameObject", "scale"))
                detail::CheckValueLimit(*limit, node["scale"], ctx_);
            FieldCodec<Vector3>::Read(v, node["scale"], ctx_);
            tr.SetLocalScale(v);
        }
        if (node.contains("active")) {
            bool a = true;
            detail::FieldScope s(ctx_, "active");
            FieldCodec<bool>::Read(a, node["active"], ctx_);
            go.SetActive(a);
        }
    }

    // Applies a JSON object to a live component through its field table. Fields not mentioned keep
    // their values, which lets the same method serve new components, specialised transforms and
    // "set" overrides. `skipType` is off for overrides, where "type" gets no special treatment and
    // is looked up like any other field.
    void ReadFields(const Json& obj, Component& c, const std::string& path, bool skipType) {
        const TypeInfo& type = c.GetTypeInfo();
        ctx_.objectPath = path;
        ctx_.component = type.name();
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const std::string& key = it.key();
            if ((skipType && key == "type") || IsComment(key)) continue;
            detail::FieldScope scope(ctx_, key);
            // Handled ahead of the field table, so any component type accepts "enabled" without
            // declaring it.
            if (key == "enabled") {
                bool e = true;
                FieldCodec<bool>::Read(e, it.value(), ctx_);
                c.set_enabled(e);
                continue;
            }
            const FieldInfo* f = type.FindField(key);
            if (!f) {
                ctx_.Problem("unknown field of " + type.name());
                continue;
            }
            // The limit is tested only if reading added no problem; a value of the wrong kind is
            // then reported once, as that, and not a second time as out of range.
            const int before = ctx_.problemCount();
            f->read(&c, it.value(), ctx_);
            if (const ValueLimit* limit = FindValueLimit(&type, key); limit && ctx_.problemCount() == before)
                detail::CheckValueLimit(*limit, it.value(), ctx_);
        }
    }

    // Looks at the JSON of the component and not at the object, since a default value cannot be
    // told from a given one afterwards. It runs where the component is listed, so a template has
    // to supply its required fields itself; a value in an instance's "set" does not count.
    void CheckRequired(const Json& obj, Component& c, const std::string& path) {
        const TypeInfo& type = c.GetTypeInfo();
        for (const FieldInfo* f : type.AllFields()) {
            if (!f->required) continue;
            // Null and "" count as missing too, because the codecs for assets and templates read
            // them as "none" without complaint.
            bool missing = !obj.contains(f->name) || obj[f->name].is_null() ||
                           (obj[f->name].is_string() && obj[f->name].get<std::string>().empty());
            if (missing) Problem(path, "required, missing", type.name(), f->name);
        }
    }

    void ReadComponents(const Json& node, GameObject& go, const std::string& path) {
        if (!node.contains("components")) return;
        const Json& list = node["components"];
        if (!list.is_array()) {
            Problem(path, "\"components\" must be a list");
            return;
        }
        // A bad entry is skipped and the loop goes on, so one pass over the file reports the
        // faults of all its components.
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& cj = list[i];
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                Problem(path, "component " + std::to_string(i) + " needs a \"type\"");
                continue;
            }
            std::string typeName = cj["type"].get<std::string>();
            const TypeInfo* type = TypeRegistry::Find(typeName);
            if (!type || !type->isComponent()) {
                Problem(path, "unknown component type \"" + typeName + "\"");
                continue;
            }
            // The object already has the transform from MakeTransform, and a listed one would be a
            // second.
            if (type->IsA(Transform::StaticType())) {
                Problem(path, "a transform is given with \"transform\", not as a component", typeName);
                continue;
            }
            if (!type->creatable()) {
                Problem(path, "component type \"" + typeName + "\" cannot be created (abstract)");
                continue;
            }
            Component* c = go.AddComponent(type->CreateComponent());
            // The file is stored now because ctx_.file will name another file by the time Finish
            // runs the checks.
            created_.push_back({c, ctx_.file, path});
            ReadFields(cj, *c, path, true);
            CheckRequired(cj, *c, path);
        }
    }

    void ReadChildren(const Json& node, GameObject& go, const std::string& path) {
        if (!node.contains("children")) return;
        const Json& list = node["children"];
        if (!list.is_array()) {
            Problem(path, "\"children\" must be a list");
            return;
        }
        for (const Json& ch : list) {
            // This name serves the path in messages, for example "Level_04/Car_2". An instance
            // without a name of its own goes by the root name of its template, which is also what
            // the built object will be called.
            std::string childName = "GameObject";
            if (ch.is_object() && ch.contains("name") && ch["name"].is_string())
                childName = ch["name"].get<std::string>();
            else if (ch.is_object() && ch.contains("prefab") && ch["prefab"].is_string()) {
                if (auto pf = Content::LoadPrefab(ch["prefab"].get<std::string>(), &problems_))
                    childName = pf->rootName();
            }
            // Children do not set the base: references in them are written from the root of the
            // file, not from the child.
            auto child = BuildNode(ch, path + "/" + childName, false);
            if (child) GameObject::Attach(std::move(child), &go.transform());
        }
    }

    // Builds the template first and then lays the instance node over it: name, transform fields,
    // placement, "set", and last its own components and children. That order means "set" reaches
    // what the template brought and not what this node adds.
    std::unique_ptr<GameObject> BuildInstance(const Json& node, const std::string& path, bool setsBase) {
        static const std::set<std::string> allowed = {"prefab",   "name",     "active", "position",
                                                      "rotation", "scale",    "set",    "components",
                                                      "children", "transform"};
        for (auto it = node.begin(); it != node.end(); ++it)
            if (!allowed.count(it.key()) && !IsComment(it.key()))
                Problem(path, "unknown key \"" + it.key() + "\"");
        if (!node["prefab"].is_string()) {
            Problem(path, "\"prefab\" must be a content name");
            return nullptr;
        }
        std::string prefabName = node["prefab"].get<std::string>();
        // The stack holds the templates being built, not the file the build began with. If
        // prefabs/x.json is itself the root and contains itself, the first inner copy is entered
        // and the second is refused, with the chain naming x.json three times.
        for (const std::string& s : prefabStack_)
            if (s == prefabName) {
                std::string chain = rootFile_ + " -> ";
                for (const std::string& x : prefabStack_)
                    chain += x + " -> ";
                Problem(path, "prefab cycle: " + chain + prefabName);
                return nullptr;
            }
        auto prefab = Content::LoadPrefab(prefabName, &problems_);
        if (!prefab) return nullptr;

        // The template's own content reports problems under its own file.
        std::string outerFile = ctx_.file;
        // File, base and scene level describe the text being read. They must be restored even when
        // the template fails, hence before the null test below, or the rest of the outer file
        // would be reported and resolved as if it were the template's.
        GameObject* outerBase = ctx_.base;
        bool outerScene = ctx_.sceneLevel;
        prefabStack_.push_back(prefabName);
        ctx_.file = prefab->path();
        ctx_.sceneLevel = false;
        // The template gets the path of the instance, so messages show where in the outer tree the
        // object stands while naming the template's file.
        auto inst = BuildNode(prefab->tree(), path, true);
        ctx_.file = outerFile;
        ctx_.sceneLevel = outerScene;
        prefabStack_.pop_back();
        if (!inst) return nullptr;

        if (node.contains("name")) {
            if (node["name"].is_string())
                inst->set_name(node["name"].get<std::string>());
            else
                Problem(path, "\"name\" must be a string");
        }
        // The "type" key is skipped here, so an instance can set fields of its template's
        // transform but does not change which type it is.
        if (node.contains("transform")) ReadTransformFields(node, inst->transform(), path);
        ReadPlacement(node, *inst, path);
        if (node.contains("set")) ApplyOverrides(node["set"], *inst, path);
        // Components and children written on the instance node belong to the outer file, so their
        // references start from that file's root. The instance itself is the base only when it is
        // that root.
        ctx_.base = setsBase ? inst.get() : outerBase;
        ReadComponents(node, *inst, path);
        ReadChildren(node, *inst, path);
        ctx_.base = outerBase;
        return inst;
    }

    // Sets fields on components the template already has. References inside the values start at
    // the instance root even in a scene file, which is why the base is replaced and the scene
    // level switched off for the whole loop.
    void ApplyOverrides(const Json& set, GameObject& inst, const std::string& path) {
        if (!set.is_object()) {
            Problem(path, "\"set\" must map \"Path#Type\" to fields");
            return;
        }
        GameObject* saveBase = ctx_.base;
        bool saveScene = ctx_.sceneLevel;
        ctx_.base = &inst;
        ctx_.sceneLevel = false;
        for (auto it = set.begin(); it != set.end(); ++it) {
            const std::string& key = it.key();
            if (IsComment(key)) continue;
            // Splits at the last '#': "Body#MeshRenderer" gives the object "Body" and the type
            // "MeshRenderer", while "#CarObjectGame" gives an empty path, meaning the instance
            // root.
            size_t hash = key.rfind('#');
            if (hash == std::string::npos) {
                Problem(path, "override \"" + key + "\" must name a component as \"Path#Type\"");
                continue;
            }
            std::string objPath = key.substr(0, hash), typeName = key.substr(hash + 1);
            // Uses Transform::Find and not the indexed Child(), because the tree is still growing
            // here: an index made now would miss the children added to the instance later.
            Transform* t = objPath.empty() ? &inst.transform() : inst.transform().Find(objPath);
            if (!t) {
                Problem(path, "override \"" + key + "\": no object \"" + objPath + "\" in the template");
                continue;
            }
            // "Transform" stands for whatever transform the object has, specialised or not, so an
            // override need not know the exact type.
            Component* c = typeName == "Transform"
                               ? &t->gameObject().transform()
                               : detail::FindComponentByTypeName(&t->gameObject(), typeName);
            if (!c) {
                Problem(path, "override \"" + key + "\": the object has no " + typeName);
                continue;
            }
            if (!it.value().is_object()) {
                Problem(path, "override \"" + key + "\" must be an object of fields");
                continue;
            }
            std::string fullPath = objPath.empty() ? path : path + "/" + objPath;
            ReadFields(it.value(), *c, fullPath, false);
        }
        ctx_.base = saveBase;
        ctx_.sceneLevel = saveScene;
    }

    // The first child of `parent` with this name, as Transform::Find takes it. Children are
    // indexed once per parent, so a file with many references to many siblings resolves
    // in time that grows with its length.
    Transform* Child(Transform& parent, std::string_view name) {
        // The index of a parent is filled on the first request and not updated. That is sound
        // while Child() is reached only through Resolve, after all nodes are attached.
        auto [it, fresh] = childIndex_.try_emplace(&parent);
        if (fresh)
            for (int i = 0; i < parent.childCount(); ++i) {
                Transform* c = parent.GetChild(i);
                // try_emplace keeps the entry already there, so among children of the same name
                // the first one wins.
                it->second.try_emplace(c->gameObject().name(), c);
            }
        auto found = it->second.find(std::string(name));
        return found == it->second.end() ? nullptr : found->second;
    }
    Transform* FindBelow(Transform& from, std::string_view path) {
        Transform* t = &from;
        while (t && !path.empty()) {
            size_t slash = path.find('/');
            // Empty parts are stepped over: "Body//Lamp" and "Body/Lamp" lead to the same object.
            // A missing part makes `t` null and ends the loop.
            std::string_view part = path.substr(0, slash);
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
            if (!part.empty()) t = Child(*t, part);
        }
        return t;
    }

    GameObject* FindFrom(GameObject* base, std::string_view path, bool sceneLevel) {
        // An empty path means the base object, in scene text too; "#ControllerTime" on a scene
        // root therefore looks on that root.
        if (path.empty()) return base;
        if (base && !sceneLevel) {
            Transform* t = FindBelow(base->transform(), path);
            return t ? &t->gameObject() : nullptr;
        }
        size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        // The first root with the name decides. If the rest of the path is not found below it, a
        // later root of the same name is not tried.
        for (GameObject* r : sceneRoots_)
            if (r->name() == first) {
                if (slash == std::string_view::npos) return r;
                Transform* t = FindBelow(r->transform(), path.substr(slash + 1));
                return t ? &t->gameObject() : nullptr;
            }
        return nullptr;
    }

    // Turns a reference text into an object and hands it to the stored bind function, which picks
    // the component by type name and returns a message if that fails. Problems carry the file and
    // field noted when the text was read, since the context has moved on.
    void Resolve(ReadContext::PendingReference& p) {
        auto fail = [&](const std::string& msg) {
            problems_.push_back({p.file, p.objectPath, p.component, p.field, msg});
        };
        std::string path = p.path;
        std::string typeName;
        // "BumpFront#BumpCar" becomes the path "BumpFront" and the type "BumpCar"; without a '#'
        // the type stays empty and the bind function gets just the object.
        size_t hash = path.rfind('#');
        if (hash != std::string::npos) {
            typeName = path.substr(hash + 1);
            path = path.substr(0, hash);
        }
        GameObject* target = nullptr;
        if (path.rfind("@ext:", 0) == 0) {
            // Written by Describe for objects outside a copied tree; content may carry anything here.
            size_t i = 0;
            const std::string digits = path.substr(5);
            // At most nine digits, so the number built below cannot overflow: "@ext:12" gives 1,
            // then 1 * 10 + 2 = 12, an index into externals. Anything else after the colon, or an
            // index past the end, is reported as having no target.
            bool number = !digits.empty() && digits.size() <= 9;
            for (char c : digits)
                if (c < '0' || c > '9')
                    number = false;
                else
                    i = i * 10 + static_cast<size_t>(c - '0');
            if (!number || i >= ctx_.externals.size())
                return fail("reference \"" + p.path + "\" has no target");
            Object* o = ctx_.externals[i];
            if (auto* g = dynamic_cast<GameObject*>(o)) {
                target = g;
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                target = &c->gameObject();
                // With no type in the text, the component's own type is filled in so the reference
                // binds to a component of that type and not merely to its object.
                if (typeName.empty() && !dynamic_cast<Transform*>(c)) typeName = c->GetTypeInfo().name();
            }
        } else if (!path.empty() && path[0] == '/') {
            // Climbing from the base reaches the outermost root only because resolving waits until
            // templates hang in the outer tree. The path is then sought below that root: "/Body"
            // means a child of it named Body.
            GameObject* top = p.base;
            while (top && top->parent())
                top = top->parent();
            target = p.sceneLevel ? FindFrom(nullptr, std::string_view(path).substr(1), true)
                                  : FindFrom(top, std::string_view(path).substr(1), false);
        } else {
            target = FindFrom(p.base, path, p.sceneLevel);
        }
        if (!target) return fail("reference \"" + p.path + "\": no such object");
        std::string err = p.bind(target, typeName);
        if (!err.empty()) fail("reference \"" + p.path + "\": " + err);
    }

    std::vector<ContentProblem>& problems_;
    ReadContext ctx_;
    std::vector<Created> created_;
    std::vector<std::string> prefabStack_;
    std::vector<GameObject*> sceneRoots_;
    std::string rootFile_;
    std::unordered_map<const Transform*, std::unordered_map<std::string, Transform*>> childIndex_;
    // Counts BuildNode calls in progress, so 256 nested calls are allowed and the next is refused
    // with a problem.
    static constexpr int kMaxTreeDepth = 256;
    int depth_ = 0;
};

}  // namespace

// ============================================================================
// FILES
// ============================================================================

namespace Content {

std::string ResolvePath(const std::string& name) {
    // Backslashes are refused anywhere in the name, so a content name is written the same way on
    // every platform.
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return {};
    fs::path p(name);
    for (const auto& part : p)
        if (part == "..") return {};
    return (fs::path(Application::contentPath()) / p).string();
}

bool ReadJson(const std::string& name, Json& out, std::vector<ContentProblem>* problems) {
    std::string full = ResolvePath(name);
    if (full.empty()) {
        AddProblem(problems, name, "not a content name (absolute, or outside the content folder)");
        return false;
    }
    // The shared reader: never blocks on a pipe, refuses what is not a file and
    // turns every parser complaint (overflowing numbers included) into this problem.
    std::string error;
    std::optional<std::string> text = Storage::ReadFile(full, &error);
    if (!text) {
        AddProblem(problems, name, "cannot be read: " + error);
        return false;
    }
    // Told apart from broken JSON so that a file holding nothing but blanks or line ends gets a
    // message saying so.
    if (text->find_first_not_of(" \t\r\n") == std::string::npos) {
        AddProblem(problems, name, "empty file");
        return false;
    }
    std::optional<Json> doc = Storage::ParseJson(*text, &error);
    if (!doc) {
        AddProblem(problems, name, "not valid JSON: " + error);
        return false;
    }
    // `out` is assigned only on success; after a failure it still holds what the caller put there.
    out = std::move(*doc);
    return true;
}

std::shared_ptr<const Prefab> LoadPrefab(const std::string& name, std::vector<ContentProblem>* problems) {
    auto& cache = Cache().prefabs;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    Json tree;
    // A failed load leaves nothing in the cache, so the next request reads the file again and
    // reports the problem again.
    if (!ReadJson(name, tree, problems)) return nullptr;
    if (!tree.is_object() || tree.contains("objects")) {
        AddProblem(problems, name, "is not an object template (a scene or a list?)");
        return nullptr;
    }
    // Tells a record from a template by its keys: {"type": "LevelConfig", "speed": 5} is refused
    // here. If "name", "components" or "children" is present it passes, and BuildNode then reports
    // "type" as an unknown key.
    if (tree.contains("type") && !tree.contains("components") && !tree.contains("children") &&
        !tree.contains("name")) {
        AddProblem(problems, name, "is an asset record, not an object template");
        return nullptr;
    }
    auto prefab = ContentAccess::Make(name, std::move(tree));
    cache[name] = prefab;
    return prefab;
}

std::unique_ptr<GameObject> BuildDetached(const Json& node, const std::string& file,
                                          std::vector<ContentProblem>& problems) {
    // The caller's list may already hold problems from other files, so success means that the list
    // did not grow, not that it is empty.
    size_t before = problems.size();
    Builder b(file, problems);
    auto root = b.BuildNode(node, "", true);
    // Has to come before the verdict, since unresolved references and failed checks are added
    // here.
    b.Finish();
    if (!root || problems.size() != before) return nullptr;
    return root;
}

namespace {
std::unique_ptr<GameObject> BuildWithExternals(const Json& node, const std::string& file,
                                               std::vector<ContentProblem>& problems,
                                               const std::vector<Object*>& externals) {
    size_t before = problems.size();
    Builder b(file, problems);
    // Must be in place before Finish, where "@ext:" references look up their targets by index.
    b.externals() = externals;
    auto root = b.BuildNode(node, "", true);
    b.Finish();
    if (!root || problems.size() != before) return nullptr;
    return root;
}

void Report(const std::vector<ContentProblem>& found, std::vector<ContentProblem>* problems) {
    for (const auto& p : found) {
        if (problems)
            problems->push_back(p);
        else
            Debug::LogError(p.ToString());
    }
}

bool BuildSceneRoots(const Json& doc, const std::string& name, std::vector<ContentProblem>& found,
                     std::vector<std::unique_ptr<GameObject>>& roots) {
    // CheckAll passes one list for all files; comparing with the size at the start keeps an
    // earlier file's problems from failing this one.
    size_t before = found.size();
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        found.push_back({name, "", "", "", "a scene file needs \"objects\": [ ... ]"});
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects" && it.key() != "name" && !(it.key().size() && it.key()[0] == '_'))
            found.push_back({name, "", "", "", "unknown key \"" + it.key() + "\" in a scene file"});
    Builder b(name, found);
    b.BeginSceneText();
    std::vector<GameObject*> raw;
    for (const Json& node : doc["objects"]) {
        std::string n = node.is_object() && node.contains("name") && node["name"].is_string()
                            ? node["name"].get<std::string>()
                            : std::string("GameObject");
        // Each top-level object is its own base, which gives "#Type" its meaning, while longer
        // paths go through the scene roots set below.
        auto go = b.BuildNode(node, n, true);
        if (go) {
            raw.push_back(go.get());
            roots.push_back(std::move(go));
        }
    }
    // The roots are handed over only after the last one is built, so any object may refer to any
    // other whatever their order. The raw pointers stay good when `roots` grows, because only the
    // owning pointers move.
    b.SetSceneRoots(raw);
    b.Finish();
    return found.size() == before;
}
}  // namespace

bool LoadScene(const std::string& name, Scene& scene, std::vector<ContentProblem>* problems) {
    std::vector<ContentProblem> found;
    Json doc;
    if (!ReadJson(name, doc, &found)) {
        Report(found, problems);
        return false;
    }
    std::vector<std::unique_ptr<GameObject>> roots;
    if (!BuildSceneRoots(doc, name, found, roots)) {
        Report(found, problems);
        return false;
    }
    if (&scene != &SceneManager::GetActiveScene()) {
        found.push_back({name, "", "", "", "scenes are built into the active scene"});
        Report(found, problems);
        return false;
    }
    // Up to this line the roots are owned by the local list, so each earlier return destroys them
    // without their having entered the scene.
    GameObject::AttachAll(std::move(roots), nullptr);
    return true;
}

SceneManager::Builder SceneFromFile(const std::string& name) {
    return [name](Scene& scene) { return LoadScene(name, scene, nullptr); };
}

namespace {

// One content file a step, breadth first from the scene file through every name
// of a content file it holds. Templates are loaded into the cache; asset files are
// only read for the names they hold (their records are typed, and the build reads
// them itself). Problems are left for the build to report.
class FilePreparation : public ScenePreparation {
public:
    explicit FilePreparation(const std::string& scene) { Want(scene); }

    // Work found on the way lengthens the list, so progress can fall as well as rise: a scene file
    // naming three others returns 1/4 after the first step. It reaches 1 when all names found have
    // been handled.
    float Step() override {
        if (next_ < pending_.size()) Prepare(pending_[next_++]);
        return pending_.empty() ? 1.0f : static_cast<float>(next_) / static_cast<float>(pending_.size());
    }

private:
    void Want(const std::string& name) {
        // A name is queued once, which saves work for shared templates and also ends the walk when
        // two files name each other.
        if (seen_.insert(name).second) pending_.push_back(name);
    }
    // `name` refers to an element of pending_, and Scan may grow that vector and move its
    // elements. Do not use `name` after a call to Scan.
    void Prepare(const std::string& name) {
        if (auto it = Cache().prefabs.find(name); it != Cache().prefabs.end())
            return Scan(it->second->tree());
        Json tree;
        if (!ReadJson(name, tree, nullptr)) return;
        // The same keys by which LoadPrefab refuses a record; testing them first avoids asking it
        // for a file it would report as a problem.
        const bool asset = tree.is_object() && tree.contains("type") && !tree.contains("components") &&
                           !tree.contains("children") && !tree.contains("name");
        if (!asset && tree.is_object() && !tree.contains("objects")) {
            if (auto prefab = LoadPrefab(name, nullptr)) return Scan(prefab->tree());
        }
        Scan(tree);
    }
    // Walks all values at any depth, whatever field they stand in, so no knowledge of component
    // types is needed. Keys of objects are not looked at.
    void Scan(const Json& node) {
        if (node.is_string()) {
            const std::string& text = node.get_ref<const std::string&>();
            // A string counts as a file when something precedes the ".json" ending and it resolves
            // to an existing name; other text ending that way is passed over in silence.
            if (text.size() > 5 && text.compare(text.size() - 5, 5, ".json") == 0 &&
                Resources::IsSafeName(text) && !Resources::Resolve(text).empty())
                Want(text);
        } else if (node.is_object() || node.is_array()) {
            for (const Json& child : node)
                Scan(child);
        }
    }
    std::vector<std::string> pending_;
    size_t next_ = 0;
    std::set<std::string> seen_;
};

}  // namespace

SceneManager::Preparer ScenePreparer(const std::string& name) {
    return [name] { return std::make_unique<FilePreparation>(name); };
}

void RegisterScene(const std::string& sceneName, const std::string& name) {
    SceneManager::Register(sceneName, SceneFromFile(name));
    SceneManager::SetPreparer(sceneName, ScenePreparer(name));
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent, std::vector<ContentProblem>* problems) {
    std::vector<ContentProblem> found;
    auto root = BuildDetached(prefab.tree(), prefab.path(), found);
    if (!root) {
        Report(found, problems);
        return nullptr;
    }
    // Renamed while still detached, so code that runs on awakening sees the "(Clone)" name.
    root->set_name(root->name() + "(Clone)");
    return GameObject::Attach(std::move(root), parent);
}

// Writes the node form BuildNode reads. Values equal to the reader's defaults, active and enabled,
// are left out, and objects or components no longer alive are skipped. What the field tables do
// not list is not carried over.
Json Describe(const GameObject& go, WriteContext& ctx) {
    Json node = Json::object();
    node["name"] = go.name();
    if (!go.activeSelf()) node["active"] = false;
    const Transform& tr = go.transform();
    // A plain Transform is fully described by its placement. Any other type needs a "transform"
    // entry so that MakeTransform creates the same type again.
    if (&tr.GetTypeInfo() == &Transform::StaticType()) {
        node["position"] = FieldCodec<Vector3>::Write(tr.localPosition(), ctx);
        node["rotation"] = FieldCodec<Quaternion>::Write(tr.localRotation(), ctx);
        node["scale"] = FieldCodec<Vector3>::Write(tr.localScale(), ctx);
    } else {
        Json t = Json::object();
        t["type"] = tr.GetTypeInfo().name();
        for (const FieldInfo* f : tr.GetTypeInfo().AllFields())
            t[f->name] = f->write(static_cast<const Component*>(&tr), ctx);
        node["transform"] = t;
        node["position"] = FieldCodec<Vector3>::Write(tr.localPosition(), ctx);
        node["rotation"] = FieldCodec<Quaternion>::Write(tr.localRotation(), ctx);
        node["scale"] = FieldCodec<Vector3>::Write(tr.localScale(), ctx);
    }
    Json comps = Json::array();
    for (size_t i = 0; i < go.componentCount(); ++i) {
        const Component* c = go.componentAt(i);
        // The transform is also among the components, but ReadComponents refuses one listed there;
        // it has been written above.
        if (c == &tr || !c->alive()) continue;
        Json cj = Json::object();
        cj["type"] = c->GetTypeInfo().name();
        if (!c->enabled()) cj["enabled"] = false;
        // A record loaded from a file is written as its name, so a copy shares it; an inline
        // record is written out in full and the copy gets its own.
        for (const FieldInfo* f : c->GetTypeInfo().AllFields())
            cj[f->name] = f->write(c, ctx);
        comps.push_back(cj);
    }
    if (!comps.empty()) node["components"] = comps;
    Json children = Json::array();
    for (size_t i = 0; i < go.childCount(); ++i)
        if (go.child(i)->alive()) children.push_back(Describe(*go.child(i), ctx));
    if (!children.empty()) node["children"] = children;
    return node;
}

GameObject* Instantiate(GameObject& original, Transform* parent) {
    WriteContext w;
    // Tells the writer which tree is being copied, so it can separate references inside it from
    // those that go into w.externals.
    w.root = &original;
    Json node = Describe(original, w);
    std::vector<ContentProblem> found;
    // A copy passes the same required-field and component checks as content. An original whose
    // state fails them gives null, with the problems logged.
    auto root = BuildWithExternals(node, "<copy of " + original.path() + ">", found, w.externals);
    if (!root) {
        Report(found, nullptr);
        return nullptr;
    }
    root->set_name(original.name() + "(Clone)");
    return GameObject::Attach(std::move(root), parent);
}

// ============================================================================
// RECORDS
// ============================================================================

std::shared_ptr<void> LoadRecord(const TypeInfo& type, const std::string& name,
                                 const std::function<std::shared_ptr<void>()>& make,
                                 std::vector<ContentProblem>* problems) {
    Caches& c = Cache();
    auto it = c.records.find(name);
    if (it != c.records.end()) {
        // Types must be identical; a cached record of a subtype is refused as well, matching the
        // comparison of names for a file read the first time.
        if (it->second.type != &type) {
            AddProblem(problems, name, "is a " + it->second.type->name() + ", expected a " + type.name());
            return nullptr;
        }
        return it->second.record;
    }
    // Example: a.json names b.json, which names a.json. The stack holds both when a.json is asked
    // for again, and neither is in `records` yet, so without this test the loading would recurse
    // without end.
    for (const std::string& s : c.recordStack)
        if (s == name) {
            AddProblem(problems, name, "asset refers to itself");
            return nullptr;
        }
    Json doc;
    std::vector<ContentProblem> found;
    if (!ReadJson(name, doc, &found)) {
        Report(found, problems);
        return nullptr;
    }
    if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string()) {
        found.push_back({name, "", "", "", "an asset file needs \"type\": \"" + type.name() + "\""});
        Report(found, problems);
        return nullptr;
    }
    if (doc["type"].get<std::string>() != type.name()) {
        found.push_back(
            {name, "", "", "", "is a " + doc["type"].get<std::string>() + ", expected a " + type.name()});
        Report(found, problems);
        return nullptr;
    }
    // The type has done its work, and the field reader should be given the record's own fields
    // alone.
    doc.erase("type");
    std::shared_ptr<void> record = make();
    c.recordStack.push_back(name);
    ReadContext ctx;
    ctx.file = name;
    ctx.component = type.name();
    ctx.problems = &found;
    detail::ReadRecordFields(type, record.get(), doc, ctx);
    // A record has no object tree around it, so there is nothing such a path could start from.
    if (!ctx.pending().empty())
        found.push_back({name, "", "", "", "object references cannot be used in asset files"});
    CheckContext cc;
    cc.file = name;
    cc.component = type.name();
    cc.problems = &found;
    type.RunChecks(record.get(), cc);
    c.recordStack.pop_back();
    // Includes problems of assets named by this one, as their codec passes them on. A record with
    // any problem is not cached, so a later request reports it again.
    if (!found.empty()) {
        Report(found, problems);
        return nullptr;
    }
    c.records[name] = {record, &type};
    c.recordNames[record.get()] = name;
    return record;
}

std::string AssetName(const void* record) {
    auto& m = Cache().recordNames;
    auto it = m.find(record);
    // An empty name makes the record codec write the record inline. That also happens to a record
    // still held by someone after ClearCache has dropped its name.
    return it == m.end() ? std::string() : it->second;
}

void ClearCache() {
    Caches& c = Cache();
    // Templates and records in use elsewhere stay alive through their shared pointers; later loads
    // read the files again and yield new instances.
    c.prefabs.clear();
    c.records.clear();
    c.recordNames.clear();
}

// ============================================================================
// CHECKING EVERYTHING
// ============================================================================

void RegisterChecker(std::string name, Checker checker) {
    auto& list = Checkers();
    // Registering a name again replaces its checker, so a module that does so twice is still run
    // once.
    for (auto& [n, fn] : list)
        if (n == name) {
            fn = std::move(checker);
            return;
        }
    list.emplace_back(std::move(name), std::move(checker));
}

std::vector<ContentProblem> CheckAll(int* filesChecked) {
    std::vector<ContentProblem> problems;
    int count = 0;
    fs::path root(Application::contentPath());
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Whatever stands under a .json name is read, so a folder, a pipe or a broken
        // link in a file's place is reported as what it is rather than skipped.
        if (it->path().extension() != ".json") continue;
        std::error_code kind;
        if (it->is_directory(kind) && !it->is_symlink(kind)) {
            problems.push_back({it->path().lexically_relative(root).generic_string(), "", "", "",
                                "cannot be read: is a folder, not a file"});
            // Keeps the walk from going into the folder just reported, whose files would otherwise
            // be checked as content of their own.
            it.disable_recursion_pending();
            continue;
        }
        names.push_back(it->path().lexically_relative(root).generic_string());
    }
    // An error ends the walk, but the files listed before it are still checked below.
    if (ec)
        problems.push_back({root.string(), "", "", "", "cannot list the content folder: " + ec.message()});
    // Directory order differs between systems; sorting gives the problems a stable order.
    std::sort(names.begin(), names.end());
    // Starts from the files as they are now and not from what was loaded earlier.
    ClearCache();
    for (const std::string& name : names) {
        // Counted before reading, so unreadable files are included; the folders reported above are
        // not.
        ++count;
        Json doc;
        if (!ReadJson(name, doc, &problems)) continue;
        if (doc.is_object() && doc.contains("objects")) {
            std::vector<std::unique_ptr<GameObject>> roots;
            // The result is not needed, as problems go straight into the list. The roots are
            // destroyed at the end of this block without being attached.
            BuildSceneRoots(doc, name, problems, roots);
        } else if (doc.is_object() && doc.contains("type") && doc["type"].is_string() &&
                   !doc.contains("components") && !doc.contains("children")) {
            // Unlike in LoadPrefab, a "name" key does not matter here, so a record with a field of
            // that name is still checked as a record.
            const TypeInfo* t = TypeRegistry::Find(doc["type"].get<std::string>());
            if (!t || t->isComponent() || !t->makeRecord_) {
                problems.push_back(
                    {name, "", "", "", "unknown asset type \"" + doc["type"].get<std::string>() + "\""});
                continue;
            }
            LoadRecord(*t, name, t->makeRecord_, &problems);
        } else if (doc.is_object()) {
            BuildDetached(doc, name, problems);
        } else {
            problems.push_back({name, "", "", "", "not a content file (expected an object)"});
        }
    }
    for (auto& [n, checker] : Checkers())
        checker(problems);
    // Drops what the check loaded, so later loads start afresh.
    ClearCache();
    if (filesChecked) *filesChecked = count;
    return problems;
}

}  // namespace Content

// ============================================================================
// CODECS
// ============================================================================

void FieldCodec<std::shared_ptr<const Prefab>>::Read(std::shared_ptr<const Prefab>& out, const Json& v,
                                                     ReadContext& ctx) {
    out.reset();
    // Null and "" mean no template and are no problem here; a field that must have one is caught
    // by CheckRequired, which treats both as missing.
    if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) return;
    if (!v.is_string()) {
        ctx.Problem(std::string("expected the content name of a template, got ") + detail::JsonTypeName(v));
        return;
    }
    std::vector<ContentProblem> found;
    // This establishes that the file is readable and looks like a template. Its nodes are read
    // later, when it is instantiated.
    out = Content::LoadPrefab(v.get<std::string>(), &found);
    for (auto& p : found)
        ctx.Problem(p.ToString());
}

Json FieldCodec<std::shared_ptr<const Prefab>>::Write(const std::shared_ptr<const Prefab>& v, WriteContext&) {
    if (!v) return nullptr;
    // The name is enough, since reading it back finds the same template in the cache.
    return v->path();
}

}  // namespace engine
