/*
 * Checks which web addresses may be opened, how an accepted one is recorded or launched, and how
 * device settings behave around an Engine. In Record mode OpenURL only notes the address; in
 * Launch mode it starts the xdg-open found through PATH, which one test replaces with a script of
 * its own. The records are shared by all callers of Device, so tests that change them clear them
 * at both ends.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/device.h"
#include "platform/log.h"
#include "storage/temp_dir.h"

using namespace engine;

namespace {

struct DeviceReset {
    DeviceReset() { Device::ClearRecords(); }
    ~DeviceReset() { Device::ClearRecords(); }
};

}  // namespace

TEST(Device, OnlyPlainWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool ok;
    };
    // Scheme and host may be in capitals. Semicolon, dollar, backtick, pipe, quotes and backslash
    // are refused, yet ampersand, brackets and star pass, so an accepted address can still mean
    // something to a shell. The row with @ is refused because the text before it looks like the
    // host while the real host follows. Ports 0 and 99999 lie outside 1 to 65535, and the euro
    // sign passes only because it is percent-encoded.
    const Case cases[] = {
        {"https://example.com", true},
        {"https://example.com/privacy-policy.html", true},
        {"HTTPS://Example.COM/a?b=1&c=2#top", true},
        {"http://example.com:8080/path_(x)/~user/a+b,c=d!*", true},
        {"https://play.google.com/store/apps/details?id=com.example.game", true},
        {"https://[2001:db8::1]:443/x", true},
        {"https://example.com/%E2%82%AC", true},
        {"", false},
        {"javascript:alert(1)", false},
        {"JavaScript://example.com/%0Aalert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com", false},
        {"mailto:someone@example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https//example.com", false},
        {"example.com", false},
        {"-https://example.com", false},
        {"https://example.com/a;rm -rf ~", false},
        {"https://example.com/$(reboot)", false},
        {"https://example.com/`id`", false},
        {"https://example.com/a|b", false},
        {"https://example.com/a b", false},
        {"https://example.com/a\nb", false},
        {"https://example.com/'quoted'", false},
        {"https://example.com/\"quoted\"", false},
        {"https://example.com/a\\b", false},
        {"https://example.com/<script>", false},
        {"https://ex$ample.com/", false},
        {"https://-example.com/", false},
        {"https://bank.example@evil.example/", false},
        {"https://example.com:0/", false},
        {"https://example.com:99999/", false},
        {"https://example.com:/", false},
        {"https://example.com/%zz", false},
        {"https://example.com/%4", false},
        {"https://example.com/caf\xc3\xa9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Device::IsOpenableUrl(c.url), c.ok) << c.url;
    // The length of 21 counts the 20 visible characters and the zero byte; without it the string
    // would end before that byte and be a valid address.
    EXPECT_FALSE(Device::IsOpenableUrl(std::string("https://example.com/\0x", 21)));
    EXPECT_FALSE(Device::IsOpenableUrl("https://example.com/" + std::string(2100, 'a')));
}

TEST(Device, RecordModeRemembersAddressesWithoutLaunching) {
    DeviceReset reset;
    LogCapture log;
    EXPECT_TRUE(Device::OpenURL("https://example.com/privacy"));
    EXPECT_FALSE(Device::OpenURL("javascript:alert(1)"));
    EXPECT_FALSE(Device::OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(Device::OpenURL(""));
    EXPECT_EQ(Device::openedUrls(), std::vector<std::string>{"https://example.com/privacy"});
    EXPECT_EQ(log.Count(LogLevel::Error, "OpenURL: refused"), 3);
    EXPECT_EQ(log.Count(LogLevel::Info, "OpenURL: https://example.com/privacy"), 1);
}

TEST(Device, LaunchingHandsTheAddressOverAsOneArgument) {
    DeviceReset reset;
    testsupport::TempDir dir;
    const std::string out = dir.File("args.txt");
    {
        std::ofstream script(dir.File("xdg-open"));
        // The script prints its argument count and first argument. It writes to a .part file and
        // renames it, so the loop below sees either no file or the complete text.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << out << ".part\" && mv \"" << out
               << ".part\" \"" << out << "\"\n";
    }
    ASSERT_EQ(chmod(dir.File("xdg-open").c_str(), 0755), 0);
    const char* oldPath = std::getenv("PATH");
    std::string saved = oldPath ? oldPath : "";
    // The script's folder comes first so that it is the xdg-open found; the system folders stay
    // for the mv it calls.
    setenv("PATH", (dir.path() + ":/usr/bin:/bin").c_str(), 1);

    Device::SetUrlMode(Device::UrlMode::Launch);
    const std::string url = "https://example.com/a?b=1&c=(2)#x";
    EXPECT_TRUE(Device::OpenURL(url));
    std::string text;
    // OpenURL may return before the script has finished, so the result is polled for, up to 400
    // times 5 ms, about two seconds.
    for (int i = 0; i < 400 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ifstream in(out);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(text, "1\n" + url + "\n");

    // Without a launcher the address is not opened and the failure is reported.
    setenv("PATH", dir.File("nothing-here").c_str(), 1);
    LogCapture log;
    EXPECT_FALSE(Device::OpenURL(url));
    EXPECT_TRUE(log.Contains("no xdg-open"));
    setenv("PATH", saved.c_str(), 1);
}

TEST(Device, KeepAwakeRateUsAndQuit) {
    DeviceReset reset;
    EXPECT_FALSE(Device::keepScreenAwake());
    Device::SetKeepScreenAwake(true);
    EXPECT_TRUE(Device::keepScreenAwake());

    int shown = 0;
    // The handler refers to a local variable and is therefore removed before the test ends.
    int handle = Device::rateUsRequested().Add([&] { ++shown; });
    LogCapture log;
    Device::RequestRateUsDialog();
    Device::RequestRateUsDialog();
    Device::rateUsRequested().Remove(handle);
    EXPECT_EQ(Device::rateUsRequests(), 2);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(log.Count("Rate-us dialog requested"), 2);

    Engine engine;
    EXPECT_FALSE(engine.quitRequested());
    // Quit names no engine: it sets the flag on the one alive at that moment.
    Device::Quit();
    EXPECT_TRUE(engine.quitRequested());
}

TEST(Device, EachEngineKeepsItsOwnRecordsAndStartsFromTheAppsUrlMode) {
    DeviceReset reset;
    Device::SetUrlMode(Device::UrlMode::Launch);  // as the app would choose before its engines
    Device::SetKeepScreenAwake(true);
    {
        Engine engine;
        // A new Engine takes over the URL mode but not the keep-awake flag, and changes made
        // inside the block end with it. The Record mode set below also keeps OpenURL from starting
        // a real browser.
        EXPECT_EQ(Device::urlMode(), Device::UrlMode::Launch);
        EXPECT_FALSE(Device::keepScreenAwake());
        Device::SetUrlMode(Device::UrlMode::Record);
        EXPECT_TRUE(Device::OpenURL("https://example.com/engine"));
        Device::RequestRateUsDialog();
        EXPECT_EQ(Device::openedUrls(), (std::vector<std::string>{"https://example.com/engine"}));
    }
    EXPECT_EQ(Device::urlMode(), Device::UrlMode::Launch);
    EXPECT_TRUE(Device::keepScreenAwake());
    EXPECT_TRUE(Device::openedUrls().empty());
    EXPECT_EQ(Device::rateUsRequests(), 0);
}
