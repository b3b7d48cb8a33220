// The camera framing: a level's action area and its switchable objects fitted
// into windows of every shape, tightly, keeping the anchor's direction; the
// reframing on a resize; the area's fallback and the content check.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/level/action_area.h"
#include "game/level/camera_framing.h"
#include "game/level/controller_levels.h"
#include "game/level/level.h"
#include "game/level/quenrith.h"
#include "game/play/headless_play.h"
#include "platform/content.h"
#include "platform/rendering.h"
#include "platform/scene.h"

using namespace engine;
using namespace game;

namespace {

// A window size to try; the name only labels failure messages.
struct Shape {
    const char* name;
    int width, height;
};
const Shape kShapes[] = {{"16:9", 1280, 720}, {"9:16", 720, 1280}, {"4:3", 1024, 768}, {"21:9", 1680, 720}};

// How far each corner of the boxes lies inside the picture less the margins, in
// pixels: the smallest of them (negative: a corner is outside).
float SmallestInset(const Camera& camera, const CameraFraming& f, const std::vector<Bounds>& boxes) {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // Starts huge so that the first corner replaces it. With no boxes it is returned unchanged and
    // would pass any lower limit, so callers need at least one box for a meaningful answer.
    float inset = 1e9f;
    for (const Bounds& b : boxes)
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i choose the corner: i = 5 is binary 101, so it takes the
            // largest x, the smallest y and the largest z.
            const Vector3 c{(i & 1) ? b.max().x : b.min().x, (i & 2) ? b.max().y : b.min().y,
                            (i & 4) ? b.max().z : b.min().z};
            const Vector3 s = camera.WorldToScreenPoint(c);
            // A corner at or behind the camera has no usable screen position, so it counts as far
            // outside whatever its x and y say.
            if (s.z <= 0) return -1e9f;
            // Distances to the left, right, bottom and top limits in turn. In a window 1280 wide
            // with a side margin of 0.05, the left limit is 64, so a corner at x = 100 lies 36
            // pixels inside it.
            inset = std::min({inset, s.x - f.marginSide * w, (1 - f.marginSide) * w - s.x,
                              s.y - f.marginBottom * h, (1 - f.marginTop) * h - s.y});
        }
    return inset;
}

// Holds a camera with a CameraFraming beside it and no level, so FitTo can be tried on plain
// boxes. The engine is a member, so it exists before the constructor body creates objects and
// until after the destructor body has run.
class Framing : public ::testing::Test {
protected:
    Framing() {
        GameObject* go = GameObject::Create("Camera");
        camera = go->AddComponent<Camera>();
        camera->fieldOfView = 55;
        framing = go->AddComponent<CameraFraming>();
        engine.Frame(1.0 / 60);  // Start: the camera's own field of view is the base
    }
    // The screen size is global and the tests change it, so it is set back for whatever runs next.
    ~Framing() override { Screen::SetResolution(1920, 1080); }
    Engine engine;
    Camera* camera = nullptr;
    CameraFraming* framing = nullptr;
};

TEST_F(Framing, TheAreaFitsEveryWindowShapeTightlyAndTheViewKeepsItsDirection) {
    const Quaternion look = Quaternion::Euler({40, 0, 0});
    struct Row {
        const char* what;
        std::vector<Bounds> boxes;
    };
    // Each box is a centre and a size. The rows cover a wide box, one away from the origin, two
    // separate boxes that must both fit, and one much deeper than it is wide.
    const Row rows[] = {
        {"a street", {{{0, 1, 0}, {14, 1, 7.4f}}}},
        {"off to one side", {{{-20, 1, 6}, {6, 1, 4}}}},
        {"an area and a lamp outside it", {{{0, 1, 0}, {10, 1, 6}}, {{16, 3, 7}, {0.3f, 3, 0.3f}}}},
        {"a deep yard", {{{0, 1, 0}, {4, 1, 20}}}},
    };
    for (const Row& row : rows)
        for (const Shape& shape : kShapes) {
            // The size has to be set before FitTo is called, because the camera's aspect is passed
            // to it and SmallestInset measures in pixels of the current screen.
            Screen::SetResolution(shape.width, shape.height);
            CameraFraming::Fit fit;
            ASSERT_TRUE(framing->FitTo(row.boxes, look, camera->aspect(), camera->nearClipPlane, fit));
            // FitTo only hands back a position and a field of view; both are applied to the camera
            // here, since SmallestInset projects through the camera itself.
            camera->transform().SetPositionAndRotation(fit.position, look);
            camera->fieldOfView = fit.fieldOfView;
            const float inset = SmallestInset(*camera, *framing, row.boxes);
            // Inside, and touching an edge: no nearer camera would show it all.
            EXPECT_GE(inset, -0.5f) << row.what << " at " << shape.name;
            EXPECT_LE(inset, 1.0f) << row.what << " at " << shape.name;
        }
}

