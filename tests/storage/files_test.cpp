/*
 * Checks the file layer under saved data: atomic writes, reads, folder and name rules, setting
 * damaged files aside, and JSON. A write goes to a temporary beside the target, is synced and then
 * renamed over it, so a reader finds either the old or the new content. The tests break that path
 * on purpose, through a hook that stops it at a stage or by killing a writer process, and then
 * look at what is left in the folder.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "storage/temp_dir.h"

using namespace engine;
using testsupport::Put;
using testsupport::Slurp;
using testsupport::TempDataFolder;
using testsupport::TempDir;

namespace {

// Sorted because directory iteration has no fixed order. Names with a leading dot are included, so
// leftover temporaries show up.
std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Clears the hook even when an ASSERT leaves the test early; it would otherwise stay set for the
// tests that follow.
struct HookReset {
    ~HookReset() { Storage::SetWriteHookForTests(nullptr); }
};

// A pid that belonged to a process that has finished.
pid_t DeadPid() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    int status = 0;
    // Without this wait the finished child would stay as a zombie and its pid would still count as
    // existing.
    waitpid(pid, &status, 0);
    return pid;
}

}  // namespace

TEST(Storage, AtomicWriteReplacesTheFileAndLeavesNoTemporary) {
    TempDir dir;
    const std::string path = dir.File("a.json");
    ASSERT_TRUE(Storage::WriteFileAtomic(path, "first"));
    ASSERT_TRUE(Storage::WriteFileAtomic(path, "second, longer"));
    EXPECT_EQ(Slurp(path), "second, longer");
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"a.json"});
    auto read = Storage::ReadFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, "second, longer");
}

TEST(Storage, ACrashBeforeTheRenameLeavesTheOldFileWhole) {
    HookReset reset;
    for (Storage::WriteStage crashAt : {Storage::WriteStage::TemporaryWritten, Storage::WriteStage::Synced}) {
        TempDir dir;
        const std::string path = dir.File("profile.json");
        ASSERT_TRUE(Storage::WriteFileAtomic(path, "old and whole"));
        // Returning false makes the write stop at that stage as if the process had died. The
        // lambda holds crashAt by reference, so the hook is cleared before the loop moves on.
        Storage::SetWriteHookForTests(
            [&](Storage::WriteStage stage, const std::string&) { return stage != crashAt; });
        EXPECT_FALSE(Storage::WriteFileAtomic(path, "new"));
        Storage::SetWriteHookForTests(nullptr);
        EXPECT_EQ(Slurp(path), "old and whole");
        // The crashed writer's temporary is left behind, as after a real crash.
        EXPECT_EQ(Listing(dir.path()).size(), 2u);
        ASSERT_TRUE(Storage::WriteFileAtomic(path, "after"));
        EXPECT_EQ(Slurp(path), "after");
    }
}

TEST(Storage, AWriterKilledAtRandomMomentsLeavesOneWholeVersion) {
    TempDir dir;
    const std::string path = dir.File("data.bin");
    // The versions differ in length and letter, so a cut or mixed file equals neither.
    const std::string a(64 * 1024, 'a'), b(96 * 1024, 'b');
    ASSERT_TRUE(Storage::WriteFileAtomic(path, a));
    std::mt19937 rng(1234);
    for (int round = 0; round < 25; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child writes until it is killed and so does not fall through into the rest of
            // the test. SIGKILL cannot be caught, which leaves it no chance to clean up.
            for (int i = 0;; ++i)
                Storage::WriteFileAtomic(path, i % 2 ? a : b);
        }
        usleep(std::uniform_int_distribution<int>(200, 4000)(rng));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        std::string now = Slurp(path);
        ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
    }
    // The killed writers' temporaries are swept once their processes are gone.
    Storage::RemoveStaleTemporaries(dir.path());
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"data.bin"});
}

TEST(Storage, StaleTemporariesOfLiveOrOwnProcessesAreKept) {
    TempDir dir;
    const std::string dead = ".x.json.tmp-" + std::to_string(DeadPid()) + "-3";
    const std::string own = ".x.json.tmp-" + std::to_string(getpid()) + "-1";
    const std::string parent = ".x.json.tmp-" + std::to_string(getppid()) + "-1";
    // Only the dead process's file may go. The temporaries carry the writer's pid after .tmp-; 12x
    // is not a number and x.json has no such part, so neither is counted and the result is 1.
    for (const auto& n : {dead, own, parent, std::string(".x.json.tmp-12x-1"), std::string("x.json")})
        Put(dir.File(n), "t");
    EXPECT_EQ(Storage::RemoveStaleTemporaries(dir.path()), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File(dead)));
    EXPECT_TRUE(std::filesystem::exists(dir.File(own)));
    EXPECT_TRUE(std::filesystem::exists(dir.File(parent)));
}

TEST(Storage, AWriteThatCannotHappenFailsAndSaysSo) {
    TempDir dir;
    LogCapture log;
    EXPECT_FALSE(Storage::WriteFileAtomic(dir.File("missing/folder/a.json"), "x"));
    EXPECT_EQ(log.Count(LogLevel::Error, "cannot write"), 1);
}

TEST(Storage, ReadsRefuseWhatIsNotARegularFile) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(Storage::ReadFile(dir.File("nope"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Storage::ReadFile(dir.path()));
    // Opening a pipe for reading normally waits for a writer, and none comes here, so a plain open
    // would hang the test.
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    EXPECT_FALSE(Storage::ReadFile(dir.File("pipe")));  // and does not block
    Put(dir.File("empty"), "");
    // An empty file is a success with an empty string; the ASSERT tests that there is a value, not
    // what is in it.
    auto empty = Storage::ReadFile(dir.File("empty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, "");
}

TEST(Storage, TheDataFolderIsCreatedWithItsParents) {
    TempDir dir;
    // The path is shared by the whole process, so it is saved here and put back on the last line.
    std::string previous = Application::persistentDataPath();
    Application::SetPersistentDataPath(dir.File("deep/er/quenrith"));
    EXPECT_EQ(Storage::DataFolder(), dir.File("deep/er/quenrith"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("deep/er/quenrith")));
    EXPECT_EQ(Storage::DataFile("MainProfile.json"), dir.File("deep/er/quenrith/MainProfile.json"));
    {
        LogCapture log;
        EXPECT_EQ(Storage::DataFile("../escape.json"), "");
        EXPECT_EQ(Storage::DataFile(""), "");
        EXPECT_EQ(Storage::DataFile(".."), "");
        EXPECT_EQ(log.Count(LogLevel::Error, "not a plain file name"), 3);
    }
    Application::SetPersistentDataPath("");
    {
        LogCapture log;
        EXPECT_EQ(Storage::DataFolder(), "");
        EXPECT_TRUE(log.Contains("no data folder"));
    }
    Application::SetPersistentDataPath(previous);
}

TEST(Storage, PlainFileNames) {
    struct Case {
        const char* name;
        bool ok;
    };
    const Case cases[] = {{"MainProfile.json", true},
                          {"a b", true},
                          {".hidden", true},
                          {"", false},
                          {".", false},
                          {"..", false},
                          {"a/b", false},
                          {"/abs", false},
                          {"a\\b", false},
                          {"a\nb", false},
                          {"a\tb", false}};
    for (const Case& c : cases)
        EXPECT_EQ(Storage::IsPlainFileName(c.name), c.ok) << c.name;
}

TEST(Storage, MovingADamagedFileAsideKeepsItUnderAStampedName) {
    TempDir dir;
    // The fixed clock makes the stamp predictable. Both moves fall in the same second, so the
    // second name gets -1 and does not overwrite the first file.
    FakeClock clock(DateTime::FromParts(2024, 3, 5, 14, 7, 9));
    Put(dir.File("p.json"), "bad one");
    EXPECT_EQ(Storage::MoveAside(dir.File("p.json")), dir.File("p.json.corrupt-20240305T140709Z"));
    Put(dir.File("p.json"), "bad two");
    EXPECT_EQ(Storage::MoveAside(dir.File("p.json")), dir.File("p.json.corrupt-20240305T140709Z-1"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("p.json")));
    EXPECT_EQ(Slurp(dir.File("p.json.corrupt-20240305T140709Z")), "bad one");
    EXPECT_EQ(Slurp(dir.File("p.json.corrupt-20240305T140709Z-1")), "bad two");
}

TEST(Storage, JsonHelpers) {
    TempDir dir;
    std::string error;
    auto doc = Storage::ParseJson(R"({"b":1,"a":[true,"x"]})", &error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(Storage::DumpJson(*doc), R"({"b":1,"a":[true,"x"]})");  // key order kept
    ASSERT_TRUE(Storage::WriteJsonFileAtomic(dir.File("j.json"), *doc));
    EXPECT_EQ(Slurp(dir.File("j.json")), R"({"b":1,"a":[true,"x"]})");
    auto back = Storage::ReadJsonFile(dir.File("j.json"));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *doc);

    // The last two are a complete object followed by an extra brace, and a string holding a byte
    // that is not valid UTF-8.
    const char* bad[] = {"", "{", "{\"a\":}", "[1,2", "nul", "{\"a\":1}}", "\"\xff\""};
    for (const char* text : bad) {
        error.clear();
        EXPECT_FALSE(Storage::ParseJson(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // The brackets are balanced, so depth alone is what gets the text refused.
    std::string deep(100000, '[');
    EXPECT_FALSE(Storage::ParseJson(deep + std::string(100000, ']'), &error));
    EXPECT_NE(error.find("nested"), std::string::npos);
    // Brackets inside strings do not count as nesting.
    EXPECT_TRUE(Storage::ParseJson("\"" + std::string(1000, '[') + "\""));

    Json withBadText = Json::object();
    // Parsing refuses a bad byte, but writing replaces it with U+FFFD, the bytes EF BF BD, so the
    // output stays valid UTF-8.
    withBadText["s"] = std::string("a\xff");
    EXPECT_EQ(Storage::DumpJson(withBadText), "{\"s\":\"a\xEF\xBF\xBD\"}");
}
