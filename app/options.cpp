#include "app/options.h"

#include <cstdlib>
#include <functional>
#include <map>

namespace app {

namespace {

bool ToLong(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0') return false;
    out = v;
    return true;
}

struct OptionRule {
    bool takesValue;
    std::function<bool(const std::string&, Options&)> apply;
};

const std::map<std::string, OptionRule>& Table() {
    static const std::map<std::string, OptionRule> t = {
        {"--help", {false, [](const std::string&, Options& o) { return o.help = true; }}},
        {"-h", {false, [](const std::string&, Options& o) { return o.help = true; }}},
        {"--version", {false, [](const std::string&, Options& o) { return o.version = true; }}},
        {"--headless", {false, [](const std::string&, Options& o) { return o.headless = true; }}},
        {"--frames",
         {true, [](const std::string& v, Options& o) { return ToLong(v, o.frames) && o.frames >= 0; }}},
        {"--data-dir",
         {true,
          [](const std::string& v, Options& o) {
              o.dataDir = v;
              return !v.empty();
          }}},
        {"--content",
         {true,
          [](const std::string& v, Options& o) {
              o.contentDir = v;
              return !v.empty();
          }}},
        {"--lang",
         {true,
          [](const std::string& v, Options& o) {
              o.lang = v;
              return v == "en" || v == "ru";
          }}},
        {"--check-content", {false, [](const std::string&, Options& o) { return o.checkContent = true; }}},
        {"--check-levels", {false, [](const std::string&, Options& o) { return o.checkLevels = true; }}},
        {"--level",
         {true,
          [](const std::string& v, Options& o) {
              long id = 0;
              if (!ToLong(v, id) || id < 0) return false;
              o.level = static_cast<int>(id);
              return true;
          }}},
        {"--solution",
         {true,
          [](const std::string& v, Options& o) {
              o.solution = v;
              return !v.empty();
          }}},
        {"--fps",
         {true,
          [](const std::string& v, Options& o) {
              long f = 0;
              if (!ToLong(v, f) || f < 1 || f > 1000) return false;
              o.fps = static_cast<double>(f);
              return true;
          }}},
        {"--window",
         {true,
          [](const std::string& v, Options& o) {
              size_t x = v.find('x');
              long w = 0, h = 0;
              if (x == std::string::npos || !ToLong(v.substr(0, x), w) || !ToLong(v.substr(x + 1), h))
                  return false;
              if (w < 64 || h < 64 || w > 16384 || h > 16384) return false;
              o.windowWidth = static_cast<int>(w);
              o.windowHeight = static_cast<int>(h);
              return true;
          }}},
        {"--fullscreen", {false, [](const std::string&, Options& o) { return o.fullscreen = true; }}},
        {"--no-vsync",
         {false,
          [](const std::string&, Options& o) {
              o.vsync = false;
              return true;
          }}},
        {"--offscreen", {false, [](const std::string&, Options& o) { return o.offscreen = true; }}},
        {"--play-level",
         {true,
          [](const std::string& v, Options& o) {
              long id = 0;
              if (!ToLong(v, id) || id < 0) return false;
              o.playLevel = static_cast<int>(id);
              return true;
          }}},
        {"--quality",
         {true,
          [](const std::string& v, Options& o) {
              o.quality = v;
              return v == "low" || v == "normal" || v == "high";
          }}},
        {"--screenshot",
         {true,
          [](const std::string& v, Options& o) {
              o.screenshot = v;
              return !v.empty();
          }}},
    };
    return t;
}

}  // namespace

ParseResult Parse(const std::vector<std::string>& args, Options& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool inlineValue = false;
        size_t eq = name.find('=');
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        auto it = Table().find(name);
        if (it == Table().end()) return {false, "quenrith: unknown option '" + args[i] + "' (see --help)"};
        const OptionRule& rule = it->second;
        if (rule.takesValue && !inlineValue) {
            if (i + 1 >= args.size()) return {false, "quenrith: option '" + name + "' needs a value"};
            value = args[++i];
        } else if (!rule.takesValue && inlineValue) {
            return {false, "quenrith: option '" + name + "' takes no value"};
        }
        if (!rule.apply(value, out))
            return {false, "quenrith: bad value '" + value + "' for option '" + name + "'"};
    }
    return {};
}

std::string HelpText() {
    return R"(Usage: quenrith [options]

Quenrith: a street-scene puzzle. Watch the scene go wrong, pause it, switch
traffic lights, hatches, dogs, fences, shields, urns and balls, rewind, and
play again until nobody is hurt before the timer runs out.

Options:
  --help, -h           show this text and exit
  --version            print the version and exit
  --headless           run without a window (virtual clock, no rendering)
  --frames N           run N frames, then exit with code 0
  --fps N              frames per second of the headless clock (default 60)
  --data-dir DIR       the player's data folder (default $XDG_DATA_HOME/quenrith,
                       else ~/.local/share/quenrith)
  --content DIR        the game's content folder (default: the installed one,
                       else the source tree's content/)
  --lang en|ru         text language on first start (default: the system's)
  --level ID           play level ID headless without help; prints the result
  --solution FILE      with --level: play it with this solution file
  --check-levels       check every level of the catalogue and print a table
  --check-content      load every content file and print every problem found
  --window WxH         window size (default 1280x720)
  --fullscreen         start in full screen (F11 toggles)
  --no-vsync           do not wait for the display's refresh
  --offscreen          render without a display (EGL), for screenshots
  --screenshot FILE    with --frames N: write a PNG of the last frame
  --play-level ID      open level ID in the window at once, past the menu
  --quality LEVEL      graphics quality low, normal or high, kept for the session
                       (default: chosen by the frame rate)

Exit codes: 0 success, 1 a check failed or a level was lost, 2 bad command line.
)";
}

}  // namespace app
