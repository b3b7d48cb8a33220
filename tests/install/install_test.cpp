// The game as a player installs it: `cmake --install` into a staging folder
// (DESTDIR) under a prefix the build never saw, then the installed program run
// from an unrelated folder, finding its own content, plays a level; and the
// launcher entry, icons, metainfo and manual page are where desktops look.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/storage.h"
#include "support/process.h"

namespace fs = std::filesystem;
using test_support::HasProgram;
using test_support::Outcome;
using test_support::Quoted;

namespace {

// One id ties the desktop entry, the metainfo file and the icons together: the tests build those
// file names from it and look for it inside the files as well.
const char* kAppId = "org.quenrith.Quenrith";
// Must be absolute, since it is handed to --prefix as it stands. Nothing is written there, because
// DESTDIR puts the staging folder in front of it.
const char* kPrefix = "/opt/quenrith-test";

// Gives each test an install of its own, made in SetUp and removed in TearDown, so a test may
// leave files under root without touching another's.
class Installed : public ::testing::Test {
protected:
    fs::path root, dest, prefix;

    void SetUp() override {
        // The process id and the test name together keep tests that run side by side in separate
        // folders; the removal just below clears what an earlier process with the same id may have
        // left.
        root = fs::temp_directory_path() / ("quen_install_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        dest = root / "dest";
        // relative_path drops the leading slash. Joining an absolute path with / would discard
        // dest and point at the real /opt, whereas this gives dest/opt/quenrith-test, where a
        // DESTDIR install puts its files.
        prefix = dest / fs::path(kPrefix).relative_path();
        // Two installs of one build tree at once would both write its install manifest.
        Outcome install =
            test_support::Run("flock " + Quoted(std::string(QUEN_BINARY_DIR) + "/.install.lock") +
                              " env DESTDIR=" + Quoted(dest.string()) + " " + Quoted(QUEN_CMAKE_COMMAND) +
                              " --install " + Quoted(QUEN_BINARY_DIR) + " --prefix " + kPrefix);
        // A fatal failure in SetUp makes gtest skip the test body, so no test looks at half an
        // install; TearDown still runs.
        ASSERT_EQ(install.code, 0) << install.out;
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path Share(const std::string& rest) const { return prefix / "share" / rest; }
};

// Width and height from a PNG's header; 0 x 0 when it is not one.
std::pair<std::uint32_t, std::uint32_t> PngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // 24 bytes reach just far enough: the signature, the length and type of the first chunk, then
    // the width at offset 16 and the height at 20. A missing or shorter file fails the read and
    // gives 0 x 0.
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof(h))) return {0, 0};
    const unsigned char magic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(magic, magic + 8, h)) return {0, 0};
    // Reads four bytes, highest first: 0, 0, 2, 0 gives 512. Each byte is widened to 32 unsigned
    // bits before the shift, as a plain unsigned char would become a signed int and 0x80 or more
    // shifted by 24 would not fit it.
    auto be = [&](int at) {
        return (std::uint32_t(h[at]) << 24) | (std::uint32_t(h[at + 1]) << 16) |
               (std::uint32_t(h[at + 2]) << 8) | std::uint32_t(h[at + 3]);
    };
    return {be(16), be(20)};
}

// Paths are kept relative to dir so that two trees in different places compare equal. Folders are
// left out, so an empty one makes no difference; a dir that does not exist throws and fails the
// test.
std::set<std::string> FilesUnder(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), dir).string());
    return out;
}

}  // namespace

TEST_F(Installed, TheInstalledProgramPlaysALevelWithItsSolutionFromAnotherFolder) {
    const fs::path game = prefix / "bin" / "quenrith";
    ASSERT_TRUE(fs::exists(game));
    // A solution that shipped with the game, and the level it solves.
    fs::path solution;
    // Stays -1 until a solution is found, and changes only together with the solution path.
    int level = -1;
    for (const auto& e : fs::directory_iterator(Share("quenrith/solutions"))) {
        std::optional<std::string> text = engine::Storage::ReadFile(e.path().string());
        ASSERT_TRUE(text) << e.path();
        // Parsing without exceptions turns a malformed file into a value that is not an object, so
        // the next check passes over it.
        engine::Json json = engine::Json::parse(*text, nullptr, false);
        // Folders are listed in no fixed order, so the smallest path wins and the same level is
        // played on each run. A file without idLevel reads as -1 and is skipped.
        if (json.is_object() && json.value("idLevel", -1) >= 0 && (solution.empty() || e.path() < solution)) {
            solution = e.path();
            level = json["idLevel"].get<int>();
        }
    }
    ASSERT_GE(level, 0) << "no solution was installed";

    // The data folder starts out absent and is shared by both runs below, so the helped run finds
    // whatever the unhelped one saved there.
    const fs::path elsewhere = root / "elsewhere", data = root / "data";
    fs::create_directories(elsewhere);
    // The two display variables are removed so that the run cannot lean on the desktop of whoever
    // starts the test. No content path is passed either: the program has to find its own.
    const std::string run = "cd " + Quoted(elsewhere.string()) + " && env -u DISPLAY -u WAYLAND_DISPLAY " +
                            Quoted(game.string()) + " --data-dir " + Quoted(data.string()) + " --level " +
                            std::to_string(level);
    // The level must first be lost without help, or the win below would prove nothing about the
    // solution file. The exit code carries the result too: 1 for a loss, 0 for a win.
    Outcome unhelped = test_support::Run(run);
    EXPECT_EQ(unhelped.code, 1) << unhelped.out;
    EXPECT_NE(unhelped.out.find("result: fail"), std::string::npos) << unhelped.out;
    Outcome solved = test_support::Run(run + " --solution " + Quoted(solution.string()));
    EXPECT_EQ(solved.code, 0) << solved.out;
    EXPECT_NE(solved.out.find("result: win"), std::string::npos) << solved.out;

    // Every content file came along, and nothing else landed beside them.
    EXPECT_EQ(FilesUnder(Share("quenrith")), FilesUnder(fs::path(QUEN_SOURCE_CONTENT_DIR)));
}

