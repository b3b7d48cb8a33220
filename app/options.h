// The command line of the game.
#pragma once

#include <string>
#include <vector>

namespace app {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    long frames = -1;  // run this many frames, then exit 0; -1: until the game quits
    std::string dataDir;
    std::string contentDir;
    std::string lang;  // "en" or "ru"; empty: the device's language
    bool checkContent = false;
    bool checkLevels = false;
    int level = -1;  // play this level headless
    std::string solution;
    double fps = 60.0;
    // Windowed build.
    int windowWidth = 1280, windowHeight = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool offscreen = false;
    std::string screenshot;
    int playLevel = -1;   // open this level in the window, past the menu
    std::string quality;  // "low", "normal" or "high": fixed by hand; empty: the frame-rate monitor chooses
};

struct ParseResult {
    bool ok = true;
    std::string error;  // one line, names the offending option
};

ParseResult Parse(const std::vector<std::string>& args, Options& out);
std::string HelpText();

}  // namespace app
