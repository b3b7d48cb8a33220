// The scene as the GL renderer draws it: quality settings (shadows, point lights,
// texture limit), sky and ground, particles, materials, and the camera's picture.
#include <stb/stb_image_write.h>

#include <filesystem>

#include "game/util/take_screenshot.h"
#include "platform/input.h"
#include "windowed/offscreen.h"
#include "windowed/support.h"

using namespace engine;
using namespace windowed_test;

namespace {

// Builds small scenes in a 480 by 320 offscreen window, draws them frame by frame and checks both
// the pixels and the renderer's counters. A test places a camera, lights and meshes, calls Shot,
// and reads the colour where Projected says a world point lies on the screen. The counters are
// read after the Shot they belong to, and those compared over time are copied first. The shadow
// cache tests depend on how many frames an object has stood still, so adding or dropping a Shot
// there changes what they check.
class SceneRender : public Offscreen {
protected:
    void SetUp() override { Open(480, 320); }
};

TEST_F(SceneRender, TheDeviceTypeIsTheCoreProfile) {
    EXPECT_EQ(SystemInfo::graphicsDeviceType(), "OpenGLCore");
    EXPECT_NE(window->rendererName().find("("), std::string::npos);
}

TEST_F(SceneRender, AMaterialColourShowsWhereTheCameraProjectsTheObject) {
    AddCamera({0, 3, -6}, {0, 0, 0});
    AddSun(LightShadows::None);
    const Color green{0.2f, 0.75f, 0.25f, 1};
    AddMesh("Box", PrimitiveMesh::Box, {0, 0.5f, 0}, {1.5f, 1, 1.5f}, green);
    PixelImage img = Shot();
    // The sight line from the camera to this point inside the box meets the front face (z -0.75)
    // at height 0.9. The camera stays where it is, so p serves for the later pictures too.
    Vector2 p = Projected({0, 0.6f, 0});
    std::string why;
    EXPECT_TRUE(LooksLike(PatchAt(img, p), green, &why)) << why;
    // A material made red at run time draws red from the next frame.
    FindObjectOfType<MeshRenderer>()->material()->set_color({0.85f, 0.1f, 0.1f, 1});
    img = Shot();
    EXPECT_TRUE(LooksLike(PatchAt(img, p), {0.85f, 0.1f, 0.1f, 1}, &why)) << why;
    // Disabled renderers are not drawn: the background shows instead.
    FindObjectOfType<MeshRenderer>()->set_enabled(false);
    img = Shot();
    EXPECT_FALSE(LooksLike(PatchAt(img, p), {0.85f, 0.1f, 0.1f, 1}));
}

TEST_F(SceneRender, TransparentUnlitAndEmissiveMaterials) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    AddSun(LightShadows::None, {90, 0, 0});  // straight down: the wall facing the camera gets no sun
    MeshRenderer* wall = AddMesh("Wall", PrimitiveMesh::Quad, {0, 0, 1}, {8, 8, 1}, {0, 0, 1, 1});
    wall->sharedMaterial()->set_shader(ShaderKind::Unlit);
    // Nearer to the camera than the wall (z 0 against z 1), so the wall has to be blended in
    // behind it.
    MeshRenderer* glass = AddMesh("Glass", PrimitiveMesh::Quad, {0, 0, 0}, {2, 2, 1}, {1, 0, 0, 0.5f});
    glass->sharedMaterial()->set_shader(ShaderKind::Transparent);
    // The sun gives this upright quad no light, so the emission supplies red that the test can
    // count on.
    glass->sharedMaterial()->SetColor("_EmissionColor", {0.5f, 0, 0, 1});
    PixelImage img = Shot();
    Color c = PatchAt(img, Projected({0, 0, 0}));
    // Half the blue wall shows through the glass; the glass adds its own red.
    EXPECT_GT(c.r, 0.3f);
    // The wall alone has blue 1, and glass of alpha 0.5 lets about half of it through, hence a
    // range around 0.5.
    EXPECT_GT(c.b, 0.35f);
    EXPECT_LT(c.b, 0.65f);
    // On the wall, which reaches 4 units from its middle, but clear of the glass, which covers
    // only about 1.2 units of it as seen from the camera.
    Color wallOnly = PatchAt(img, Projected({3, 3, 1}));
    EXPECT_NEAR(wallOnly.b, 1.0f, 0.05f);  // unlit: the colour as it is
    EXPECT_NEAR(wallOnly.r, 0.0f, 0.05f);
}

