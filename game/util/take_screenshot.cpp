/*
 * Takes numbered PNG shots of a camera's view through a replaceable capture hook. Update shoots at
 * once when F goes down, while LateUpdate serves a request left in takeHiResShot. Both end in
 * Capture, which builds the path and leaves the pixels to the hook.
 */
#include "game/util/take_screenshot.h"

#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "platform/input.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(TakeScreenshot) {
    t.Field("textureWidth", &TakeScreenshot::textureWidth);
    t.Field("textureHeight", &TakeScreenshot::textureHeight);
    t.Check([](const TakeScreenshot& s, CheckContext& ctx) {
        // 8192 itself is accepted; 0 and 8193 are reported.
        if (s.textureWidth <= 0 || s.textureWidth > 8192)
            ctx.Problem("textureWidth", "needs to be within 1..8192");
        if (s.textureHeight <= 0 || s.textureHeight > 8192)
            ctx.Problem("textureHeight", "needs to be within 1..8192");
    });
}

TakeScreenshot::CaptureHook& TakeScreenshot::Capturer() {
    static CaptureHook hook;
    return hook;
}

std::string TakeScreenshot::Folder() {
    return Application::persistentDataPath() + "/screenshots/";
}

void TakeScreenshot::Capture(const std::string& fileName) {
    std::string path = Folder() + fileName;
    // Tested before the folder is made, so a run without a renderer leaves nothing on disk.
    if (!Capturer().Installed()) {
        Debug::Log("Screenshot " + fileName + " not written: no renderer to capture from");
        return;
    }
    std::error_code ec;
    // A folder that already exists is not an error and leaves ec clear.
    std::filesystem::create_directories(Folder(), ec);
    QUEN_FAIL_IF(ec, , "Screenshot folder " + Folder() + " cannot be made: " + ec.message());
    if (Capturer()(*this, textureWidth, textureHeight, path))
        Debug::LogFormat("Took screenshot to: {0}", path);
    else
        Debug::LogError("Screenshot " + path + " could not be written");
}

void TakeScreenshot::Update() {
    if (Input::GetKeyDown(KeyCode::F)) {
        ++countScreenShot;
        Capture("screenshot_" + std::to_string(countScreenShot) + ".png");
        // The shot just taken also answers a pending request, so LateUpdate does not write a
        // second one.
        takeHiResShot = false;
    }
}

void TakeScreenshot::LateUpdate() {
    if (!takeHiResShot) return;
    // Cleared before capturing, so a failed shot is not retried every frame.
    takeHiResShot = false;
    ++requested_;
    Capture("requested_" + std::to_string(requested_) + ".png");
}

}  // namespace game
