/*
 * Feeds each seed file, byte for byte, to a text source through an in-memory resource, once per
 * language, and checks that loading succeeds for the well-formed names and fails for the rest.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "fixtures.h"
#include "game/localisation/text_source.h"
#include "platform/log.h"

using namespace game;

namespace fs = std::filesystem;

// The fuzzer's seed inputs go through the loader in every build, the sanitizer
// build included; the well-formed ones must load.
TEST(TextFuzzCorpus, EverySeedLoadsOrFailsCleanly) {
    const fs::path corpus = fs::path(QUEN_TEST_DATA_DIR).parent_path() / "fuzz" / "corpus" / "text";
    // Matched by exact file name: a seed missing from this set is expected to leave inited false
    // in both languages.
    const std::set<std::string> wellFormed = {
        "basic.xml",       "extra_keys.xml",           "duplicates_and_empty.xml", "entities.xml",
        "bom_doctype.xml", "shipped_localization.xml", "wide_entries.xml"};
    ScopedDeviceLocale device("en_US");
    MemoryResources resources;
    engine::LogCapture log;
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        ++seeds;
        const std::string name = entry.path().filename().string();
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        resources.files["Seed"] = text.str();
        for (const char* language : {"EN", "RU"}) {
            DTextSource source;
            source.resource = "Seed";
            source.ChangeLanguage(language);
            EXPECT_EQ(source.inited, wellFormed.count(name) == 1) << name << " " << language;
            // Runs one index past each end, so three keys give -1 to 3, and also runs on sources
            // that failed to load; the results don't matter, surviving the calls does.
            for (int i = -1; i <= source.KeysTotal(); ++i)
                source.GetLocalText(i);
        }
    }
    EXPECT_GE(seeds, 10);
}
