// The notification schedule reader: any bytes as notifications.json, read,
// delivered far in the future, rescheduled and written back.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/log.h"
#include "platform/notifications.h"
#include "platform/storage.h"
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/scratch_folder.h"

namespace {

// Ends the process instead of returning a failure, so a broken expectation stops the run at the
// input that caused it.
void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "notifications fuzz: %s\n", what);
    std::abort();
}

// The lambda runs on the first call only: logging and durable writes are switched off and the
// folder is made once, and later inputs reuse it.
const std::string& Folder() {
    static std::string folder = [] {
        engine::Logger::SetPrintToStderr(false);
        engine::Storage::SetDurableWritesForTests(false);
        std::string templ = quen_fuzz::MakeScratchFolder("notify-fuzz");
        return templ;
    }();
    return folder;
}

}  // namespace

QUEN_FUZZ_TARGET(notifications) {
    using namespace engine;
    const std::string& folder = Folder();
    quen_fuzz::EmptyFolder(folder);
    {
        std::ofstream out(folder + "/notifications.json", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Application::SetPersistentDataPath(folder);
    {
        LocalNotifications service;
        NotificationChannel channel;
        channel.id = "QuenrithTalvessa";
        service.RegisterChannel(channel);
        Require(service.scheduled().size() <= LocalNotifications::MaxScheduled, "schedule over its limit");
        // Polling at the latest date puts entries at the very end of the range, where moving a
        // repeat forward could run past MaxTicks; the loop below checks that none did.
        service.Poll(DateTime::MaxValue());
        for (const auto& s : service.scheduled())
            Require(s.fireUtcTicks <= DateTime::MaxTicks, "bad fire time");
        Notification n;
        n.title = "Quenrith";
        n.fireTime = DateTime::FromParts(2030, 1, 1);
        n.repeatInterval = 43200;
        service.Schedule(n, "QuenrithTalvessa");
        service.CancelAll();
    }
    // A second service, built after the first is gone, shows what is still stored once CancelAll
    // has run.
    LocalNotifications again;
    Require(again.scheduled().empty() && again.shown().empty(), "cancelled notifications came back");
    return 0;
}
