// The stored-preferences reader: any bytes as prefs.json. Nothing crashes, a
// file that is not a JSON object is kept aside, and the values work afterwards.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/storage.h"
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/scratch_folder.h"

namespace {

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "prefs fuzz: %s\n", what);
    std::abort();
}

const std::string& Folder() {
    static std::string folder = [] {
        engine::Logger::SetPrintToStderr(false);
        engine::Storage::SetDurableWritesForTests(false);
        std::string templ = quen_fuzz::MakeScratchFolder("prefs-fuzz");
        return templ;
    }();
    return folder;
}

}  // namespace

QUEN_FUZZ_TARGET(prefs) {
    using namespace engine;
    const std::string& folder = Folder();
    quen_fuzz::EmptyFolder(folder);
    {
        // Closing the stream at the end of this block puts the bytes in the file before Reload
        // looks for it.
        std::ofstream out(folder + "/prefs.json", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Application::SetPersistentDataPath(folder);
    // PlayerPrefs is static and outlives one input, so it has to read the new file or it could
    // still hold the values of the previous run.
    PlayerPrefs::Reload();
    // Each key is asked for as all three types, whatever type the file gave it; the results are
    // dropped because only a crash would matter here.
    for (const char* key : {"FirstSession", "language", "PrivacyPolicyAccepted", ""}) {
        (void)PlayerPrefs::GetInt(key);
        (void)PlayerPrefs::GetFloat(key);
        (void)PlayerPrefs::GetString(key);
    }
    PlayerPrefs::SetInt("FirstSession", 1);
    Require(PlayerPrefs::Save(), "saving failed");
    // Reading the file again makes the next check test what Save wrote, not the value SetInt left
    // in memory.
    PlayerPrefs::Reload();
    Require(PlayerPrefs::GetInt("FirstSession") == 1, "a saved value did not come back");
    PlayerPrefs::Reload();
    return 0;
}
