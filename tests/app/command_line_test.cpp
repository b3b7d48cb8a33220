// The game's command line, run as a separate process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "app/options.h"
#include "platform/storage.h"
#include "support/accepted_policy.h"
#include "support/process.h"

namespace fs = std::filesystem;

namespace {

using test_support::Outcome;

// The arguments are pasted into a command line, so one string can carry several options, and a
// path containing a space would be split.
Outcome Quenrith(const std::string& args) {
    return test_support::Run(std::string(QUEN_BINARY_DIR) + "/app/quenrith " + args);
}

// Returns a cleared path, not a folder: whoever needs it to exist must create it, and the caller
// removes it at the end. A second call with the same name in one process wipes what the first one
// held.
fs::path TempDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("quen_app_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(d);
    return d;
}

// A copy of the shipped content whose catalogue keeps only levels 0 and 2, so that
// --check-levels runs its whole path (workers, solver, table) in seconds, also in the
// sanitizer build. Level 0 stays first: a profile mended to the first level opens 0.
fs::path TwoLevelContent(const std::string& name) {
    fs::path content = TempDir(name);
    fs::copy(QUEN_SOURCE_CONTENT_DIR, content, fs::copy_options::recursive);
    const std::string file = (content / "configs" / "levels.json").string();
    // The level and solution files stay in the copy; only the catalogue that lists them is cut
    // down.
    std::optional<engine::Json> config = engine::Storage::ReadJsonFile(file);
    EXPECT_TRUE(config) << file;
    // The helper returns a value, so it cannot use ASSERT, which needs a void function. The
    // failure is recorded above and this return avoids reading an empty optional.
    if (!config) return content;
    engine::Json kept = engine::Json::array();
    for (const engine::Json& level : (*config)["LevelsInformation"])
        if (level["idLevel"] == 0 || level["idLevel"] == 2) kept.push_back(level);
    // Notices when the shipped catalogue no longer lists both ids, which would quietly shrink what
    // the tests below cover.
    EXPECT_EQ(kept.size(), 2u);
    (*config)["LevelsInformation"] = kept;
    EXPECT_TRUE(engine::Storage::WriteJsonFileAtomic(file, *config, 2));
    return content;
}

}  // namespace

TEST(CommandLine, HelpVersionAndUnknownOptions) {
    Outcome help = Quenrith("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--data-dir DIR"), std::string::npos);
    Outcome version = Quenrith("--version");
    EXPECT_EQ(version.code, 0);
    // rfind with position 0 can only match at the very start, so this asks whether the output
    // begins with the program name.
    EXPECT_EQ(version.out.rfind("quenrith ", 0), 0u);
    Outcome bad = Quenrith("--frobnicate");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.out.find("--frobnicate"), std::string::npos);
    // Exactly one newline: the complaint is a single line, without the help text after it.
    EXPECT_EQ(std::count(bad.out.begin(), bad.out.end(), '\n'), 1);
    EXPECT_EQ(Quenrith("--frames").code, 2);
    EXPECT_EQ(Quenrith("--frames ten").code, 2);
    // Four ways to get a value wrong: missing, unknown, wrong letter case and empty after the
    // equals sign.
    for (const char* quality : {"--quality", "--quality best", "--quality High", "--quality="}) {
        Outcome r = Quenrith(quality);
        EXPECT_EQ(r.code, 2) << quality;
        EXPECT_NE(r.out.find("--quality"), std::string::npos) << quality << ": " << r.out;
    }
}

TEST(CommandLine, AFirstStartWritesTheProfileAndASecondReadsItBack) {
    fs::path dir = TempDir("profile");
    test_support::AcceptPrivacyPolicy(dir);
    Outcome first = Quenrith("--headless --frames 90 --data-dir " + dir.string());
    ASSERT_EQ(first.code, 0) << first.out;
    fs::path profile = dir / "MainProfile.json";
    ASSERT_TRUE(fs::exists(profile)) << first.out;
    std::ifstream in(profile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The saved profile is written without spaces after the colons, so the search text has none
    // either.
    EXPECT_NE(text.find("\"DisplayComics\":true"), std::string::npos)
        << text;  // comics shown on the first start
    // Must use the same folder, untouched since the first run, because the saved profile is what
    // keeps the comics away.
    Outcome second = Quenrith("--headless --frames 90 --data-dir " + dir.string());
    ASSERT_EQ(second.code, 0) << second.out;
    EXPECT_EQ(second.out.find("ScreenComics"), std::string::npos)
        << second.out;  // read back: not shown again
    fs::remove_all(dir);
}

TEST(CommandLine, TheShippedContentChecksClean) {
    Outcome r = Quenrith("--check-content");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("no problems"), std::string::npos) << r.out;
}