TEST_F(SceneRender, EveryPrimitiveMeshIsDrawnInItsSize) {
    AddCamera({0, 0, -10}, {0, 0, 0});
    AddSun(LightShadows::None, {20, 10, 0});
    const Color c{0.9f, 0.6f, 0.1f, 1};
    struct Row {
        PrimitiveMesh mesh;
        Vector3 inside;   // a point on the mesh, seen from the camera
        Vector3 outside;  // a point just past its documented size
    };
    // The outside points also tell the shapes apart. (0.4, 0.4) is 0.57 from the centre, off a
    // sphere of radius 0.5 but on a box; (0.45, 0.9) misses the capsule's round end but would hit
    // a cylinder. The cylinder's point is at 1.15, not just over 1, because its near rim looks
    // about 1.05 high from here.
    const Row rows[] = {
        {PrimitiveMesh::Box, {0.4f, 0.4f, 0}, {0.6f, 0, 0}},
        {PrimitiveMesh::Sphere, {0, 0.4f, 0}, {0.4f, 0.4f, 0}},
        {PrimitiveMesh::Cylinder, {0, 0.9f, 0}, {0, 1.15f, 0}},
        {PrimitiveMesh::Capsule, {0, 0.9f, 0}, {0.45f, 0.9f, 0}},
        {PrimitiveMesh::Quad, {0.4f, 0.4f, 0}, {0.6f, 0, 0}},
    };
    MeshRenderer* r = AddMesh("Mesh", PrimitiveMesh::Box, {0, 0, 0}, {1, 1, 1}, c);
    // Unlit, so one expected colour holds for flat and curved shapes whichever way their faces
    // turn.
    r->sharedMaterial()->set_shader(ShaderKind::Unlit);
    for (const Row& row : rows) {
        r->mesh = row.mesh;
        PixelImage img = Shot();
        std::string why;
        EXPECT_TRUE(LooksLike(PatchAt(img, Projected(row.inside)), c, &why))
            << ToString(row.mesh) << ": " << why;
        EXPECT_FALSE(LooksLike(PatchAt(img, Projected(row.outside)), c)) << ToString(row.mesh);
    }
    // The plane lies in XZ, 10 x 10, facing up (over the ground, which lies just below 0).
    r->mesh = PrimitiveMesh::Plane;
    // From the first camera, level with the origin, a plane would be seen almost edge on. It is
    // raised off the ground and the camera goes above it; its edge lies 5 units out, between 4.5
    // and 5.6.
    r->transform().SetPosition({0, 0.5f, 0});
    FindObjectOfType<Camera>()->transform().SetPosition({0, 14, -4});
    FindObjectOfType<Camera>()->transform().LookAt({0, 0.5f, 0});
    PixelImage img = Shot();
    EXPECT_TRUE(LooksLike(PatchAt(img, Projected({4.5f, 0.5f, 4.5f})), c));
    EXPECT_FALSE(LooksLike(PatchAt(img, Projected({5.6f, 0.5f, 0})), c));
}

TEST_F(SceneRender, ShadowsFollowTheQualitySettings) {
    // The camera looks from the side, along the plane z 1.5, so the tower, which ends at z 0.75,
    // does not hide the ground behind it. The tower is 4 high, and at 70 degrees its shadow is
    // about 1.46 long, reaching z 2.2 and covering the point at 1.5.
    AddCamera({8, 8, 1.5f}, {0, 0, 1.5f});
    AddSun(LightShadows::Soft, {70, 0, 0});
    AddMesh("Floor", PrimitiveMesh::Plane, {0, 0, 0}, {1, 1, 1}, {0.8f, 0.8f, 0.8f, 1});
    AddMesh("Tower", PrimitiveMesh::Box, {0, 2, 0}, {1.5f, 4, 1.5f}, {0.8f, 0.8f, 0.8f, 1});
    // With the sun 70 degrees up towards +Z, the tower's shadow falls towards +Z.
    const Vector3 shaded{0, 0, 1.5f};
    struct Row {
        ShadowQuality quality;
        LightShadows light;
        int mode;
    };
    // The weaker of the two settings decides the mode: 0 draws no shadow, 1 a hard one, 2 a soft
    // one. The first row has to be one without shadows, because it gives the lit brightness that
    // the others are measured against.
    const Row rows[] = {{ShadowQuality::Disable, LightShadows::Soft, 0},
                        {ShadowQuality::HardOnly, LightShadows::Soft, 1},
                        {ShadowQuality::All, LightShadows::Soft, 2},
                        {ShadowQuality::All, LightShadows::Hard, 1},
                        {ShadowQuality::All, LightShadows::None, 0}};
    float lit = -1;
    for (const Row& row : rows) {
        QualitySettings::SetShadows(row.quality);
        FindObjectOfType<Light>()->shadows = row.light;
        PixelImage img = Shot();
        EXPECT_EQ(stats().shadowMode, row.mode) << ToString(row.quality) << " " << ToString(row.light);
        Color c = PatchAt(img, Projected(shaded));
        float b = c.r + c.g + c.b;
        if (row.mode == 0) {
            if (lit < 0) lit = b;
            EXPECT_NEAR(b, lit, 0.02f);
        } else {
            EXPECT_LT(b, lit * 0.85f) << "no shadow behind the tower";
        }
    }
    QualitySettings::SetShadows(ShadowQuality::All);
    FindObjectOfType<Light>()->shadows = LightShadows::Soft;
    Shot();
    // Soft shadows get a larger map than hard ones, so the size has to change with the light's
    // setting and not stay at that of the first map made.
    EXPECT_EQ(stats().shadowMapSize, 1536);
    FindObjectOfType<Light>()->shadows = LightShadows::Hard;
    Shot();
    EXPECT_EQ(stats().shadowMapSize, 1024);
}

