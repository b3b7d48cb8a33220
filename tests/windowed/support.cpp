/*
 * Sets up what a windowed test needs and measures what it drew: a private Xvfb process, an
 * offscreen window, scratch folders, a started street level and colour checks on captured
 * pictures. A test usually opens a display or window first, loads the street into the current
 * engine, projects a world point to the screen and compares the patch there with a material's
 * colour. Screen points count y from the bottom while the picture's rows count from the top, and
 * the patch reader converts between them. The X server and the level loader change process-wide
 * state (DISPLAY, the content and data paths), so tests in one process share it.
 */
#include "windowed/support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/quenrith.h"
#include "platform/content.h"
#include "platform/ui.h"

namespace windowed_test {

using namespace engine;
namespace fs = std::filesystem;

std::unique_ptr<sdl::Platform> OpenOffscreen(int width, int height, std::string& error) {
    sdl::WindowConfig config;
    config.width = width;
    config.height = height;
    config.offscreen = true;
    config.vsync = false;
    return sdl::Platform::Open(config, error);
}

XServer::XServer() {
    if (!HasProgram("Xvfb")) {
        reason_ = "Xvfb is missing (setup.sh installs it)";
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        reason_ = "no pipe";
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit skips the exit handlers and stdio buffers the child
        // copied from the test process, which exit would run and flush a second time.
        _exit(127);
    }
    // With the parent's write end closed, a child that dies closes the last one; the read below
    // then returns 0 instead of waiting out the timeout.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        reason_ = "fork failed";
        return;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Xvfb writes its display number and a newline: "99\n" gives "99" and the display ":99". The
    // 10 seconds apply to each byte, not to the whole number.
    while (poll(&p, 1, 10000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        reason_ = "Xvfb did not start";
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        // The process is already reaped, so the destructor must not signal a pid the system may
        // have handed to another process.
        pid_ = -1;
        return;
    }
    display_ = ":" + number;
    const char* old = std::getenv("DISPLAY");
    hadDisplay_ = old != nullptr;
    if (old) oldDisplay_ = old;
    setenv("DISPLAY", display_.c_str(), 1);
}

XServer::~XServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // display_ is set only after a successful start, so a failed one leaves DISPLAY untouched
    // here.
    if (!display_.empty()) {
        if (hadDisplay_)
            setenv("DISPLAY", oldDisplay_.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
}

std::string GameBinary() {
    std::string path = QUEN_BINARY_DIR;
    path += "/app/quenrith";
    return path;
}

std::string ContentDir() {
    std::string path = QUEN_TEST_DATA_DIR;
    path += "/windowed";
    return path;
}

std::string TempDir(const std::string& name) {
    // The pid keeps parallel test processes apart. Within one process, asking for the same name
    // again wipes the earlier folder.
    fs::path d = fs::temp_directory_path() / ("quen_windowed_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d.string();
}

bool LoadStreet(int frames) {
    Application::SetContentPath(ContentDir());
    Application::SetPersistentDataPath(TempDir("data"));
    SceneManager::Register("game", Content::SceneFromFile("scenes/game.json"));
    game::GameManager* gm = game::GameManager::Instance();
    gm->SetLevel(1, false);
    gm->SetStateGame(game::StateGameEnum::Menu);
    SceneManager::LoadScene("game");
    bool started = false;
    for (int i = 0; i < frames; ++i) {
        Engine::Current().Frame(1.0 / 60.0);
        game::Quenrith* root = FindObjectOfType<game::Quenrith>();
        game::ControllerLevels* levels = root ? root->ControllerLevels() : nullptr;
        // The level may take some frames to appear. It is started once, after the first frame that
        // has one; if none comes within `frames`, the result is false.
        if (!started && levels && levels->CurrentLevel()) {
            started = true;
            levels->StartLevel();
        }
    }
    return started;
}

Color PatchAt(const PixelImage& img, Vector2 p) {
    std::vector<float> ch[3];
    int cx = static_cast<int>(std::lround(p.x)), cy = img.height - 1 - static_cast<int>(std::lround(p.y));
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            // Clamping repeats border pixels, so there are always 25 samples, even at a corner.
            // The picture must not be empty.
            int x = std::clamp(cx + dx, 0, img.width - 1), y = std::clamp(cy + dy, 0, img.height - 1);
            const std::uint8_t* px = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 3];
            for (int c = 0; c < 3; ++c)
                ch[c].push_back(px[c] / 255.0f);
        }
    Color out{0, 0, 0, 1};
    float* dst[3] = {&out.r, &out.g, &out.b};
    for (int c = 0; c < 3; ++c) {
        // Index 12 is the middle of 25, so up to 12 stray samples cannot carry a channel beyond
        // the values of the rest. Channels are taken separately, so the result may be a colour no
        // single pixel has.
        std::nth_element(ch[c].begin(), ch[c].begin() + 12, ch[c].end());
        *dst[c] = ch[c][12];
    }
    return out;
}

bool LooksLike(Color pixel, Color m, std::string* why) {
    float ps = pixel.r + pixel.g + pixel.b, ms = m.r + m.g + m.b;
    float ratio = ms > 0 ? ps / ms : 0;
    float hue = 0;
    if (ps > 0 && ms > 0)
        hue = std::fabs(pixel.r / ps - m.r / ms) + std::fabs(pixel.g / ps - m.g / ms) +
              std::fabs(pixel.b / ps - m.b / ms);
    // Hue compares each channel's share of the sum, so shading alone does not matter. Against (1,
    // 0.82, 0.25), half that colour gives ratio 0.5 and hue 0 and passes; white gives ratio 1.45
    // but hue 0.43 and fails. A black pixel or material leaves the ratio at 0 and fails.
    bool ok = ratio > 0.45f && ratio < 1.6f && hue < 0.12f;
    if (why)
        *why = "pixel (" + std::to_string(pixel.r) + ", " + std::to_string(pixel.g) + ", " +
               std::to_string(pixel.b) + ") vs material (" + std::to_string(m.r) + ", " +
               std::to_string(m.g) + ", " + std::to_string(m.b) + "): brightness x" + std::to_string(ratio) +
               ", hue off by " + std::to_string(hue);
    return ok;
}

int DistinctColours(const PixelImage& img) {
    std::set<std::uint32_t> seen;
    for (size_t i = 0; i + 2 < img.pixels.size(); i += 3)
        seen.insert(img.pixels[i] << 16 | img.pixels[i + 1] << 8 | img.pixels[i + 2]);
    return static_cast<int>(seen.size());
}

Vector2 Projected(Vector3 world) {
    Camera* cam = Camera::main();
    // Without a main camera the answer lies just off the screen, but PatchAt would clamp it to the
    // bottom-left corner and still return a colour.
    if (!cam) return {-1, -1};
    Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
}

Vector3 WorldOf(const std::string& path, Vector3 local) {
    GameObject* root = GameObject::Find("Street(Clone)");
    // A missing level or child gives the world origin, which the caller cannot tell from a real
    // point there.
    if (!root) return {};
    Transform* t = root->transform().Find(path);
    return t ? t->TransformPoint(local) : Vector3{};
}

}  // namespace windowed_test