TEST(CommandLine, HelpNamesEveryOptionWithinEightyColumns) {
    std::string help = app::HelpText();
    for (const app::OptionRule& r : app::OptionRules()) {
        // Rebuilds the start of the option's help line from the table. A rule with name
        // --data-dir, no alias and value DIR gives `  --data-dir DIR`. The space or newline
        // demanded after it stops a longer name from matching, as --check-levels would for
        // --check-level.
        std::string head =
            "  " + r.name + (r.alias.empty() ? "" : ", " + r.alias) + (r.value.empty() ? "" : " " + r.value);
        // A long head has its help on the next line.
        EXPECT_TRUE(help.find("\n" + head + " ") != std::string::npos ||
                    help.find("\n" + head + "\n") != std::string::npos)
            << r.name;
        EXPECT_FALSE(r.help.empty()) << r.name;
    }
    size_t start = 0;
    while (start < help.size()) {
        size_t end = help.find('\n', start);
        // The last line may lack a newline; its end is then the end of the text, and the step past
        // it finishes the loop.
        if (end == std::string::npos) end = help.size();
        // The length leaves out the newline, so 79 keeps the eightieth column free.
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
        start = end + 1;
    }
}

// The README's command-line block and the option table name the same options.
TEST(CommandLine, TheReadmeListsExactlyTheOptionsOfTheTable) {
    // The README is expected beside the content folder. The path must not end in a slash, since
    // parent_path would then give the content folder itself.
    std::ifstream in(fs::path(QUEN_SOURCE_CONTENT_DIR).parent_path() / "README.md");
    ASSERT_TRUE(in) << "README.md not found";
    std::string line;
    bool inBlock = false, seenUsage = false;
    std::set<std::string> listed;
    while (std::getline(in, line)) {
        if (line.rfind("quenrith [options]", 0) == 0) {
            inBlock = seenUsage = true;
            // The usage line is not an option, and reading starts with the line after it.
            continue;
        }
        // The closing fence ends the reading, so options mentioned later in the README do not
        // count.
        if (inBlock && line.rfind("```", 0) == 0) break;
        // Option lines have exactly two spaces before the dash. Deeper indented lines, such as
        // help text carried over, are passed by.
        if (!inBlock || line.rfind("  -", 0) != 0) continue;
        std::istringstream words(line);
        std::string word;
        // Takes the names at the front of a line and stops at the first other word. For `  -h,
        // --help  Show this`, "-h," loses its comma and is stored, the next character is a dash,
        // so "--help" is stored too, and the S ends the loop.
        while (words >> word && word[0] == '-') {
            if (word.back() == ',') word.pop_back();
            listed.insert(word);
            // At the end of the line either skipping the spaces fails or peek returns end of file,
            // and both leave the loop.
            if (!(words >> std::ws) || words.peek() != '-') break;
        }
    }
    // Tells a missing or renamed block apart from a block whose options differ from the table.
    ASSERT_TRUE(seenUsage) << "no 'quenrith [options]' block in README.md";
    std::set<std::string> table;
    for (const app::OptionRule& r : app::OptionRules()) {
        table.insert(r.name);
        if (!r.alias.empty()) table.insert(r.alias);
    }
    // Sets ignore order and repeats, and comparing them whole catches an option missing on either
    // side.
    EXPECT_EQ(listed, table);
}