TEST_F(SceneRender, AnObjectOutOfViewStillCastsItsShadowIntoItUnlessItCastsNone) {
    AddCamera({0, 3, -6}, {0, 0, 0});
    AddSun(LightShadows::Soft, {30, 0, 0});  // low, towards +Z: long shadows forward
    AddMesh("Floor", PrimitiveMesh::Plane, {0, 0, 0}, {1, 1, 1}, {0.8f, 0.8f, 0.8f, 1});
    // Behind the camera, 8 high: its shadow reaches past the middle of the floor.
    MeshRenderer* tower = AddMesh("Tower", PrimitiveMesh::Box, {0, 4, -12}, {2, 8, 2}, {0.8f, 0.8f, 0.8f, 1});
    // The tower's near wall is 11.5 units behind this point. A ray from here to the sun at 30
    // degrees meets that wall about 6.6 up, below its top at 8, so the point is in shadow.
    const Vector2 p = Projected({0, 0, 0.5f});
    PixelImage img = Shot();
    EXPECT_EQ(stats().meshes, 2);
    EXPECT_EQ(stats().visible, 1);        // the tower is left out of the picture...
    EXPECT_EQ(stats().shadowCasters, 2);  // ...but not out of the shadow map
    const Color shaded = PatchAt(img, p);
    // The tower is out of the picture either way, so a change at p can come from its shadow alone.
    tower->castShadows = false;
    img = Shot();
    EXPECT_EQ(stats().shadowCasters, 1);
    const Color lit = PatchAt(img, p);
    EXPECT_LT(shaded.r + shaded.g + shaded.b, (lit.r + lit.g + lit.b) * 0.85f);
}

TEST_F(SceneRender, StillCastersAreDrawnOnceAndAMovedOneLeavesNoShadowBehind) {
    AddCamera({8, 8, 1.5f}, {0, 0, 1.5f});
    AddSun(LightShadows::Soft, {70, 0, 0});  // shadows fall towards +Z
    AddMesh("Floor", PrimitiveMesh::Plane, {0, 0, 0}, {1, 1, 1}, {0.8f, 0.8f, 0.8f, 1});
    MeshRenderer* tower =
        AddMesh("Tower", PrimitiveMesh::Box, {1.5f, 2, 0}, {1, 4, 1}, {0.8f, 0.8f, 0.8f, 1});
    MeshRenderer* mover =
        AddMesh("Mover", PrimitiveMesh::Box, {-2, 1.5f, 0}, {1, 3, 1}, {0.8f, 0.8f, 0.8f, 1});
    auto brightness = [&](const PixelImage& img, Vector3 at) {
        Color c = PatchAt(img, Projected(at));
        return c.r + c.g + c.b;
    };
    PixelImage img;
    float x = -2;
    // Moves the mover and then draws exactly one frame, so it has changed in each frame and does
    // not come to count as a still caster.
    auto step = [&] {
        x += 0.02f;
        mover->transform().SetPosition({x, 1.5f, 0});
        img = Shot();
    };
    // The cache takes a caster in after it has stood still for some frames; fifteen are enough for
    // the floor and the tower.
    for (int i = 0; i < 15; ++i)
        step();
    // The floor and the tower have stood still: they are in the cached map, drawn
    // no more while the mover moves.
    EXPECT_EQ(stats().shadowCasters, 3);
    EXPECT_EQ(stats().staticShadowCasters, 2);
    const int rebuilds = stats().shadowRebuilds;
    // Shadows fall towards +Z, so this ground on the sun's side of both boxes is lit. It is
    // measured before the tower moves to z -3, where it will shade ground nearby.
    const float lit = brightness(img, {0, 0, -2});
    for (int i = 0; i < 10; ++i) {
        step();
        // The moving shadow follows its caster every frame.
        EXPECT_LT(brightness(img, {x, 0, 1.0f}), lit * 0.85f) << i;
        EXPECT_LT(brightness(img, {1.5f, 0, 1.5f}), lit * 0.85f) << i;
    }
    // An unchanged count shows that the ten frames of movement did not redraw the cached map.
    EXPECT_EQ(stats().shadowRebuilds, rebuilds);
    // A still caster moved: no shadow stays where it stood, from the very next frame.
    tower->transform().SetPosition({1.5f, 2, -3});
    img = Shot();
    // The tower's old shadow is part of the cached map, so that map has to be made again in the
    // same frame, or the shadow would stay on the floor.
    EXPECT_GT(stats().shadowRebuilds, rebuilds);
    EXPECT_NEAR(brightness(img, {1.5f, 0, 1.5f}), lit, 0.03f);
    // From z -3 the tower's shadow runs from z -2.5 to about -1.04, so the ground at -1.5 is now
    // dark and that at 1.5 is lit again.
    EXPECT_LT(brightness(img, {1.5f, 0, -1.5f}), lit * 0.85f);
    // Everything still a while: the cached map alone is the shadow map.
    for (int i = 0; i < 12; ++i)
        img = Shot();
    // The mover has joined the floor and the tower in the cache, and its shadow has to be there
    // still although nothing draws it separately now.
    EXPECT_EQ(stats().staticShadowCasters, 3);
    EXPECT_LT(brightness(img, {x, 0, 1.0f}), lit * 0.85f);
}