TEST_F(Installed, TheLauncherEntryIconsMetainfoAndManualPageAreWhereDesktopsLook) {
    const std::string id = kAppId;
    const fs::path desktop = Share("applications/" + id + ".desktop");
    const fs::path metainfo = Share("metainfo/" + id + ".metainfo.xml");
    const fs::path man = Share("man/man6/quenrith.6.gz");
    ASSERT_TRUE(fs::exists(desktop));
    ASSERT_TRUE(fs::exists(metainfo));
    ASSERT_TRUE(fs::exists(man));

    // An unreadable file becomes an empty text, which then fails the searches below instead of
    // stopping the test here.
    const std::string entry = engine::Storage::ReadFile(desktop.string()).value_or("");
    // The newlines on both sides demand the whole line: Exec=quenrith with an argument after it
    // would not match.
    EXPECT_NE(entry.find("\nExec=quenrith\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=" + id + "\n"), std::string::npos) << entry;
    const std::string meta = engine::Storage::ReadFile(metainfo.string()).value_or("");
    EXPECT_NE(meta.find("<id>" + id + "</id>"), std::string::npos);
    EXPECT_NE(meta.find("<launchable type=\"desktop-id\">" + id + ".desktop</launchable>"),
              std::string::npos);
    // An empty text would pass this check, but the two searches above have failed by then.
    EXPECT_EQ(meta.find('@'), std::string::npos) << "an unfilled placeholder:\n" << meta;

    for (std::uint32_t size : {16u, 24u, 32u, 48u, 64u, 128u, 256u, 512u}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        const fs::path png = Share("icons/hicolor/" + dir + "/apps/" + id + ".png");
        // A missing or broken icon reads as 0 x 0, so this one comparison covers presence, format
        // and size.
        EXPECT_EQ(PngSize(png), std::make_pair(size, size)) << png;
    }
    EXPECT_TRUE(fs::exists(Share("icons/hicolor/scalable/apps/" + id + ".svg")));

    // The outside validators are optional: on a machine without the tool its checks are skipped
    // and the test can still pass.
    if (HasProgram("desktop-file-validate")) {
        Outcome v = test_support::Run("desktop-file-validate " + Quoted(desktop.string()));
        EXPECT_EQ(v.code, 0) << v.out;
        // The validator can print warnings and still exit with 0, so its silence is checked as
        // well.
        EXPECT_EQ(v.out, "");
    }
    if (HasProgram("appstreamcli")) {
        Outcome v = test_support::Run("appstreamcli validate --no-net " + Quoted(metainfo.string()));
        EXPECT_EQ(v.code, 0) << v.out;
    }
    // The manual page reads without a single warning and tells every option of --help.
    if (HasProgram("groff")) {
        // With -z groff formats the page but prints none of it, so whatever comes out is a
        // diagnostic. The exit code is that of groff, the last command in the pipe.
        Outcome warnings =
            test_support::Run("gzip -dc " + Quoted(man.string()) + " | groff -man -ww -z -Tutf8");
        EXPECT_EQ(warnings.code, 0) << warnings.out;
        EXPECT_EQ(warnings.out, "");
        // The -P flags ask the terminal driver for plain text: bold or underline sequences inside
        // an option name would hide it from the search below.
        Outcome page =
            test_support::Run("gzip -dc " + Quoted(man.string()) + " | groff -man -Tutf8 -P-cbou", false);
        ASSERT_EQ(page.code, 0);
        Outcome help = test_support::Run(Quoted((prefix / "bin" / "quenrith").string()) + " --help", false);
        ASSERT_EQ(help.code, 0);
        size_t at = 0;
        int options = 0;
        // Takes help lines indented by two spaces that begin with a dash. Moving on by 3 lands on
        // the dash and past this match; the name then runs to the next space, comma or newline, so
        // "  -h, --help" yields "-h".
        while ((at = help.out.find("\n  -", at)) != std::string::npos) {
            at += 3;
            std::string name = help.out.substr(at, help.out.find_first_of(" ,\n", at) - at);
            EXPECT_NE(page.out.find(name), std::string::npos) << name;
            ++options;
        }
        // Guards the loop above: if the layout of the help changed and nothing matched, no name
        // would be checked and the test would pass empty.
        EXPECT_GT(options, 10);
    }
}
