// The analytics clients: one valid JSON line per event, in the data folder,
// written off the main thread (or, without service threads, on it, alike) and
// rotated at 1 MB.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/analytics.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "storage/temp_dir.h"
#include "store/service_forms.h"

using namespace engine;

namespace {

// A file that cannot be opened gives an empty list, because the first getline already fails. The
// social case that expects 0 lines relies on this, as its file may not exist. Callers flush the
// service first, so that lines still queued have reached the file.
std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class AnalyticsServiceTest : public storetest::ServiceFormTest {
protected:
    AnalyticsServiceTest() : clock(DateTime::FromParts(2024, 5, 6, 7, 8, 9, 250)) {}
    std::string File(const char* name) const { return data.File(name); }
    // The member order matters. Members are built from top to bottom and destroyed in reverse, so
    // the folder and the clock are in place before the engine starts and outlive it.
    testsupport::TempDataFolder data;
    FakeClock clock;
    Engine engine{Config()};
};

QUEN_BOTH_SERVICE_FORMS(AnalyticsServiceTest);

}  // namespace

TEST(AnalyticsLineTest, ALineIsOneJsonObjectWithThePropertiesInOrder) {
    // The time is fixed so that the expected strings can hold it literally: 7:08:09 and 250 ms
    // must come out as 07:08:09.250Z.
    FakeClock clock(DateTime::FromParts(2024, 5, 6, 7, 8, 9, 250));
    struct Case {
        const char* name;
        AnalyticsProperties properties;
        const char* expected;
    };
    // Without properties the key is left out altogether, not written as an empty object. LVL,
    // APP_VERSION, ENERGY is not alphabetical order, so a writer that sorted its keys would fail.
    // The expected texts are raw strings: their backslashes are characters of the line itself.
    // Byte 0xff cannot occur in UTF-8 and 0xc3 opens a two-byte sequence that the string cuts
    // short, so each becomes one escaped U+FFFD, while the Cyrillic letters stay as they are.
    const Case cases[] = {
        {"no properties", {}, R"({"time":"2024-05-06T07:08:09.250Z","event":"E"})"},
        {"text and numbers in order",
         {{"LVL", std::int64_t{3}}, {"APP_VERSION", std::string("test_1.0.0")}, {"ENERGY", std::int64_t{-5}}},
         R"({"time":"2024-05-06T07:08:09.250Z","event":"E","properties":{"LVL":3,"APP_VERSION":"test_1.0.0","ENERGY":-5}})"},
        {"quotes, backslashes and control characters",
         {{"SCENE", std::string("a\"b\\c\nd\te\x01")}},
         R"({"time":"2024-05-06T07:08:09.250Z","event":"E","properties":{"SCENE":"a\"b\\c\nd\te\u0001"}})"},
        {"Cyrillic passes, broken UTF-8 is replaced",
         {{"NAME", std::string("Люк \xff\xc3")}},
         R"({"time":"2024-05-06T07:08:09.250Z","event":"E","properties":{"NAME":"Люк \ufffd\ufffd"}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line = AnalyticsLine("E", c.properties, WallClock::UtcNow().Ticks());
        EXPECT_EQ(line, c.expected);
        auto parsed = Storage::ParseJson(line);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_TRUE(parsed->is_object());
    }
}

TEST_P(AnalyticsServiceTest, TheEventClientWritesOnlyOnceStartedAndNeverItsKey) {
    LogCapture log;
    EventAnalyticsClient& client = AnalyticsService::Get().events();
    // An event logged before Init is dropped and counted, not kept for later: the file below holds
    // two lines, without EARLY.
    client.LogEvent("EARLY", {});
    EXPECT_EQ(client.eventsDropped(), 1);
    client.Init("");
    EXPECT_FALSE(client.initialized()) << "no key, no client";
    client.SetLogging(true);
    client.Init("secret-key-123");
    ASSERT_TRUE(client.initialized());
    client.LogEvent("LVL_START", {{"LVL", std::int64_t{4}}});
    client.LogEvent("FAIL", {{"LVL", std::int64_t{4}}, {"ENERGY", std::int64_t{7}}});
    ASSERT_TRUE(AnalyticsService::Get().Flush());
    std::vector<std::string> lines = Lines(File(AnalyticsFiles::Events));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"event\":\"LVL_START\""), std::string::npos);
    EXPECT_NE(lines[1].find("\"ENERGY\":7"), std::string::npos);
    EXPECT_EQ(client.eventsSent(), 2);
    EXPECT_EQ(log.Count("Analytics: {"), 2) << "console logging shows each event";
    // The capture was opened before Init, so it also covers what the start logs. The search is for
    // the beginning of the key, which finds a shortened copy too, and it goes through every entry
    // of the data folder, not just the events file.
    for (const auto& l : log.lines())
        EXPECT_EQ(l.text.find("secret-key"), std::string::npos) << l.text;
    for (const auto& entry : std::filesystem::directory_iterator(data.path()))
        EXPECT_EQ(testsupport::Slurp(entry.path().string()).find("secret-key"), std::string::npos)
            << entry.path();
}