TEST_F(SceneRender, MoversLeaveNoShadowWhereTheyWereAndOnlyTheirPlacesAreCopiedFromTheCache) {
    AddCamera({8, 8, 1.5f}, {0, 0, 1.5f});
    AddSun(LightShadows::Soft, {70, 0, 0});  // shadows fall towards +Z
    AddMesh("Floor", PrimitiveMesh::Plane, {0, 0, 0}, {1, 1, 1}, {0.8f, 0.8f, 0.8f, 1});
    AddMesh("Tower", PrimitiveMesh::Box, {-4, 2, 3}, {1, 4, 1}, {0.8f, 0.8f, 0.8f, 1});
    // A and B walk away from the camera, so that nothing stands between it and
    // where they were.
    MeshRenderer* a = AddMesh("A", PrimitiveMesh::Box, {3, 1.5f, 0}, {1, 3, 1}, {0.8f, 0.8f, 0.8f, 1});
    MeshRenderer* b = AddMesh("B", PrimitiveMesh::Box, {3, 1.5f, -3}, {1, 3, 1}, {0.8f, 0.8f, 0.8f, 1});
    auto brightness = [&](const PixelImage& img, Vector3 at) {
        Color c = PatchAt(img, Projected(at));
        return c.r + c.g + c.b;
    };
    // Where the shadows of A (z 0) and of B (z -3) fall.
    auto underA = [](float x) { return Vector3{x, 0, 1.0f}; };
    // Both boxes are 3 high and 1 deep, so the shadow runs from 0.5 to about 1.59 past the middle
    // along z; a point 1 past it is well inside.
    auto underB = [](float x) { return Vector3{x, 0, -2.0f}; };
    float ax = 3, bx = 3;
    // Moves both boxes and draws one frame. Places are kept in ax and bx, so the checks can ask
    // for the ground behind a box without reading its transform.
    auto move = [&](float da, float db) {
        ax += da;
        bx += db;
        a->transform().SetPosition({ax, 1.5f, 0});
        b->transform().SetPosition({bx, 1.5f, -3});
        return Shot();
    };
    // Both creep on until the floor and the tower are in the cached map.
    PixelImage img;
    for (int i = 0; i < 14; ++i)
        img = move(-0.02f, -0.02f);
    // Fatal if it fails: the copy and rebuild counts below mean something only once the floor and
    // the tower are in the cache and A and B are not.
    ASSERT_EQ(stats().staticShadowCasters, 2);
    const int rebuilds = stats().shadowRebuilds;
    const float lit = brightness(img, {0, 0, -5});
    // The texels of the complete map. Copying less than a third of them shows that the cache is
    // not copied whole for the sake of two small movers.
    const int whole = stats().shadowMapSize * stats().shadowMapSize;
    // B jumps more than its width each frame.
    for (int i = 0; i < 4; ++i) {
        // Kept before the jump. A step of 1.3 exceeds the box's width of 1, so the old and new
        // shadows do not overlap and the old place has to be fully lit again.
        const float bWas = bx;
        img = move(-0.02f, -1.3f);
        EXPECT_LT(brightness(img, underB(bx)), lit * 0.85f) << i;
        EXPECT_NEAR(brightness(img, underB(bWas)), lit, 0.04f) << i << ": B's shadow stayed behind";
        EXPECT_LT(brightness(img, underA(ax)), lit * 0.85f) << i;
        EXPECT_LT(brightness(img, {-4, 0, 4.2f}), lit * 0.85f) << i;
        // Only where the last movers were came from the cache.
        EXPECT_GT(stats().shadowTexelsCopied, 0) << i;
        EXPECT_LT(stats().shadowTexelsCopied, whole / 3) << i;
    }
    // Both gone for a few frames, then B back elsewhere: neither leaves a shadow
    // where it was, though the frames between drew no mover at all.
    a->gameObject().SetActive(false);
    b->gameObject().SetActive(false);
    // The first frame has to clear the shadows drawn in the one before, and the next two must not
    // bring them back.
    for (int i = 0; i < 3; ++i) {
        img = Shot();
        EXPECT_NEAR(brightness(img, underA(ax)), lit, 0.04f);
        EXPECT_NEAR(brightness(img, underB(bx)), lit, 0.04f);
    }
    b->gameObject().SetActive(true);
    const float bWas = bx;
    // B returns from x -2.48 to 1.52. A is still switched off and its step is 0, so its place has
    // to stay lit.
    img = move(0, 4.0f);
    EXPECT_LT(brightness(img, underB(bx)), lit * 0.85f);
    EXPECT_NEAR(brightness(img, underB(bWas)), lit, 0.04f);
    EXPECT_NEAR(brightness(img, underA(ax)), lit, 0.04f);
    EXPECT_LT(stats().shadowTexelsCopied, whole / 3);
    // Moving, hiding and showing A and B has not touched the cached map, since neither was in it.
    EXPECT_EQ(stats().shadowRebuilds, rebuilds);
}

TEST_F(SceneRender, OfTwoSurfacesAtTheSameDepthTheFirstDrawnShows) {
    AddCamera({0, 3, -6}, {0, 0, 0});
    AddSun(LightShadows::Soft);
    const Color red{0.85f, 0.1f, 0.1f, 1}, green{0.2f, 0.75f, 0.25f, 1};
    struct Row {
        ShaderKind first, second;
    };
    // Pairs of different shaders matter as well as equal ones: the two boxes have to come out at
    // exactly the same depth in both programs for the first drawn to win.
    for (const Row& row : {Row{ShaderKind::Lit, ShaderKind::Lit}, Row{ShaderKind::Lit, ShaderKind::Unlit},
                           Row{ShaderKind::Unlit, ShaderKind::Lit}}) {
        // With the colours exchanged too, the result cannot come from one colour being preferred
        // to the other.
        for (bool redFirst : {true, false}) {
            MeshRenderer* a =
                AddMesh("A", PrimitiveMesh::Box, {0, 0.5f, 0}, {1.5f, 1, 1.5f}, redFirst ? red : green);
            MeshRenderer* b =
                AddMesh("B", PrimitiveMesh::Box, {0, 0.5f, 0}, {1.5f, 1, 1.5f}, redFirst ? green : red);
            a->sharedMaterial()->set_shader(row.first);
            b->sharedMaterial()->set_shader(row.second);
            PixelImage img = Shot();
            std::string why;
            EXPECT_TRUE(LooksLike(PatchAt(img, Projected({0, 0.6f, 0})), redFirst ? red : green, &why))
                << ToString(row.first) << " then " << ToString(row.second) << ": " << why;
            // Removed at once, so the next round compares its own two boxes and not one left from
            // this round.
            DestroyImmediate(&a->gameObject());
            DestroyImmediate(&b->gameObject());
        }
    }
}

