// The content loader through the functions the game calls: any bytes as a file
// of a scratch content folder, loaded as an object template and instantiated
// (as levels and screens are), as a scene, and as every kind of asset record
// (configurations, the default profile, animators, materials, solutions...).
// Nothing may crash, hang, leak or half-load: a load that fails adds nothing.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/content.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/scratch_folder.h"

namespace {

using namespace engine;

struct World {
    Engine* engine = nullptr;
    std::string content;
    std::string data;
};

World& Setup() {
    static World w = [] {
        World x;
        Logger::SetPrintToStderr(false);
        Storage::SetDurableWritesForTests(false);
        x.engine = new Engine();
        x.content = quen_fuzz::MakeScratchFolder("content-fuzz");
        x.data = quen_fuzz::MakeScratchFolder("content-fuzz-data");
        return x;
    }();
    return w;
}

// Every root object of the active scene goes, so the next input starts empty.
void ClearScene() {
    for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects())
        DestroyImmediate(root);
}

}  // namespace

QUEN_FUZZ_TARGET(content) {
    World& w = Setup();
    Application::SetContentPath(w.content);
    Application::SetPersistentDataPath(w.data);
    quen_fuzz::EmptyFolder(w.data);
    const std::string name = "fuzz/item.json";
    Storage::CreateFolders(w.content + "/fuzz");
    {
        std::ofstream out(w.content + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    // As a template, instantiated as the level controller does with a level.
    Content::ClearCache();
    ClearScene();
    std::vector<ContentProblem> problems;
    const size_t roots = SceneManager::GetActiveScene().rootCount();
    if (auto prefab = Content::LoadPrefab(name, &problems)) {
        GameObject* go = Content::Instantiate(*prefab, nullptr, &problems);
        quen_fuzz::Require(go || SceneManager::GetActiveScene().rootCount() == roots, "content",
                           "a failed instantiation half-loaded");
    }
    ClearScene();

    // As a scene.
    problems.clear();
    const bool loaded = Content::LoadScene(name, SceneManager::GetActiveScene(), &problems);
    quen_fuzz::Require(loaded || SceneManager::GetActiveScene().rootCount() == 0, "content",
                       "a failed scene load half-loaded");
    quen_fuzz::Require(loaded || !problems.empty(), "content", "a refused scene gave no reason");
    ClearScene();

    // As every record kind the game reads.
    for (const TypeInfo* t : TypeRegistry::All()) {
        if (t->isComponent() || !t->makeRecord_) continue;
        Content::ClearCache();
        problems.clear();
        std::shared_ptr<void> rec = Content::LoadRecord(*t, name, t->makeRecord_, &problems);
        quen_fuzz::Require(rec || !problems.empty(), "content", "a refused record gave no reason");
    }
    Content::ClearCache();
    w.engine->Frame(0.02);  // deferred destroys and whatever the woken components scheduled
    ClearScene();
    return 0;
}