TEST_F(Framing, TallWindowsWidenTheViewUpToTheMostAllowed) {
    const std::vector<Bounds> street{{{0, 1, 0}, {14, 1, 7.4f}}};
    struct Row {
        int width, height;
        float fov;
    };
    // 16:9 and wider keep the camera's own 55 degrees; 4:3 needs the same width across.
    for (const Row& row :
         {Row{1280, 720, 55}, Row{1680, 720, 55}, Row{1024, 768, 69.53f}, Row{720, 1280, 72}}) {
        Screen::SetResolution(row.width, row.height);
        CameraFraming::Fit fit;
        ASSERT_TRUE(framing->FitTo(street, Quaternion::Euler({40, 0, 0}), camera->aspect(), 0.3f, fit));
        EXPECT_NEAR(fit.fieldOfView, row.fov, 0.05f) << row.width << "x" << row.height;
    }
    CameraFraming::Fit fit;
    // With no boxes there is nothing to frame, and FitTo must say so by returning false.
    EXPECT_FALSE(framing->FitTo({}, Quaternion::identity(), 1.5f, 0.3f, fit));
}

// A level of the shipped content opened as the game opens it.
class ShippedFraming : public ::testing::Test {
protected:
    // The old content path is saved in the initialiser list, before the body replaces it, and the
    // destructor puts it back.
    ShippedFraming() : saved(Application::contentPath()) {
        Application::SetContentPath(QUEN_SOURCE_CONTENT_DIR);
    }
    ~ShippedFraming() override {
        Screen::SetResolution(1920, 1080);
        Application::SetContentPath(saved);
    }
    // Runs one more frame after opening so the level has been updated before it is measured. Gives
    // null when the scene has no root or no level controller, which the caller must check. The
    // level belongs to the caller's engine and must not be used after it.
    Level* Open(Engine& engine, int id) {
        Quenrith* root = OpenLevelScene(engine, "scenes/game.json", id, 1.0 / 60);
        engine.Frame(1.0 / 60);
        return root && root->ControllerLevels() ? root->ControllerLevels()->CurrentLevel() : nullptr;
    }
    std::string saved;
};

TEST_F(ShippedFraming, EveryLevelShowsItsAreaAndSwitchableObjectsInEveryShapeAndAfterAResize) {
    for (int id = 2; id <= 11; ++id) {
        Engine engine;
        Screen::SetResolution(1280, 720);
        Level* level = Open(engine, id);
        ASSERT_NE(level, nullptr) << id;
        ASSERT_NE(level->gameObject().GetComponent<ActionArea>(), nullptr) << "level " << id;
        // Collected once before the resizes, so each window shape is measured against the same
        // boxes.
        const std::vector<Bounds> targets = ActionArea::ViewTargets(*level);
        ASSERT_GE(targets.size(), 2u) << id;  // the area and at least one switchable object
        for (const Shape& shape : kShapes) {
            Screen::SetResolution(shape.width, shape.height);
            engine.Frame(1.0 / 60);  // the framing follows the new size
            Camera* camera = Camera::main();
            ASSERT_NE(camera, nullptr);
            const auto* framing = camera->GetComponent<CameraFraming>();
            ASSERT_NE(framing, nullptr);
            EXPECT_GE(SmallestInset(*camera, *framing, targets), -0.5f)
                << "level " << id << " at " << shape.name;
            // The framing may move the camera and change its field of view but not turn it: the
            // rotation must equal the level's own camera anchor exactly, with no tolerance.
            EXPECT_EQ(camera->transform().rotation(), level->cameraPosition->rotation()) << id;
        }
    }
}