TEST_F(SceneRender, AMirroredObjectShowsItsOutsideAsTheUnmirroredOneDoes) {
    AddCamera({0, 3, -6}, {0, 0, 0});
    AddSun(LightShadows::Soft);
    MeshRenderer* box =
        AddMesh("Box", PrimitiveMesh::Box, {0, 0.5f, 0}, {1.5f, 1, 1.5f}, {0.2f, 0.4f, 0.9f, 1});
    const Vector2 front = Projected({0, 0.5f, -0.75f}), top = Projected({0, 1, 0});
    PixelImage img = Shot();
    const Color f1 = PatchAt(img, front), t1 = PatchAt(img, top);
    // One negative scale factor reverses the winding of the triangles. If culling did not allow
    // for that, the near faces would vanish and the inner far walls would show.
    box->transform().SetLocalScale({-1.5f, 1, 1.5f});
    img = Shot();
    const Color f2 = PatchAt(img, front), t2 = PatchAt(img, top);
    for (const auto& [a, b] : {std::pair{f1, f2}, std::pair{t1, t2}}) {
        EXPECT_NEAR(a.r, b.r, 0.02f);
        EXPECT_NEAR(a.g, b.g, 0.02f);
        EXPECT_NEAR(a.b, b.b, 0.02f);
    }
    EXPECT_GT(t1.b, f1.b + 0.05f);  // the sunlit top is brighter than the front: faces are told apart
}

TEST_F(SceneRender, ObjectsOfOneMaterialKindAreDrawnTogether) {
    AddCamera({0, 12, -12}, {0, 0, 0});
    AddSun(LightShadows::Soft);
    AddMesh("Floor", PrimitiveMesh::Plane, {0, -0.02f, 0}, {8, 1, 8}, {0.56f, 0.56f, 0.53f, 1})
        ->sharedMaterial()
        ->set_shader(ShaderKind::Paving);
    // Forty objects in rows of eight, boxes and spheres in turn, with a colour each: number 39 is
    // in column 7 of row 4, at x 4.8 and z 2.6. Neither the colour nor the mesh may cost a draw
    // call of its own.
    for (int i = 0; i < 40; ++i) {
        const float hue = static_cast<float>(i) / 40.0f;
        AddMesh("Box" + std::to_string(i), i % 2 ? PrimitiveMesh::Box : PrimitiveMesh::Sphere,
                {-5.0f + static_cast<float>(i % 8) * 1.4f, 0.5f, -3.0f + static_cast<float>(i / 8) * 1.4f},
                {1, 1, 1}, {hue, 1 - hue, 0.5f, 1});
    }
    Shot();
    // The forty objects and the floor. With objects out of view the low draw call counts would
    // prove less.
    EXPECT_EQ(stats().visible, 41);
    EXPECT_EQ(stats().drawCalls, 2);       // the lit objects and the paved floor
    EXPECT_EQ(stats().depthDrawCalls, 2);  // the depth pre-pass and the shadow map
    // The shader variants are built once: another frame builds none.
    const int programs = stats().programs;
    Shot();
    EXPECT_EQ(stats().programs, programs);
}

TEST_F(SceneRender, ASmallRoundMeshFarAwayIsDrawnCoarseAndStillInItsColour) {
    Camera* cam = AddCamera({0, 0, -3}, {0, 0, 0});
    AddSun(LightShadows::None);
    const Color c{0.9f, 0.6f, 0.1f, 1};
    AddMesh("Ball", PrimitiveMesh::Sphere, {0, 0, 0}, {1, 1, 1}, c);
    struct Row {
        float distance;
        int coarse;
    };
    // At 15 units the ball looks a fifth as large as at 3, small enough for the coarse mesh. The
    // check in the middle shows that it is still drawn and has not been dropped.
    for (const Row& row : {Row{3, 0}, Row{15, 1}}) {
        // Moving back along the line of sight needs no new LookAt: the ball stays in the middle of
        // the view.
        cam->transform().SetPosition({0, 0, -row.distance});
        PixelImage img = Shot();
        EXPECT_EQ(stats().coarseMeshes, row.coarse) << row.distance;
        std::string why;
        EXPECT_TRUE(LooksLike(PatchAt(img, Projected({0, 0, 0})), c, &why)) << row.distance << ": " << why;
    }
}

