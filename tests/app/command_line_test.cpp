// The game's command line, run as a separate process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int code = -1;
    std::string out;
};

Outcome Quenrith(const std::string& args) {
    std::string cmd = std::string(QUEN_BINARY_DIR) + "/app/quenrith " + args + " 2>&1";
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

fs::path TempDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("quen_app_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(d);
    return d;
}

}  // namespace

TEST(CommandLine, HelpVersionAndUnknownOptions) {
    Outcome help = Quenrith("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--data-dir DIR"), std::string::npos);
    Outcome version = Quenrith("--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("quenrith ", 0), 0u);
    Outcome bad = Quenrith("--frobnicate");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.out.find("--frobnicate"), std::string::npos);
    EXPECT_EQ(std::count(bad.out.begin(), bad.out.end(), '\n'), 1);
    EXPECT_EQ(Quenrith("--frames").code, 2);
    EXPECT_EQ(Quenrith("--frames ten").code, 2);
    for (const char* quality : {"--quality", "--quality best", "--quality High", "--quality="}) {
        Outcome r = Quenrith(quality);
        EXPECT_EQ(r.code, 2) << quality;
        EXPECT_NE(r.out.find("--quality"), std::string::npos) << quality << ": " << r.out;
    }
}

TEST(CommandLine, AFirstStartWritesTheProfileAndASecondReadsItBack) {
    fs::path dir = TempDir("profile");
    Outcome first = Quenrith("--headless --frames 90 --data-dir " + dir.string());
    ASSERT_EQ(first.code, 0) << first.out;
    fs::path profile = dir / "MainProfile.json";
    ASSERT_TRUE(fs::exists(profile)) << first.out;
    std::ifstream in(profile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"DisplayComics\":true"), std::string::npos)
        << text;  // comics shown on the first start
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