TEST_P(AnalyticsServiceTest, AFileIsRotatedBeforeItPassesOneMegabyte) {
    EventAnalyticsClient& client = AnalyticsService::Get().events();
    client.Init("key");
    const std::string filler(500, 'x');
    // A line is 500 characters of filler plus some 80 of JSON, so 3000 lines need more than one
    // file of 1 MB but fewer than two. That gives exactly one rotation; many more events would
    // force a second, and the two files could no longer be expected to hold every line.
    const int events = 3000;  // about 1.6 MB of lines
    for (int i = 0; i < events; ++i)
        client.LogEvent("E", {{"N", std::int64_t{i}}, {"PAD", filler}});
    ASSERT_TRUE(AnalyticsService::Get().Flush());
    const std::string current = File(AnalyticsFiles::Events), old = current + ".1";
    ASSERT_TRUE(std::filesystem::exists(old));
    EXPECT_LE(std::filesystem::file_size(current), static_cast<std::uintmax_t>(AnalyticsFiles::RotateBytes));
    EXPECT_LE(std::filesystem::file_size(old), static_cast<std::uintmax_t>(AnalyticsFiles::RotateBytes));
    // The rotated file holds the older lines, so it goes first. Then the index of a line in the
    // joined list must equal the N it was logged with.
    std::vector<std::string> all = Lines(old), newer = Lines(current);
    all.insert(all.end(), newer.begin(), newer.end());
    EXPECT_EQ(all.size(), static_cast<size_t>(events)) << "one rotation keeps every line of these two files";
    for (size_t i = 0; i < all.size(); ++i) {
        auto parsed = Storage::ParseJson(all[i]);
        ASSERT_TRUE(parsed.has_value()) << "line " << i;
        EXPECT_EQ((*parsed)["properties"]["N"], static_cast<int>(i)) << "in the order they were logged";
    }
}

TEST_P(AnalyticsServiceTest, TheSocialSdkStartsInALaterFrameAndAnnouncesTheApp) {
    struct Case {
        bool available;
        size_t lines;
    };
    for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.available);
        // Each case gets its own folder and engine, so the line written by the first cannot be
        // counted in the second, which expects none. The folder is declared first so that it
        // exists when the engine starts.
        testsupport::TempDataFolder folder;
        Engine e(Config());
        SocialAppSdk& social = AnalyticsService::Get().social();
        social.SetAvailable(c.available);
        int answered = 0;
        social.Init(
            [&] {
                // The callback also runs when the SDK is unavailable, so being called does not
                // mean success. It has to ask IsInitialized before it announces the app.
                ++answered;
                if (social.IsInitialized()) social.ActivateApp();
            },
            nullptr);
        EXPECT_EQ(answered, 0);
        e.RunFrames(3);
        EXPECT_EQ(answered, 1);
        EXPECT_EQ(social.IsInitialized(), c.available);
        AnalyticsService::Get().Flush();
        std::vector<std::string> lines = Lines(folder.File(AnalyticsFiles::Social));
        ASSERT_EQ(lines.size(), c.lines);
        if (c.lines) {
            EXPECT_NE(lines[0].find("fb_mobile_activate_app"), std::string::npos);
        }
    }
}

TEST_P(AnalyticsServiceTest, TheAppPlatformAnswersOnTheWorkerThreadOrInALaterFrame) {
    AnalyticsService& service = AnalyticsService::Get();
    std::thread::id answeredOn;
    // Starts with a value other than the expected one, so that Available can only have come from
    // the callback.
    DependencyStatus seen = DependencyStatus::UnavailableOther;
    // With service threads this callback runs on the worker and writes to locals of the test by
    // reference. They must outlive it, and they are read only after Flush has returned; the early
    // reads below are limited to the form without threads, where everything runs on this thread.
    service.app().CheckAndFixDependenciesAsync([&](DependencyStatus s) {
        answeredOn = std::this_thread::get_id();
        seen = s;
        service.app().LogEvent("Analytics_Ping");
    });
    if (!Threads()) {
        EXPECT_EQ(seen, DependencyStatus::UnavailableOther) << "no answer within the call";
        engine.RunFrames(1);
        EXPECT_EQ(seen, DependencyStatus::Available);
    }
    // The callback logs an event of its own, so new work can be queued while the first Flush is
    // under way. The second covers that line.
    ASSERT_TRUE(service.Flush());
    ASSERT_TRUE(service.Flush());
    EXPECT_EQ(seen, DependencyStatus::Available);
    // Holds for both forms: with threads the ids must differ, without them they must be equal.
    EXPECT_EQ(answeredOn != std::this_thread::get_id(), Threads());
    std::vector<std::string> lines = Lines(File(AnalyticsFiles::App));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"event\":\"Analytics_Ping\""), std::string::npos);
}

TEST_P(AnalyticsServiceTest, LinesThatCannotBeWrittenAreCountedAndReportedOnce) {
    EventAnalyticsClient& client = AnalyticsService::Get().events();
    client.Init("key");
    // The data folder's place is taken by a file: nothing can be written there.
    testsupport::TempDir other;
    // No file can be created beneath a path that is itself a regular file, so each write fails
    // whatever rights the test runs with.
    const std::string blocked = other.File("not-a-folder");
    testsupport::Put(blocked, "x");
    Application::SetPersistentDataPath(blocked);
    LogCapture log;
    engine.RunFrames(1);
    client.LogEvent("A", {});
    client.LogEvent("B", {});
    AnalyticsService::Get().Flush();
    engine.RunFrames(2);
    // Two lost lines give one error that carries the count. Two frames have run by now, so a
    // report repeated in each frame would be counted twice.
    EXPECT_EQ(AnalyticsService::Get().linesLost(), 2);
    EXPECT_EQ(log.Count(LogLevel::Error, "2 line(s) could not be written"), 1);
    // Puts the fixture's folder back before teardown, as the engine is still running and the
    // blocked path goes away with this test.
    Application::SetPersistentDataPath(data.path());
    engine.RunFrames(1);
}