TEST_F(SceneRender, PointLightsAreCappedByThePixelLightCount) {
    AddCamera({0, 6, -6}, {0, 0, 0});
    // A weak sun leaves the floor dark enough for each further lamp to raise the picture's mean
    // brightness.
    AddSun(LightShadows::None)->intensity = 0.1f;
    AddMesh("Floor", PrimitiveMesh::Plane, {0, 0, 0}, {1, 1, 1}, {0.5f, 0.5f, 0.5f, 1});
    for (int i = 0; i < 3; ++i) {
        GameObject* go = GameObject::Create("Lamp" + std::to_string(i));
        go->transform().SetPosition({-3.0f + 3.0f * i, 1, 0});
        auto* l = go->AddComponent<Light>();
        l->type = LightType::Point;
        l->range = 4;
        l->intensity = 1.5f;
        l->color = {1, 0.8f, 0.5f, 1};
    }
    // Below any possible brightness, so the first round, with no lamp, passes the comparison.
    float last = -1;
    // The counts have to rise, because each picture is compared with the one before. 8 is more
    // than the three lamps: the counter stays at 3 and the brightness at that of the previous
    // round.
    for (int count : {0, 1, 2, 3, 8}) {
        QualitySettings::SetPixelLightCount(count);
        PixelImage img = Shot();
        EXPECT_EQ(stats().pointLights, std::min(count, 3)) << count;
        float b = Brightness(img);
        if (count <= 3)
            EXPECT_GT(b, last) << count;
        else
            EXPECT_NEAR(b, last, 1e-4f);
        last = b;
    }
}

TEST_F(SceneRender, TheTextureLimitHalvesTexturesAndTheTextureIsDrawn) {
    std::string dir = TempDir("textures");
    std::filesystem::create_directories(dir + "/textures");
    // One colour throughout, so averaging pixels when the texture is halved cannot change what the
    // colour check expects.
    std::vector<std::uint8_t> px(64 * 32 * 3);
    for (size_t i = 0; i < px.size(); i += 3) {
        px[i] = 200;
        px[i + 1] = 40;
        px[i + 2] = 180;
    }
    ASSERT_TRUE(stbi_write_png((dir + "/textures/magenta.png").c_str(), 64, 32, 3, px.data(), 64 * 3));
    Application::SetContentPath(dir);
    AddCamera({0, 0, -3}, {0, 0, 0});
    MeshRenderer* r = AddMesh("Sign", PrimitiveMesh::Quad, {0, 0, 0}, {2, 2, 1}, Color::white());
    r->sharedMaterial()->set_mainTexture("textures/magenta.png");
    r->sharedMaterial()->set_shader(ShaderKind::Unlit);
    struct Row {
        int limit, w, h;
    };
    // Each step of the limit halves both sides: 64 by 32 becomes 8 by 4 at limit 3. The limit
    // changes while the texture is in use, so its size has to follow from the next frame.
    for (const Row& row : {Row{0, 64, 32}, Row{1, 32, 16}, Row{2, 16, 8}, Row{3, 8, 4}}) {
        QualitySettings::SetMasterTextureLimit(row.limit);
        PixelImage img = Shot();
        int w = 0, h = 0;
        window->renderer().TextureSize("textures/magenta.png", w, h);
        EXPECT_EQ(w, row.w) << row.limit;
        EXPECT_EQ(h, row.h) << row.limit;
        EXPECT_EQ(stats().textureLimit, row.limit);
        std::string why;
        EXPECT_TRUE(
            LooksLike(PatchAt(img, Projected({0, 0, 0})), {200 / 255.0f, 40 / 255.0f, 180 / 255.0f, 1}, &why))
            << why;
    }
    // A missing texture draws the colour alone (and says so once).
    LogCapture log;
    r->sharedMaterial()->set_mainTexture("textures/missing.png");
    // Two frames and one warning: the failed load has to be remembered, or the log would fill up
    // frame by frame.
    Shot();
    Shot();
    EXPECT_EQ(log.Count(LogLevel::Warning, "textures/missing.png"), 1);
    std::filesystem::remove_all(dir);
}

TEST_F(SceneRender, SkyAboveTheHorizonAndNothingElseTheContentDoesNotHold) {
    AddCamera({0, 1.7f, 0}, {0, 1.7f, 10});
    PixelImage img = Shot();
    EXPECT_EQ(stats().meshes, 0);
    // The camera looks level, so the horizon is at half height, row 160; rows 300 and 10 lie well
    // to either side of it.
    Color high = PixelAt(img, 240, 300), low = PixelAt(img, 240, 10);
    EXPECT_GT(high.b, high.r + 0.1f);
    // Below the horizon the haze of the sky, not a ground of the renderer's own.
    EXPECT_GT(low.b, low.r + 0.05f);
}