// The checking tools play whole levels, and the game saves as it plays: unless a data
// folder is named, none of it lands in the player's own folder, nor is left behind in
// the temporary folder.
TEST(CommandLine, CheckingToolsLeaveThePlayersDataFolderAloneUnlessOneIsNamed) {
    fs::path home = TempDir("checking");
    // A temporary folder of its own, so that other programs' scratch folders do not count.
    fs::path tmp = TempDir("checking_tmp");
    fs::create_directories(home);
    // TempDir only clears the path. The folder has to exist for the game to use it as TMPDIR and
    // for is_empty below, which throws on a missing path.
    fs::create_directories(tmp);
    const fs::path content = TwoLevelContent("checking_content");
    const std::string solution = (content / "solutions/level_02.json").string();
    for (const std::string& args : {std::string("--level 2"), "--level 2 --verbose --solution " + solution,
                                    std::string("--check-levels"), std::string("--solve 2 --max-switches 1"),
                                    std::string("--check-content"), std::string("--headless")}) {
        SCOPED_TRACE(args);
        // Variables set in front of the command hold for that one process, so this test's own
        // temporary paths are not affected.
        Outcome r = test_support::Run("TMPDIR=" + tmp.string() + " XDG_DATA_HOME=" + home.string() + " " +
                                      std::string(QUEN_BINARY_DIR) + "/app/quenrith --content " +
                                      content.string() + " " + args);
        // Each tool ends with a line of its own kind. Without this check a run that died at the
        // start would pass the two below, having left nothing behind.
        EXPECT_TRUE(r.out.find("result: ") != std::string::npos ||
                    r.out.find("check-levels: ") != std::string::npos ||
                    r.out.find("cheapest plan: ") != std::string::npos ||
                    r.out.find("check-content: ") != std::string::npos)
            << r.out;
        EXPECT_FALSE(fs::exists(home / "quenrith" / "MainProfile.json")) << r.out;
        // Looked at after each run and not once at the end, so the trace names the arguments that
        // left something.
        EXPECT_TRUE(fs::is_empty(tmp)) << "a scratch folder was left behind";
    }
    fs::remove_all(home);
    fs::remove_all(tmp);
    fs::remove_all(content);
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every way into a level makes the profile as the game's own start does: from the
// default profile, never from the record's bare defaults. The shipped default profile
// opens level 0 as the bare record does, so the content here is a copy whose default
// profile opens level 2 instead and raises the energy cap.
// (Levels played with a solution pay their switches from that profile's energy.)
TEST(CommandLine, EveryEntryIntoALevelMakesTheProfileFromTheDefaultProfile) {
    // Written as the game saves it, without a space after the colon, while the hand-written
    // default profile edited below has one.
    const std::string profileOfDefault = "\"LevelFinished\":[2]";
    fs::path content = TwoLevelContent("entry_content");
    {
        fs::path file = content / "configs" / "default_profile.json";
        std::string text = ReadText(file);
        // The first pair spells out its type, from which the type of the whole list is deduced;
        // the second can then be plain braces.
        for (auto [from, to] :
             {std::pair<std::string, std::string>{"\"LevelFinished\": [0]", "\"LevelFinished\": [2]"},
              {"\"MaxEnergy\": 100", "\"MaxEnergy\": 120"}}) {
            size_t at = text.find(from);
            // If the shipped profile changes its wording or values, the test stops here instead of
            // running on content that was not edited.
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        std::ofstream(file) << text;
    }
    for (const std::string& args :
         {std::string("--level 2"), std::string("--check-levels"), std::string("--headless"),
          std::string("--headless --frames 30"), std::string("--offscreen --play-level 3 --frames 20")}) {
        SCOPED_TRACE(args);
        // The same name each time empties the folder, so every entry has to make its own profile.
        // A kept one would let a later entry pass on the profile of an earlier one.
        fs::path dir = TempDir("entry");
        test_support::AcceptPrivacyPolicy(dir);
        Outcome r = Quenrith(args + " --content " + content.string() + " --data-dir " + dir.string());
        ASSERT_TRUE(fs::exists(dir / "MainProfile.json")) << r.out;
        std::string text = ReadText(dir / "MainProfile.json");
        EXPECT_NE(text.find(profileOfDefault), std::string::npos) << text;
        // The second mark of the edited default: a profile that took over only the opened level
        // would still show another cap.
        EXPECT_NE(text.find("\"MaxEnergy\":120"), std::string::npos) << text;
        fs::remove_all(dir);
    }
    fs::remove_all(content);
}

TEST(CommandLine, ErrorsOfAGameRunAreKeptInTheDataFoldersLogAndCheckingToolsKeepNone) {
    fs::path dir = TempDir("logfile");
    // The content folder exists but is empty, so the first scene the game wants cannot be read.
    // The data folder is left for the game to make.
    fs::create_directories(dir / "content");
    const std::string data = (dir / "data").string();
    Outcome run =
        Quenrith("--headless --frames 2 --content " + (dir / "content").string() + " --data-dir " + data);
    // Missing content is logged as an error, yet a headless run that reaches its last frame still
    // ends with 0.
    EXPECT_EQ(run.code, 0) << run.out;
    std::ifstream in(dir / "data" / "quenrith.log");
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("error: scenes/policy.json: cannot be read"), std::string::npos) << log;
    EXPECT_EQ(log.find("info:"), std::string::npos) << log;  // warnings and errors only
    // A second run adds to it.
    Quenrith("--headless --frames 2 --content " + (dir / "content").string() + " --data-dir " + data);
    std::ifstream again(dir / "data" / "quenrith.log");
    std::string twice((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    // The same run again would write a log of about the same size if it started the file afresh,
    // so a larger file shows that it was added to.
    EXPECT_GT(twice.size(), log.size());

    const std::string checked = (dir / "checked").string();
    // The same empty content gives the tool plenty to complain about, so a missing log is not due
    // to a lack of errors.
    Quenrith("--check-content --content " + (dir / "content").string() + " --data-dir " + checked);
    EXPECT_FALSE(fs::exists(dir / "checked" / "quenrith.log"));
    fs::remove_all(dir);
}

TEST(CommandLine, TheStoreAndAdSettingsAreCheckedBeforeTheGameStarts) {
    fs::path dir = TempDir("services");
    fs::create_directories(dir);
    // The --ads option takes either a list of settings or the path of a file like this one; the
    // cases use both forms.
    std::ofstream(dir / "ads.json") << R"({"fill": 0.5, "latency": 0.2})";
    struct Case {
        std::string args;
        int code;
        // A word the complaint must contain, or null for settings that are accepted. It has to be
        // tested before use, as find cannot take a null pointer.
        const char* named;
    };
    // The accepted rows come first. The refused ones cover an unknown word, an unknown failure
    // name, a fill of 2 where 0.7 and 0.5 pass, and a settings file that does not exist.
    const Case cases[] = {
        {"--store off --ads fill=0.7,fail=0.1", 0, nullptr},
        {"--store fail=PaymentDeclined,init=AppNotKnown", 0, nullptr},
        {"--ads " + (dir / "ads.json").string(), 0, nullptr},
        {"--store sometimes", 2, "--store"},
        {"--store fail=Maybe", 2, "--store"},
        {"--ads fill=2", 2, "--ads"},
        {"--ads " + (dir / "missing.json").string(), 2, "--ads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome r = Quenrith("--headless --frames 5 --data-dir " + (dir / "data").string() + " " + c.args);
        EXPECT_EQ(r.code, c.code) << r.out;
        if (c.named) {
            EXPECT_NE(r.out.find(c.named), std::string::npos) << r.out;
            // One line in all: the run printed its complaint and nothing from a game that had
            // started.
            EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        }
    }
    fs::remove_all(dir);
}

TEST(CommandLine, AStartWritesItsAnalyticsLinesIntoTheDataFolder) {
    fs::path dir = TempDir("analytics");
    test_support::AcceptPrivacyPolicy(dir);
    Outcome r = Quenrith("--headless --frames 30 --data-dir " + dir.string());
    ASSERT_EQ(r.code, 0) << r.out;
    // Each of the three files must have at least one line after a short run. Only the first line
    // is looked at, and only for the braces of a JSON object, not for valid content.
    for (const char* file : {"analytics-events.jsonl", "analytics-social.jsonl", "analytics-app.jsonl"}) {
        SCOPED_TRACE(file);
        std::ifstream in(dir / file);
        ASSERT_TRUE(in);
        std::string line;
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line.front(), '{');
        EXPECT_EQ(line.back(), '}');
    }
    std::ifstream events(dir / "analytics-events.jsonl");
    std::string first;
    // Reads the file again from the top, because the start event has to be the very first one
    // written, not just present somewhere.
    std::getline(events, first);
    EXPECT_NE(first.find("\"event\":\"START_APK\""), std::string::npos) << first;
    fs::remove_all(dir);
}
