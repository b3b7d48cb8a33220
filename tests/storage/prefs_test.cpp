/*
 * Exercises PlayerPrefs against a real prefs.json in a throwaway data folder, so both the values
 * in memory and those that come back from disk are checked. Tests of persistence set values, Save
 * and then Reload, because a getter straight after a setter may answer from memory and prove
 * nothing about the file. TempDataFolder reloads on entry and on exit, which keeps one test's
 * values from reaching the next. The later tests cover damaged files, a change of data folder, and
 * engines that each hold their own values over one shared file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/log.h"
#include "platform/storage.h"
#include "storage/temp_dir.h"

using namespace engine;
using testsupport::Put;
using testsupport::Slurp;
using testsupport::TempDataFolder;
using testsupport::TempDir;

namespace {

int CountCorrupt(const std::string& folder) {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) ++n;
    return n;
}

}  // namespace

TEST(PlayerPrefs, ValuesRoundTripThroughTheFile) {
    TempDataFolder data;
    PlayerPrefs::SetInt("FirstSession", 1);
    // The lowest int, built by subtraction because 2147483648 does not fit an int and so cannot
    // simply be negated.
    PlayerPrefs::SetInt("negative", -2147483647 - 1);
    PlayerPrefs::SetFloat("volume", 0.1f);
    PlayerPrefs::SetString("name", "Ёжик \"quoted\"");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("FirstSession"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("negative"), -2147483647 - 1);
    // Compared without a tolerance: 0.1 is not exact in binary, so this holds only if the stored
    // text reads back to the very same float.
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Ёжик \"quoted\"");
    EXPECT_TRUE(PlayerPrefs::HasKey("volume"));
}

TEST(PlayerPrefs, MissingKeysAndOtherTypesGiveTheDefault) {
    TempDataFolder data;
    PlayerPrefs::SetString("s", "text");
    PlayerPrefs::SetInt("i", 5);
    EXPECT_EQ(PlayerPrefs::GetInt("nothing", 7), 7);
    // The key exists but holds a string, so the getter gives its default. Numbers are not
    // converted either: the int 5 read as a float gives 2.5, not 5.
    EXPECT_EQ(PlayerPrefs::GetInt("s", 3), 3);
    EXPECT_EQ(PlayerPrefs::GetFloat("i", 2.5f), 2.5f);
    EXPECT_EQ(PlayerPrefs::GetString("i", "d"), "d");
    EXPECT_FALSE(PlayerPrefs::HasKey("nothing"));
    // A new value replaces the old one and its type.
    PlayerPrefs::SetFloat("i", 1.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("i", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("i"), 1.5f);
}

TEST(PlayerPrefs, NothingIsWrittenUntilSave) {
    TempDataFolder data;
    PlayerPrefs::SetInt("a", 1);
    EXPECT_FALSE(std::filesystem::exists(data.File("prefs.json")));
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_TRUE(std::filesystem::exists(data.File("prefs.json")));
    // An unsaved change is lost when the values are read again.
    PlayerPrefs::SetInt("a", 2);
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
}

TEST(PlayerPrefs, DeleteKeyAndDeleteAllArePersisted) {
    TempDataFolder data;
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::SetInt("PrivacyPolicyAccepted", 1);
    PlayerPrefs::Save();
    PlayerPrefs::DeleteKey("a");
    // Deleting a key that was never set must leave the others alone.
    PlayerPrefs::DeleteKey("never there");
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_TRUE(PlayerPrefs::HasKey("b"));
    PlayerPrefs::DeleteAll();
    // DeleteAll takes effect in memory before any Save; the checks after the Reload show that the
    // file was emptied too.
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("PrivacyPolicyAccepted"));
    EXPECT_EQ(Slurp(data.File("prefs.json")), "{}");
}

TEST(PlayerPrefs, ADamagedFileIsKeptAsideAndTheValuesStartEmpty) {
    // Some of these are not JSON at all, others are valid JSON whose root is not an object, such
    // as the array and null. Both sorts count as unreadable.
    const char* damaged[] = {"{\"a\": {\"type\": \"int\", \"val", "[1, 2]", "", "\x01garbage", "null"};
    for (const char* text : damaged) {
        TempDataFolder data;
        Put(data.File("prefs.json"), text);
        // The file is written after the folder's own Reload and is read at the first access, so
        // the capture has to be in place before HasKey.
        LogCapture log;
        EXPECT_FALSE(PlayerPrefs::HasKey("a")) << text;
        EXPECT_EQ(log.Count(LogLevel::Error, "unreadable"), 1) << text;
        EXPECT_EQ(CountCorrupt(data.path()), 1) << text;
        // The game carries on and can save fresh values.
        PlayerPrefs::SetInt("a", 4);
        ASSERT_TRUE(PlayerPrefs::Save());
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetInt("a"), 4);
    }
}

TEST(PlayerPrefs, MalformedEntriesAreDroppedAndTheRestKept) {
    TempDataFolder data;
    // Only "good" and "text" are valid. "huge" is above 2147483647, "wrongType" has a string where
    // a number belongs, "unknown" names no known type and "bare" is not an object.
    Put(data.File("prefs.json"),
        R"({"good": {"type": "int", "value": 3},
            "huge": {"type": "int", "value": 99999999999},
            "wrongType": {"type": "int", "value": "3"},
            "unknown": {"type": "colour", "value": 1},
            "bare": 5,
            "text": {"type": "string", "value": "ok"}})");
    LogCapture log;
    EXPECT_EQ(PlayerPrefs::GetInt("good"), 3);
    EXPECT_EQ(PlayerPrefs::GetString("text"), "ok");
    for (const char* k : {"huge", "wrongType", "unknown", "bare"})
        EXPECT_FALSE(PlayerPrefs::HasKey(k)) << k;
    // Four entries are dropped, but one warning covers them all. The file is not set aside, since
    // its root could be read.
    EXPECT_EQ(log.Count(LogLevel::Warning, "malformed"), 1);
    EXPECT_EQ(CountCorrupt(data.path()), 0);
}

TEST(PlayerPrefs, AChangedDataFolderGetsItsOwnValues) {
    TempDir a, b;
    std::string previous = Application::persistentDataPath();
    // A change of folder writes unsaved values to the old folder's file, so anything pending is
    // dropped before the first switch.
    PlayerPrefs::Reload();
    Application::SetPersistentDataPath(a.path());
    PlayerPrefs::SetInt("k", 1);  // not saved explicitly
    Application::SetPersistentDataPath(b.path());
    EXPECT_FALSE(PlayerPrefs::HasKey("k"));
    PlayerPrefs::SetInt("k", 2);
    PlayerPrefs::Save();
    Application::SetPersistentDataPath(a.path());
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 1);  // written to a's file when the folder changed
    // The read above might be answered from memory; after this Reload the 1 has to come from a's
    // file.
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 1);
    PlayerPrefs::Reload();
    Application::SetPersistentDataPath(previous);
}

TEST(PlayerPrefs, EachEngineKeepsItsOwnValues) {
    TempDataFolder data;
    PlayerPrefs::SetInt("process", 1);  // with no engine: the process-wide values
    {
        Engine outer;
        EXPECT_FALSE(PlayerPrefs::HasKey("process"));  // unsaved values elsewhere are not seen here
        PlayerPrefs::SetInt("outer", 2);
        {
            Engine inner;
            EXPECT_FALSE(PlayerPrefs::HasKey("outer"));
            PlayerPrefs::SetInt("inner", 3);
            // Writes the inner engine's values only. The outer engine's 2 was never saved, which
            // is why it is gone once the outer engine reloads.
            ASSERT_TRUE(PlayerPrefs::Save());
        }
        EXPECT_FALSE(PlayerPrefs::HasKey("inner"));  // read before the inner engine saved
        EXPECT_EQ(PlayerPrefs::GetInt("outer"), 2);
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetInt("inner"), 3);  // the file is shared, as on a device
        EXPECT_FALSE(PlayerPrefs::HasKey("outer"));
    }
    EXPECT_EQ(PlayerPrefs::GetInt("process"), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("inner"));
}

TEST(PlayerPrefs, NonFiniteFloatsAreStoredAsZero) {
    TempDataFolder data;
    PlayerPrefs::SetFloat("f", std::numeric_limits<float>::infinity());
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
    // The default 9 differs from 0, so a stored zero can be told from an entry that was dropped.
    EXPECT_EQ(PlayerPrefs::GetFloat("f", 9), 0.0f);
}