TEST_F(SceneRender, APavingMaterialLaysSlabsTwoUnitsWideWithDarkerJoints) {
    // Moved a hair off the vertical, because a view exactly straight down is parallel to the
    // world's up and leaves the turn of the picture undefined.
    AddCamera({0, 6, -0.01f}, {0, 0, 0});
    AddSun(LightShadows::None, {90, 0, 0});
    const Color grey{0.56f, 0.56f, 0.53f, 1};
    MeshRenderer* floor = AddMesh("Floor", PrimitiveMesh::Plane, {0, 0, 0}, {4, 1, 4}, grey);
    floor->sharedMaterial()->set_shader(ShaderKind::Paving);
    PixelImage img = Shot();
    // Single pixels: a joint is a few pixels wide from here.
    auto brightness = [&](Vector3 at) {
        Vector2 p = Projected(at);
        // Rounded to the nearest pixel, not cut off: 239.7 has to read pixel 240, since being one
        // pixel out could miss the joint.
        Color c = PixelAt(img, static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
        return c.r + c.g + c.b;
    };
    struct Row {
        const char* what;
        Vector3 slab, joint;
    };
    // Joints lie on even coordinates and the middles of slabs on odd ones. Negative places and the
    // origin are included, where a pattern made with a remainder easily goes wrong.
    for (const Row& row : {Row{"along x", {1, 0, 1}, {2, 0, 1}}, Row{"along z", {-3, 0, -1}, {-3, 0, -2}},
                           Row{"at the origin", {1, 0, -1}, {0, 0, -1}}}) {
        std::string why;
        EXPECT_TRUE(LooksLike(PatchAt(img, Projected(row.slab)), grey, &why)) << row.what << ": " << why;
        EXPECT_LT(brightness(row.joint), brightness(row.slab) * 0.93f) << row.what;
    }
    // The same plane lit plainly has no joints.
    floor->sharedMaterial()->set_shader(ShaderKind::Lit);
    // The lambda holds img by reference, so the same function now reads this new picture.
    img = Shot();
    EXPECT_NEAR(brightness({2, 0, 1}), brightness({1, 0, 1}), 0.02f);
}

TEST_F(SceneRender, ParticlesOfABurstAreDrawn) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    GameObject* go = GameObject::Create("Sparks");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->burstCount = 40;
    // Slow and long-lived, so after one frame the particles are still about 0.01 units from where
    // they started, in front of the pixel that is read.
    ps->startSpeed = 0.5f;
    ps->startSize = 0.4f;
    ps->startLifetime = 5;
    ps->startColor = {1, 0.9f, 0.1f, 1};
    // The same as the start colour, so the age of a particle does not affect the check.
    ps->endColor = {1, 0.9f, 0.1f, 1};
    PixelImage before = Shot();
    ps->Play();
    PixelImage after = Shot();
    EXPECT_GT(stats().particles, 0);
    Color c = PatchAt(after, Projected({0, 0, 0}));
    EXPECT_GT(c.r, 0.8f);
    EXPECT_LT(c.b, 0.4f);
    EXPECT_NE(before.pixels, after.pixels);
}

TEST_F(SceneRender, TheCameraPictureHasTheRequestedSizeAndNoInterface) {
    Camera* cam = AddCamera({0, 3, -6}, {0, 0, 0});
    AddMesh("Box", PrimitiveMesh::Box, {0, 0.5f, 0}, {1, 1, 1}, {0.1f, 0.2f, 0.9f, 1});
    GameObject* canvas = AddCanvas();
    AddImage(canvas, "Cover", 0, 0, 480, 320, Color::black());
    engine->Frame(1.0 / 60.0);
    // Neither the size nor the shape of the window, so a mere copy of the window's picture would
    // not pass.
    PixelImage img = cam->RenderToImage(200, 100);
    ASSERT_EQ(img.width, 200);
    ASSERT_EQ(img.height, 100);
    EXPECT_GT(DistinctColours(img), 20);  // the scene, not the black cover
    PixelImage whole = Shot();
    // Also shows that the cover really is drawn: without this, its absence from the camera's
    // picture would prove nothing.
    EXPECT_EQ(DistinctColours(whole), 1);  // the cover hides everything
}

TEST_F(SceneRender, AtARenderScaleTheSceneIsDrawnSmallerAndTheInterfaceWhole) {
    AddCamera({0, 3, -6}, {0, 0, 0});
    AddSun(LightShadows::Soft);
    const Color blue{0.1f, 0.2f, 0.9f, 1};
    AddMesh("Box", PrimitiveMesh::Box, {0, 0.5f, 0}, {1.5f, 1, 1.5f}, blue);
    GameObject* canvas = AddCanvas();
    // The left edge is at the odd column 101. At half scale that would be 50.5, between two
    // pixels, so a bar drawn with the reduced scene could not keep a sharp edge there.
    AddImage(canvas, "Bar", 101, 20, 40, 30, {1, 0, 0, 1});
    struct Row {
        float scale;
        int width, height;
    };
    for (const Row& row : {Row{0.5f, 240, 160}, Row{0.75f, 360, 240}, Row{1.0f, 480, 320}}) {
        QualitySettings::SetRenderScale(row.scale);
        PixelImage img = Shot();
        // The picture keeps the window's size at each scale, so window points from Projected stay
        // valid; the counters below give the scene's own size.
        ASSERT_EQ(img.width, 480);
        ASSERT_EQ(img.height, 320);
        EXPECT_EQ(stats().sceneWidth, row.width) << row.scale;
        EXPECT_EQ(stats().sceneHeight, row.height) << row.scale;
        std::string why;
        EXPECT_TRUE(LooksLike(PatchAt(img, Projected({0, 0.6f, 0})), blue, &why)) << row.scale << ": " << why;
        // The interface's edges stay sharp to the pixel.
        Color inside = PixelAt(img, 101, 35), outside = PixelAt(img, 100, 35);
        EXPECT_GT(inside.r, 0.98f) << row.scale;
        EXPECT_LT(inside.g, 0.02f) << row.scale;
        EXPECT_GT(std::fabs(outside.g - inside.g) + std::fabs(outside.b - inside.b), 0.2f) << row.scale;
    }
}

TEST_F(SceneRender, TheScreenshotKeyWritesAPngOfTheCamera) {
    std::string data = TempDir("shots");
    Application::SetPersistentDataPath(data);
    game::HookToken capturing = game::TakeScreenshot::Capturer().Install(
        [](game::TakeScreenshot& s, int w, int h, const std::string& path) {
            // Looks for the camera on the object that holds the TakeScreenshot, which is why the
            // test adds that component to the camera's object.
            PixelImage img = s.gameObject().GetComponent<Camera>()->RenderToImage(w, h);
            return Png::Write(path, img);
        });
    Camera* cam = AddCamera({0, 3, -6}, {0, 0, 0});
    auto* shooter = cam->gameObject().AddComponent<game::TakeScreenshot>();
    shooter->textureWidth = 128;
    shooter->textureHeight = 64;
    engine->Frame(1.0 / 60.0);
    Input::InjectKey(KeyCode::F);
    engine->RunFrames(2);
    // The capturer is installed through a static call and would outlast this test, so it is taken
    // out before an assertion can end the test early.
    capturing.Remove();
    PixelImage img;
    ASSERT_TRUE(Png::Read(game::TakeScreenshot::Folder() + "screenshot_1.png", img));
    EXPECT_EQ(img.width, 128);
    EXPECT_EQ(img.height, 64);
    std::filesystem::remove_all(data);
}

