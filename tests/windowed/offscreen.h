// A fixture with an offscreen (EGL surfaceless) window of its own and a fresh
// engine, plus small builders for scenes and widgets.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/backend/sdl/gl_renderer.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace windowed_test {

// An offscreen window of this size without vsync; null with the reason when none can be made.
inline std::unique_ptr<engine::sdl::Platform> OpenOffscreenWindow(int width, int height, std::string& error) {
    engine::sdl::WindowConfig config;
    config.width = width;
    config.height = height;
    config.offscreen = true;
    // Without vsync a frame does not wait for a display's refresh, so tests draw frames as fast as
    // they can.
    config.vsync = false;
    return engine::sdl::Platform::Open(config, error);
}

// Open has to run before the builders and Shot, since there is no engine until then; a derived
// fixture can call it in SetUp. The builders hand back plain pointers, and the fixture keeps no
// list of what they made.
class Offscreen : public ::testing::Test {
protected:
    // Declared before the engine, so destruction in reverse order also ends the engine first, as
    // TearDown does.
    std::unique_ptr<engine::sdl::Platform> window;
    std::unique_ptr<engine::Engine> engine;

    void Open(int width, int height) {
        std::string error;
        window = OpenOffscreenWindow(width, height, error);
        // ASSERT_TRUE leaves just this method. Called from SetUp, the fatal failure keeps
        // GoogleTest from running the test body, which would otherwise meet a null engine.
        ASSERT_TRUE(window) << error;
        engine = std::make_unique<engine::Engine>();
        engine::EnsureUiSystems();
        // The settings are changed through static calls and could carry over from an earlier test,
        // so they are reset both here and in TearDown.
        engine::QualitySettings::Reset();
    }
    void TearDown() override {
        engine::QualitySettings::Reset();
        engine.reset();
        window.reset();
    }
    // One frame, then the whole window as a picture.
    engine::PixelImage Shot() {
        engine->Frame(1.0 / 60.0);
        engine::PixelImage img;
        EXPECT_TRUE(window->CaptureFrame(img));
        return img;
    }
    const engine::sdl::GlRenderer::Stats& stats() { return window->renderer().stats(); }

    engine::Camera* AddCamera(engine::Vector3 at, engine::Vector3 lookAt) {
        engine::GameObject* go = engine::GameObject::Create("Camera");
        go->transform().SetPosition(at);
        // Turned after it is placed, because the direction to lookAt depends on the position.
        go->transform().LookAt(lookAt);
        auto* cam = go->AddComponent<engine::Camera>();
        cam->isMain = true;
        return cam;
    }
    engine::MeshRenderer* AddMesh(const std::string& name, engine::PrimitiveMesh mesh, engine::Vector3 at,
                                  engine::Vector3 scale, engine::Color color) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform().SetPosition(at);
        go->transform().SetLocalScale(scale);
        auto* r = go->AddComponent<engine::MeshRenderer>();
        r->mesh = mesh;
        // A new material for each mesh, so a test that changes the sharedMaterial of one object
        // leaves the others as they were.
        r->SetSharedMaterial(std::make_shared<engine::Material>(name, color));
        return r;
    }
    engine::Light* AddSun(engine::LightShadows shadows, engine::Vector3 euler = {60, 30, 0}) {
        engine::GameObject* go = engine::GameObject::Create("Sun");
        go->transform().SetRotation(engine::Quaternion::Euler(euler));
        auto* l = go->AddComponent<engine::Light>();
        l->type = engine::LightType::Directional;
        l->shadows = shadows;
        return l;
    }
    engine::GameObject* AddCanvas() {
        engine::GameObject* go = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
        go->AddComponent<engine::Canvas>();
        return go;
    }
    // A widget with its lower-left corner at (x, y) in window pixels.
    engine::GameObject* AddWidget(engine::GameObject* parent, const std::string& name, float x, float y,
                                  float w, float h) {
        engine::GameObject* go =
            engine::GameObject::CreateWith<engine::RectTransform>(name, &parent->transform());
        auto* rt = static_cast<engine::RectTransform*>(&go->transform());
        rt->SetLayout({0, 0}, {0, 0}, {0, 0}, {x, y}, {w, h});
        return go;
    }
    engine::Image* AddImage(engine::GameObject* parent, const std::string& name, float x, float y, float w,
                            float h, engine::Color color, const std::string& sprite = "") {
        engine::GameObject* go = AddWidget(parent, name, x, y, w, h);
        auto* img = go->AddComponent<engine::Image>();
        img->color = color;
        img->sprite = sprite;
        return img;
    }
};

// A pixel of a picture by screen point (origin bottom-left), 0..1 a channel.
inline engine::Color PixelAt(const engine::PixelImage& img, int x, int y) {
    // Rows are stored top first, three bytes a pixel, so y is turned over: in a 480 by 320 picture
    // the point (0, 0) is in row 319 and starts at byte 459360. The point must lie inside the
    // picture.
    const std::uint8_t* p = &img.pixels[(static_cast<size_t>(img.height - 1 - y) * img.width + x) * 3];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
}

// Averages the channel bytes to a number from 0 to 1. The sum is a double because a white 480 by
// 320 picture adds up to 117504000, more than a float counts exactly. The picture must not be
// empty.
inline float Brightness(const engine::PixelImage& img) {
    double sum = 0;
    for (std::uint8_t v : img.pixels)
        sum += v;
    return static_cast<float>(sum / (img.pixels.size() * 255.0));
}

}  // namespace windowed_test
