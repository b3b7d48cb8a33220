/*
 * Covers the log file and the macro that logs a failure and returns early. Messages go out through
 * Debug and are read back in two ways: from the file as text, and through LogCapture as the lines
 * that reached the sinks. The routes are separate, since switching logging off silences the sinks
 * while warnings and errors still go to the file. The logger's settings are global, so the fixture
 * restores them after each test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/log.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the byte count exact for the size checks. A file that cannot be opened reads
// as an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A scratch folder, and the logger put back as the tests' main left it.
class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "quen-log-XXXXXX").string();
        // Replaces the X characters in place with a unique ending and creates the folder, so the
        // name can be copied to dir only afterwards.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
        path = dir + "/quenrith.log";
    }
    void TearDown() override {
        // Closes the file before its folder is removed.
        Logger::SetFile("");
        Logger::SetEnabled(true);
        fs::remove_all(dir);
    }
    std::string dir, path;
};

// Counts line ends, so a last line without one would not be counted.
int LinesOf(const std::string& text) {
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

}  // namespace

TEST_F(LogFileTest, WarningsAndErrorsReachTheFileEvenWithLoggingSwitchedOff) {
    ASSERT_TRUE(Logger::SetFile(path));
    EXPECT_EQ(Logger::File(), path);
    LogCapture capture;
    Logger::SetEnabled(false);  // as a release build starts
    Debug::Log("an info line");
    Debug::LogWarning("a warning line");
    Debug::LogError("an error line");
    EXPECT_TRUE(capture.lines().empty());  // nothing reaches the console or the sinks
    std::string text = Slurp(path);
    EXPECT_EQ(text.find("an info line"), std::string::npos);
    EXPECT_NE(text.find("warning: a warning line\n"), std::string::npos) << text;
    EXPECT_NE(text.find("error: an error line\n"), std::string::npos) << text;
    EXPECT_EQ(LinesOf(text), 2);
    // Each line begins with the local date and time: "YYYY-MM-DD HH:MM:SS ".
    ASSERT_GE(text.size(), 20u);
    EXPECT_EQ(text[4], '-');
    EXPECT_EQ(text[10], ' ');
    EXPECT_EQ(text[13], ':');

    Logger::SetFile("");  // closed: nothing more is written
    EXPECT_EQ(Logger::File(), "");
    Debug::LogError("after closing");
    EXPECT_EQ(Slurp(path).find("after closing"), std::string::npos);
}

TEST_F(LogFileTest, AFullFileIsKeptAsTheOlderOneAndANewOneBegins) {
    std::ofstream(path) << "from the last run\n";
    // The second argument caps the file's size in bytes. An error line below takes at least 67
    // bytes with its time and level, so a file holds two at most and the loop fills it many times
    // over.
    ASSERT_TRUE(Logger::SetFile(path, 200));
    Debug::LogWarning("appended after the last run");
    EXPECT_EQ(Slurp(path).rfind("from the last run\n", 0), 0u);  // appended, not replaced
    for (int i = 0; i < 20; ++i)
        Debug::LogError("line " + std::to_string(i) + " with some words to fill the file");
    const std::string current = Slurp(path), older = Slurp(path + ".1");
    EXPECT_LE(current.size(), 200u);
    EXPECT_LE(older.size(), 200u);
    EXPECT_NE(current.find("line 19 "), std::string::npos);
    EXPECT_EQ(current.find("from the last run"), std::string::npos);
    EXPECT_FALSE(fs::exists(path + ".2"));             // one older file only
    // 22 lines were written in all: one from the last run, the warning and 20 errors.
    EXPECT_LT(LinesOf(current) + LinesOf(older), 22);  // the oldest lines went
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedIsRefused) {
    // The missing folders are not created, and the failed call leaves no file set.
    EXPECT_FALSE(Logger::SetFile(dir + "/no/such/folder/quenrith.log"));
    EXPECT_EQ(Logger::File(), "");
    Debug::LogError("nowhere to go");  // and nothing breaks
}

namespace {
int Halve(int x) {
    // The middle argument is the value returned on failure: 7 logs the message and gives -1.
    QUEN_FAIL_IF(x % 2 != 0, -1, "Halve: " + std::to_string(x) + " is odd");
    return x / 2;
}
void Count(int* counter) {
    // Left empty, the middle argument makes a plain return for a void function, which happens
    // before the null pointer is used.
    QUEN_FAIL_IF(!counter, , "Count: no counter");
    ++*counter;
}
}  // namespace

TEST(FailIf, LogsWhereAndReturnsTheSafeValue) {
    LogCapture log;
    EXPECT_EQ(Halve(8), 4);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(Halve(7), -1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    // A result of 0 means the text starts with this: the message first, then the place in
    // brackets. The match stops before the line number, so moving the code does not break it.
    EXPECT_EQ(log.lines()[0].text.rfind("Halve: 7 is odd (log_test.cpp:", 0), 0u) << log.lines()[0].text;
    int n = 0;
    Count(&n);
    Count(nullptr);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "Count: no counter (log_test.cpp:"), 1);
}