TEST_F(SceneRender, AResizeReachesTheScreenTheCanvasesAndThePicture) {
    // From a wide window to a tall one, so exchanged width and height would be noticed. The sizes
    // are read before a frame is drawn: the resize itself has to pass them on.
    window->Resize(300, 500);
    EXPECT_EQ(UiScreen::width(), 300);
    EXPECT_EQ(UiScreen::height(), 500);
    EXPECT_EQ(Screen::width(), 300);
    PixelImage img = Shot();
    EXPECT_EQ(img.width, 300);
    EXPECT_EQ(img.height, 500);
}

// Only rows outside [from, to) (screen rows, bottom up) are compared.
bool SameOutside(const PixelImage& a, const PixelImage& b, int from, int to) {
    // Both pictures must have the same size, as the size of a is used for both. The rows are
    // turned over as in PixelAt; with from 0 and to 60, rows 60 to 319 are compared.
    for (int y = 0; y < a.height; ++y) {
        if (y >= from && y < to) continue;
        for (int x = 0; x < a.width; ++x) {
            const size_t at = (static_cast<size_t>(a.height - 1 - y) * a.width + x) * 3;
            for (int c = 0; c < 3; ++c)
                if (a.pixels[at + c] != b.pixels[at + c]) return false;
        }
    }
    return true;
}

TEST_F(SceneRender, TheSceneIsNotDrawnUnderOpaquePanelsAcrossTheWindow) {
    AddCamera({0, 9, -9}, {0, 0, 0});
    AddSun(LightShadows::Soft);
    AddMesh("Floor", PrimitiveMesh::Plane, {0, 0, 0}, {4, 1, 4}, {0.6f, 0.7f, 0.5f, 1});
    AddMesh("Box", PrimitiveMesh::Box, {0, 1, 0}, {2, 2, 2}, {0.8f, 0.3f, 0.2f, 1});
    const Color plain{0.9f, 0.85f, 0.7f, 1};
    struct Panel {
        float x, y, w, h;
        Color color;
        const char* sprite;
    };
    struct Row {
        const char* what;
        std::vector<Panel> panels;
        float scale;
        int hidden;  // scene rows
    };
    // The hidden rows are the panels' height in scene rows less two: 60 gives 58, and at half size
    // 30 gives 28. Strips that meet count as one, losing two rows once. The last four cases hide
    // nothing, as the scene could show below, through, beside or at the corners of the panel.
    const Row rows[] = {
        {"a banner at the bottom", {{0, 0, 480, 60, plain, ""}}, 1.0f, 58},
        {"a bar at the top", {{0, 280, 480, 40, plain, ""}}, 1.0f, 38},
        {"two strips that meet", {{0, 0, 480, 30, plain, ""}, {0, 30, 480, 30, plain, ""}}, 1.0f, 58},
        {"a banner, the scene at half size", {{0, 0, 480, 60, plain, ""}}, 0.5f, 28},
        {"a strip above a gap", {{0, 10, 480, 60, plain, ""}}, 1.0f, 0},
        {"see-through", {{0, 0, 480, 60, {0.9f, 0.85f, 0.7f, 0.99f}, ""}}, 1.0f, 0},
        {"short of the right edge", {{0, 0, 479, 60, plain, ""}}, 1.0f, 0},
        {"a sprite with rounded corners", {{0, 0, 480, 60, plain, "panel"}}, 1.0f, 0},
    };
    for (const Row& row : rows) {
        QualitySettings::SetRenderScale(row.scale);
        // A canvas for each case, destroyed at its end, so the panels of one case do not cover the
        // scene of the next.
        GameObject* canvas = AddCanvas();
        const PixelImage before = Shot();
        EXPECT_EQ(stats().sceneRowsHidden, 0) << row.what;
        // Start values turned round, the window's height and 0, so the first panel replaces both.
        // Two strips at 0 and 30 then give 0 to 60.
        float from = 320, to = 0;
        for (const Panel& p : row.panels) {
            AddImage(canvas, "Panel", p.x, p.y, p.w, p.h, p.color, p.sprite);
            from = std::min(from, p.y);
            to = std::max(to, p.y + p.h);
        }
        const PixelImage after = Shot();
        EXPECT_EQ(stats().sceneRowsHidden, row.hidden) << row.what;
        // What shows beside the panels is the very picture drawn without them.
        EXPECT_TRUE(SameOutside(before, after, static_cast<int>(from), static_cast<int>(to))) << row.what;
        if (row.hidden) {
            // Where the scene was left out the panel has to be painted, or the gap would show;
            // this reads five rows above its lower edge.
            EXPECT_TRUE(LooksLike(PixelAt(after, 240, static_cast<int>(from) + 5), plain)) << row.what;
        }
        DestroyImmediate(canvas);
    }
}

}  // namespace
