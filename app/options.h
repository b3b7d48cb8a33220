// The command line of the game: one table of options that the parser, --help
// and the manual page are all made from.
#pragma once

#include <functional>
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
    bool verbose = false;  // with --level: the timeline of what happened
    // The local store and ad network, as written on the command line (read by main).
    std::string store;
    std::string ads;
    // The solver.
    int solve = -1;  // search the plans of this level
    int maxSwitches = 3;
    double step = 0.1;  // seconds between the pauses it tries
    std::string writeSolution;
    int jobs = 0;  // workers; 0: one per core
    // Windowed build.
    int windowWidth = 1280, windowHeight = 720;
    bool windowGiven = false;  // --window: the size the window last had is not used
    bool fullscreen = false;
    bool vsync = true;
    bool offscreen = false;
    std::string screenshot;
    std::string script;
    int playLevel = -1;   // open this level in the window, past the menu
    std::string quality;  // "low", "normal" or "high": fixed by hand; empty: the frame-rate monitor chooses
    // Recorded sessions and the soak.
    std::string record;  // write every input event of the run to this file
    std::string replay;  // play this recorded session headless
    long soak = -1;      // frames of random input, headless, checking invariants
    long seed = 1;       // of the soak's random input
};

// One option: its names, the placeholder of its value (empty: it takes none), what
// it does in a sentence or two, and how it lands in Options (false: a bad value).
struct OptionRule {
    std::string name;   // "--frames"
    std::string alias;  // "-h", or empty
    std::string value;  // "N", "DIR", ...
    std::string help;
    std::function<bool(const std::string&, Options&)> apply;
};

// Every option, in the order --help lists them.
const std::vector<OptionRule>& OptionRules();

struct ParseResult {
    bool ok = true;
    std::string error;  // one line, names the offending option
};

ParseResult Parse(const std::vector<std::string>& args, Options& out);
// The text of --help.
std::string HelpText();
// The manual page, quenrith(6), in roff.
std::string ManPage();

}  // namespace app
