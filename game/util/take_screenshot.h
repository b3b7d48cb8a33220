// A development aid on a camera object: F writes a shot of the camera's view,
// and TakeHiResShot asks for one at the end of the frame. Files go only to
// "screenshots/" in the player's data folder, named by the tool itself.
//
// Writing pixels is the windowed renderer's work: it installs a capturer.
// Headless there is none, so a shot logs one line and writes nothing.
#pragma once

#include <functional>
#include <string>

#include "game/core/hook.h"
#include "platform/scene.h"

namespace game {

class TakeScreenshot : public engine::Component {
    ENGINE_COMPONENT(TakeScreenshot, engine::Component)
public:
    int textureWidth = 512;
    int textureHeight = 512;
    bool takeHiResShot = false;
    int countScreenShot = 0;

    // Renders the camera on `shooter`'s object at width x height and writes a PNG to
    // `path`; true when the file was written.
    using CaptureHook = Hook<bool(TakeScreenshot& shooter, int width, int height, const std::string& path)>;
    static CaptureHook& Capturer();

    // Requests a shot at the end of the current frame.
    void TakeHiResShot() { takeHiResShot = true; }
    // The folder shots are written to.
    static std::string Folder();

    void Update() override;
    void LateUpdate() override;

private:
    void Capture(const std::string& fileName);
    int requested_ = 0;
};

}  // namespace game