TEST(ActionAreaFallback, ALevelWithoutAnAreaIsFramedOnItsSwitchableObjectsAndWalkers) {
    Engine engine;
    const std::string saved = Application::contentPath();
    Application::SetContentPath(QUEN_SOURCE_CONTENT_DIR);
    auto prefab = Content::LoadPrefab("levels/level_07.json");
    ASSERT_TRUE(prefab);
    GameObject* go = Content::Instantiate(*prefab);
    ASSERT_NE(go, nullptr);
    Level* level = go->GetComponent<Level>();
    Destroy(go->GetComponent<ActionArea>());
    // A frame of zero length lets the Destroy take effect without moving time on; the next line
    // confirms the component is gone before the fallback is asked for.
    engine.Frame(0);
    ASSERT_EQ(go->GetComponent<ActionArea>(), nullptr);
    Bounds area;
    ASSERT_TRUE(ActionArea::AreaOf(*level, area));
    // The tourist walks from x -8 to 6 and up to the far pavement; the fence and
    // the shield stand on her way: all inside, two units to spare.
    for (Vector3 p :
         {Vector3{-8, 0, -5.4f}, Vector3{6, 0, 6.5f}, Vector3{-3, 0, -5.4f}, Vector3{2, 0, -5.4f}})
        EXPECT_TRUE(area.Contains(p)) << p.x << "," << p.z;
    // The walk spans x from -8 to 6; two units to spare make that -10 to 8, and the limits of -9.9
    // and 7.9 leave 0.1 for rounding.
    EXPECT_LE(area.min().x, -9.9f);
    EXPECT_GE(area.max().x, 7.9f);
    Application::SetContentPath(saved);
}

TEST(ActionAreaCheck, TheContentCheckNamesALevelWithoutAnArea) {
    namespace fs = std::filesystem;
    Engine engine;
    const std::string saved = Application::contentPath();
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const fs::path dir = fs::temp_directory_path() / ("quen_area_check_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "levels");
    const char* level = R"({"name": "Bare", "components": [{"type": "Level"}%s]})";
    // Puts the extra components into the %s of the template; the extra text brings its own leading
    // comma. The result must fit in 512 bytes, as snprintf cuts off anything longer.
    auto write = [&](const std::string& name, const std::string& extra) {
        char text[512];
        std::snprintf(text, sizeof text, level, extra.c_str());
        std::ofstream(dir / name) << text;
    };
    write("levels/bare.json", "");
    write("levels/framed.json", R"(, {"type": "ActionArea", "center": [0, 1, 0], "size": [10, 2, 8]})");
    write("levels/flat.json", R"(, {"type": "ActionArea", "size": [0, 2, 8]})");
    Application::SetContentPath(dir.string());
    // Cleared after the path changes, so that nothing cached from the shipped content answers for
    // this folder; it is cleared again at the end for the tests that follow.
    Content::ClearCache();
    std::vector<std::string> lines;
    for (const ContentProblem& p : Content::CheckAll())
        lines.push_back(p.ToString());
    std::sort(lines.begin(), lines.end());
    // Comparing the whole sorted list also proves that framed.json, whose area is valid, gets no
    // message.
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "levels/bare.json: Level: names no area to keep in view: add an ActionArea beside the "
                  "Level (the roads, crossings and switchable objects that must stay on screen)",
                  "levels/flat.json: Bare.ActionArea.size: needs a width and a depth of more than 0.1 "
                  "and a height of at least 0"}));
    Application::SetContentPath(saved);
    Content::ClearCache();
    fs::remove_all(dir);
}

}  // namespace
