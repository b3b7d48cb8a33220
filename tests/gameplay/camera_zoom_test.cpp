// The player's zoom: wheel notches eased in, a pinch followed at once, both kept
// within the camera's limits; the pad's cursor and single fingers never pinch.
#include <gtest/gtest.h>

#include <cmath>

#include "game/level/camera_zoom.h"
#include "platform/content.h"
#include "platform/input.h"
#include "platform/rendering.h"
#include "platform/ui.h"

using namespace engine;

namespace {

// The engine is a member, so it is built before SetUp runs and outlives the raw pointers used in
// each test. Camera and zoom share one object.
struct CameraZoomTest : ::testing::Test {
    Engine engine;
    Camera* camera = nullptr;
    game::CameraZoom* zoom = nullptr;
    void SetUp() override {
        EnsureUiSystems();
        GameObject* go = GameObject::Create("Main Camera");
        camera = go->AddComponent<Camera>();
        camera->isMain = true;
        zoom = go->AddComponent<game::CameraZoom>();
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(1.0 / 60.0);
    }
    void Finger(PointerEvent::Type type, int id, Vector2 at) {
        // Each event gets a frame of its own, so a Down and the Move after it are never handled
        // together.
        Input::QueuePointer(type, id, at);
        Frames(1);
    }
};

}  // namespace

TEST_F(CameraZoomTest, WheelNotchesEaseInAndStopAtTheLimits) {
    EXPECT_EQ(camera->zoom, 1.0f);
    Input::QueueScroll(3);
    Frames(1);
    // Three notches give 1.1 * 1.1 * 1.1 = 1.331, still under the 1.6 limit, so no clamping blurs
    // this check.
    EXPECT_NEAR(zoom->targetZoom(), std::pow(1.1f, 3.0f), 1e-4f);
    EXPECT_GT(camera->zoom, 1.0f);
    EXPECT_LT(camera->zoom, zoom->targetZoom()) << "eased in, not jumped to";
    Frames(60);
    EXPECT_NEAR(camera->zoom, std::pow(1.1f, 3.0f), 1e-3f);

    const struct {
        float notches;
        float expected;
    } rows[] = {
        {40, 1.6f},  // no closer than maxZoom
        {-2, 1.6f / 1.21f},
        {-40, 1.0f},              // no farther than minZoom
        {0.5f, std::sqrt(1.1f)},  // a smooth wheel's half notch
    };
    // The rows share one camera and depend on their order: each starts at the zoom the last one
    // left. After 40 notches the target is held at 1.6, so two notches back give 1.6 / 1.21, about
    // 1.322, with no surplus notches to undo first.
    for (const auto& r : rows) {
        Input::QueueScroll(r.notches);
        Frames(90);
        EXPECT_NEAR(zoom->targetZoom(), r.expected, 1e-3f) << r.notches;
        EXPECT_NEAR(camera->zoom, r.expected, 1e-3f) << r.notches;
    }
}

TEST_F(CameraZoomTest, APinchFollowsTheFingersWithinTheLimits) {
    Finger(PointerEvent::Type::Down, 0, {500, 400});
    Finger(PointerEvent::Type::Move, 0, {560, 400});
    EXPECT_EQ(camera->zoom, 1.0f) << "one finger is no pinch";
    Finger(PointerEvent::Type::Down, 1, {760, 400});  // 200 apart
    Finger(PointerEvent::Type::Move, 1, {860, 400});  // 300 apart
    // The zoom grows by the ratio of the distances: 1.0 * 300 / 200 = 1.5.
    EXPECT_NEAR(camera->zoom, 1.5f, 1e-4f);
    Finger(PointerEvent::Type::Move, 1, {1160, 400});  // 600 apart, past the limit
    EXPECT_NEAR(camera->zoom, 1.6f, 1e-4f);
    Finger(PointerEvent::Type::Move, 1, {760, 400});  // closing from the limit
    // The fingers go from 600 to 200 apart, so 1.6 / 3 is about 0.53, which is raised to 1.0.
    EXPECT_EQ(camera->zoom, 1.0f) << "a third of the limit is below the least";
    Finger(PointerEvent::Type::Up, 1, {760, 400});
    Finger(PointerEvent::Type::Move, 0, {300, 400});
    EXPECT_EQ(camera->zoom, 1.0f);

    // The pad's cursor with a finger is no pinch either.
    Finger(PointerEvent::Type::Down, kPadPointerId, {900, 400});
    // Finger 0 is still down at x = 300, so the distance doubles from 600 to 1200. Were the cursor
    // counted as a finger, the zoom would leave 1.0.
    Finger(PointerEvent::Type::Move, kPadPointerId, {1500, 400});
    EXPECT_EQ(camera->zoom, 1.0f);
}

TEST_F(CameraZoomTest, ContentWithLimitsThatCannotHoldIsReported) {
    const struct {
        const char* fields;
        const char* problem;
    } rows[] = {
        {R"("minZoom": 0)", "minZoom"},
        {R"("minZoom": 2, "maxZoom": 1.5)", "maxZoom"},
        {R"("notchFactor": 1)", "notchFactor"},
        {R"("easing": -1)", "easing"},
    };
    for (const auto& r : rows) {
        Json node = Json::parse(std::string(R"({"name": "Cam", "components": [{"type": "CameraZoom", )") +
                                r.fields + "}]}");
        std::vector<ContentProblem> problems;
        Content::BuildDetached(node, "scenes/zoom.json", problems);
        // This has to be fatal, because front() on an empty vector is undefined.
        ASSERT_FALSE(problems.empty()) << r.fields;
        EXPECT_NE(problems.front().ToString().find(r.problem), std::string::npos)
            << problems.front().ToString();
    }
}
