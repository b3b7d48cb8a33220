/*
 * Turns the words of the command line into an Options and writes the two help texts. Parse finds
 * the rule of each argument in the table of OptionRules and hands the value to the rule's apply,
 * which checks it and stores it; the first failure ends the parse with a message. HelpText wraps
 * the table's plain strings into two columns, while ManPage escapes the same strings for roff. A
 * new row in the table therefore reaches all three without further changes.
 */
#include "app/options.h"

#include <cmath>
#include <cstdlib>

namespace app {

namespace {

// Takes the whole string or nothing: "12x" fails because strtol stops at the x, and `out` then
// keeps its value. A number too big for a long is clamped by strtol, so callers with an upper
// limit refuse it by their own range check.
bool ToLong(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0') return false;
    out = v;
    return true;
}

bool ToDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // strtod also reads "inf" and "nan", and gives infinity for "1e999"; isfinite refuses all of
    // these.
    if (*end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Refusing negatives keeps -1 free to mean that no level was given, and the upper limit makes the
// cast to int lossless.
bool LevelId(const std::string& v, int& out) {
    long id = 0;
    if (!ToLong(v, id) || id < 0 || id > 1000000) return false;
    out = static_cast<int>(id);
    return true;
}

// Plain text without markup, because it goes through both Wrap and Roff.
const char* kAbout =
    "Quenrith: a street-scene puzzle. Watch the scene go wrong, pause it, switch traffic lights, hatches, "
    "dogs, fences, shields, urns and balls, rewind, and play again until nobody is hurt before the timer "
    "runs out.";

const char* kExitCodes = "Exit codes: 0 success, 1 a check failed or a level was lost, 2 bad command line.";

// Words of `text` in lines of at most `width` characters.
std::vector<std::string> Wrap(const std::string& text, size_t width) {
    // Runs of spaces collapse into one and an empty text gives no lines. With width 10, "ab cdefgh
    // ij" becomes "ab cdefgh" (2+1+6 = 9 fits) and "ij" (9+1+2 = 12 does not).
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(i, end - i);
        // After the last word this steps past the end of the text, which ends the loop.
        i = end + 1;
        if (word.empty()) continue;
        // The test is skipped for an empty line, so a word longer than the width gets a line of
        // its own, uncut.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string Synopsis(const OptionRule& r) {
    std::string s = r.name;
    if (!r.alias.empty()) s += ", " + r.alias;
    if (!r.value.empty()) s += " " + r.value;
    return s;
}

// Roff: a backslash is an escape and a line starting with a dot or a quote is a
// request; the minus of an option is a real minus, not a hyphen.
std::string Roff(const std::string& text) {
    // Works character by character, so "--fps" comes out as "\-\-fps".
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // The zero-width \& goes in after the loop, which would otherwise escape its backslash. Only
    // the start of the text is guarded, so a text passed here must not hold line breaks followed
    // by a dot or a quote.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

}  // namespace

const std::vector<OptionRule>& OptionRules() {
    // Built on the first call and kept until exit, so Parse can hold a pointer to a row. A plain
    // switch returns its own assignment, which is true and so counts as success.
    static const std::vector<OptionRule> rules = {
        {"--help", "-h", "", "show the options and exit",
         [](const std::string&, Options& o) { return o.help = true; }},
        {"--version", "", "", "print the version and exit",
         [](const std::string&, Options& o) { return o.version = true; }},
        {"--headless", "", "", "run without a window (virtual clock, no rendering)",
         [](const std::string&, Options& o) { return o.headless = true; }},
        {"--frames", "", "N", "run N frames, then exit with code 0",
         [](const std::string& v, Options& o) { return ToLong(v, o.frames) && o.frames >= 0; }},
        {"--fps", "", "N", "frames per second of the headless clock (default 60)",
         [](const std::string& v, Options& o) {
             // Parsed into a local first, so a refused value leaves the default in place. The
             // lower limit of 1 also keeps the frame time 1.0 / fps finite.
             long f = 0;
             if (!ToLong(v, f) || f < 1 || f > 1000) return false;
             o.fps = static_cast<double>(f);
             return true;
         }},
        {"--data-dir", "", "DIR",
         "the player's data folder (default $XDG_DATA_HOME/quenrith, else ~/.local/share/quenrith)",
         [](const std::string& v, Options& o) {
             // An empty string stands for "not given" elsewhere, so an explicit "--data-dir=" is
             // refused. Storing before checking does no harm to the run: main exits when Parse
             // fails.
             o.dataDir = v;
             return !v.empty();
         }},
        {"--content", "", "DIR", "the game's content folder (default: the one that came with the program)",
         [](const std::string& v, Options& o) {
             o.contentDir = v;
             return !v.empty();
         }},
        {"--lang", "", "en|ru", "text language on first start (default: the system's)",
         [](const std::string& v, Options& o) {
             o.lang = v;
             return v == "en" || v == "ru";
         }},
        {"--store", "", "SETTING",
         "the local store: off makes it unavailable; init=REASON or fail=REASON make its start or every "
         "purchase fail (several joined with commas)",
         [](const std::string& v, Options& o) {
             // Only emptiness is checked here; main parses the setting later and reports its
             // errors in the same "bad value" form.
             o.store = v;
             return !v.empty();
         }},
        {"--ads", "", "SETTINGS",
         "the local ad network: fill=0.7,fail=0.1 (chances that a load finds an ad and that it fails), "
         "latency, video, interstitial and skip (seconds), banner (pixels), seed; or a JSON file of them",
         [](const std::string& v, Options& o) {
             // main decides what this is: a value with an equals sign is parsed as settings, one
             // without is read as a file name.
             o.ads = v;
             return !v.empty();
         }},
        {"--level", "", "ID", "play level ID headless without help; prints the result",
         [](const std::string& v, Options& o) { return LevelId(v, o.level); }},
        {"--solution", "", "FILE", "with --level: play it with this solution file",
         [](const std::string& v, Options& o) {
             // A rule sees only its own option, so whether a level goes with the file is left to
             // main.
             o.solution = v;
             return !v.empty();
         }},
        {"--verbose", "", "", "with --level: print the timeline of what happened",
         [](const std::string&, Options& o) { return o.verbose = true; }},
        {"--solve", "", "ID",
         "search the plans a player can make in level ID and print the cheapest that wins",
         [](const std::string& v, Options& o) { return LevelId(v, o.solve); }},
        {"--max-switches", "", "K", "with --solve: at most K switches in a plan (default 3)",
         [](const std::string& v, Options& o) {
             long k = 0;
             if (!ToLong(v, k) || k < 1 || k > 8) return false;
             o.maxSwitches = static_cast<int>(k);
             return true;
         }},
        {"--step", "", "S", "with --solve: a pause to try every S seconds (default 0.1)",
         [](const std::string& v, Options& o) {
             return ToDouble(v, o.step) && o.step >= 0.02 && o.step <= 10;
         }},
        {"--write-solution", "", "FILE", "with --solve: write the cheapest plan as a solution file",
         [](const std::string& v, Options& o) {
             o.writeSolution = v;
             return !v.empty();
         }},
        {"--jobs", "", "N", "with --solve or --check-levels: N workers (default: one per core)",
         [](const std::string& v, Options& o) {
             // The default 0, one worker per core, cannot be typed: given values start at 1.
             long n = 0;
             if (!ToLong(v, n) || n < 1 || n > 256) return false;
             o.jobs = static_cast<int>(n);
             return true;
         }},
        {"--check-levels", "", "",
         "check every level of the catalogue, measure it with the solver, and print a table",
         [](const std::string&, Options& o) { return o.checkLevels = true; }},
        {"--check-content", "", "", "load every content file and print every problem found",
         [](const std::string&, Options& o) { return o.checkContent = true; }},
        {"--window", "", "WxH", "window size (default: as the window was left, else 1280x720)",
         [](const std::string& v, Options& o) {
             // Splits at the first x: "1280x720" gives 1280 and 720, while "1280x720x2" fails
             // because "720x2" is not a number. The npos test must come first, since npos + 1
             // wraps round to 0.
             size_t x = v.find('x');
             long w = 0, h = 0;
             if (x == std::string::npos || !ToLong(v.substr(0, x), w) || !ToLong(v.substr(x + 1), h))
                 return false;
             if (w < 64 || h < 64 || w > 16384 || h > 16384) return false;
             o.windowWidth = static_cast<int>(w);
             o.windowHeight = static_cast<int>(h);
             // Reached only when both sides pass, so a refused size changes none of the three
             // fields.
             o.windowGiven = true;
             return true;
         }},
        {"--fullscreen", "", "", "start in full screen (F11 toggles)",
         [](const std::string&, Options& o) { return o.fullscreen = true; }},
        {"--no-vsync", "", "", "do not wait for the display's refresh",
         [](const std::string&, Options& o) {
             // The assignment yields false here, which Parse would take for a bad value, so
             // success is returned separately.
             o.vsync = false;
             return true;
         }},
        {"--offscreen", "", "", "render without a display (EGL), for screenshots",
         [](const std::string&, Options& o) { return o.offscreen = true; }},
        {"--screenshot", "", "FILE", "with --frames N: write a PNG of the last frame",
         [](const std::string& v, Options& o) {
             o.screenshot = v;
             return !v.empty();
         }},
        {"--script", "", "FILE",
         "in the window: play the taps, clicks and keys of FILE at their frames and take its named "
         "screenshots",
         [](const std::string& v, Options& o) {
             o.script = v;
             return !v.empty();
         }},
        {"--play-level", "", "ID", "open level ID in the window at once, past the menu",
         [](const std::string& v, Options& o) { return LevelId(v, o.playLevel); }},
        {"--record", "", "FILE", "write every input event of the run, with its frame, to a replay file",
         [](const std::string& v, Options& o) {
             o.record = v;
             return !v.empty();
         }},
        {"--replay", "", "FILE",
         "play a recorded session headless; prints a hash of the game once a game second",
         [](const std::string& v, Options& o) {
             o.replay = v;
             return !v.empty();
         }},
        {"--soak", "", "N", "N frames of random taps, drags and keys, headless, checking the game each frame",
         [](const std::string& v, Options& o) {
             // Starts at 1 because main treats a positive count as the request for a soak.
             return ToLong(v, o.soak) && o.soak >= 1 && o.soak <= 100000000;
         }},
        {"--seed", "", "N", "with --soak: the seed of its random input (default 1)",
         [](const std::string& v, Options& o) { return ToLong(v, o.seed) && o.seed >= 0; }},
        {"--quality", "", "LEVEL",
         "graphics quality low, normal or high, kept for the session (default: chosen by the frame rate)",
         [](const std::string& v, Options& o) {
             o.quality = v;
             return v == "low" || v == "normal" || v == "high";
         }},
    };
    return rules;
}

// Accepts "--name=value" and "--name value". Arguments are applied from left to right, so a
// repeated option ends with its last value, and after an error `out` keeps what the earlier ones
// stored.
ParseResult Parse(const std::vector<std::string>& args, Options& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool inlineValue = false;
        size_t eq = name.find('=');
        // Only the first equals sign splits, so "--store=init=REASON" keeps "init=REASON" as its
        // value. A short form such as "-h=1" is not split and ends as an unknown option.
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        const OptionRule* rule = nullptr;
        for (const OptionRule& r : OptionRules())
            if (name == r.name || (!r.alias.empty() && name == r.alias)) rule = &r;
        if (!rule) return {false, "quenrith: unknown option '" + args[i] + "' (see --help)"};
        // The placeholder shown in the help also decides the syntax: a row with an empty one
        // refuses "--help=x".
        const bool takesValue = !rule->value.empty();
        if (takesValue && !inlineValue) {
            if (i + 1 >= args.size()) return {false, "quenrith: option '" + name + "' needs a value"};
            // The next argument is taken whatever it looks like: "--data-dir --help" names a
            // folder called "--help".
            value = args[++i];
        } else if (!takesValue && inlineValue) {
            return {false, "quenrith: option '" + name + "' takes no value"};
        }
        // A switch without a value gets an empty string here and ignores it.
        if (!rule->apply(value, out))
            return {false, "quenrith: bad value '" + value + "' for option '" + name + "'"};
    }
    return {};
}

std::string HelpText() {
    // The help column is 79 - 23 = 56 characters wide.
    constexpr size_t kColumn = 23, kWidth = 79;
    std::string out = "Usage: quenrith [options]\n\n";
    for (const std::string& line : Wrap(kAbout, kWidth))
        out += line + "\n";
    out += "\nOptions:\n";
    for (const OptionRule& r : OptionRules()) {
        std::string head = "  " + Synopsis(r);
        std::vector<std::string> lines = Wrap(r.help, kWidth - kColumn);
        // One space must remain before the help column. "  --help, -h" has 12 characters and
        // shares its line; "  --write-solution FILE" has 23, so 24 > 23 and its help starts on the
        // next line.
        if (head.size() + 1 > kColumn) {
            out += head + "\n";
            head.clear();
        }
        for (const std::string& line : lines) {
            // Pads the option on the first line; once head has been cleared, the same call makes a
            // blank margin of 23 spaces.
            head.resize(kColumn, ' ');
            out += head + line + "\n";
            head.clear();
        }
    }
    out += "\n";
    for (const std::string& line : Wrap(kExitCodes, kWidth))
        out += line + "\n";
    return out;
}

// Requests and font changes are written here already escaped; text from the table goes through
// Roff, which would turn that markup into visible characters.
std::string ManPage() {
    std::string out;
    // QUEN_VERSION is joined to the text by the compiler, so it has to be a string literal. The
    // .nh request turns hyphenation off.
    out += ".TH QUENRITH 6 \"\" \"quenrith " QUEN_VERSION "\" \"Games\"\n.nh\n";
    out += ".SH NAME\nquenrith \\- a street\\-scene puzzle game\n";
    out += ".SH SYNOPSIS\n.B quenrith\n[\\fIoptions\\fR]\n";
    out += ".SH DESCRIPTION\n" + Roff(kAbout) + "\n";
    out += ".PP\nWithout options the game opens a window; with no display it plays a headless demo.\n";
    out += ".SH OPTIONS\n";
    for (const OptionRule& r : OptionRules()) {
        out += ".TP\n\\fB" + Roff(r.name) + "\\fR";
        if (!r.alias.empty()) out += ", \\fB" + Roff(r.alias) + "\\fR";
        if (!r.value.empty()) out += " \\fI" + Roff(r.value) + "\\fR";
        // The help begins an output line, where a leading dot would be read as a request without
        // Roff's guard.
        out += "\n" + Roff(r.help) + "\n";
    }
    out += ".SH CONTROLS\n";
    // Pairs of tag and description, printed in this order; --help does not show them.
    const char* controls[][2] = {
        {"Mouse or touch", "tap an object to see its two states; tap a button to press it"},
        {"Mouse wheel, pinch", "zoom a little closer to the street, and back"},
        {"Space", "start the level, pause it and resume it"},
        {"P, Pause", "pause and resume"},
        {"Backspace", "rewind to the start"},
        {"Return", "start the level; go on to the next level"},
        {"Escape", "back"},
        {"F11", "full screen on and off"},
        {"Game pad",
         "the left stick moves a cursor and A taps where it points; the D-pad acts as the arrow keys and "
         "puts "
         "the cursor away, and then A acts as Return; B is back (Escape); Start pauses and resumes; the "
         "right "
         "stick zooms"},
    };
    for (const auto& c : controls)
        out += ".TP\n.B " + Roff(c[0]) + "\n" + Roff(c[1]) + "\n";
    out += ".SH FILES\n";
    // Written out by hand to match DefaultDataDir, so a change of folder there must be made here
    // too.
    out += ".TP\n.I $XDG_DATA_HOME/quenrith\n" +
           Roff(
               "the player's profile, settings and notification schedule (~/.local/share/quenrith when "
               "XDG_DATA_HOME is not set)") +
           "\n";
    // The relative path is the macro that ContentDirBeside appends, so page and program agree
    // within one build.
    out += ".TP\n.I /usr/share/quenrith\n" +
           Roff("the game's content; a copy installed elsewhere finds it at " QUEN_CONTENT_FROM_BINDIR
                " from the folder of the program") +
           "\n";
    out += ".SH ENVIRONMENT\n.TP\n.B XDG_DATA_HOME\n" + Roff("where the player's data folder is made") + "\n";
    out += ".SH EXIT STATUS\n" + Roff(kExitCodes) + "\n";
    return out;
}

}  // namespace app
