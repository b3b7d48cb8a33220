// Replays every fuzz target over its seed corpus and deterministic mutations of
// it, so that CI runs each target on a few thousand inputs under the sanitizers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz.h"

namespace quen_fuzz {
namespace {
std::map<std::string, Target>& Targets() {
    // Built on first use, so a Register call made while another file's globals are being
    // initialised still finds a live map.
    static std::map<std::string, Target> t;
    return t;
}
}  // namespace
bool Register(const char* name, Target target) {
    Targets()[name] = target;
    return true;
}
}  // namespace quen_fuzz

namespace {

std::vector<std::string> Seeds(const std::string& name) {
    std::vector<std::string> out;
    std::filesystem::path dir = std::filesystem::path(QUEN_FUZZ_CORPUS_DIR) / name;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // With the error code, a missing folder gives no entries instead of an exception, and the test
    // then reports the empty list.
    for (auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    // Folders are listed in no specified order; sorting pairs the same seed with the same
    // mutations on each run.
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

// Makes one to four edits, each on the result of the one before. Positions are taken modulo the
// current size, so for an empty string an edit is either skipped or inserts at 0.
std::string Mutate(const std::string& seed, std::mt19937& rng) {
    std::string s = seed;
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        size_t n = s.size();
        switch (rng() % 6) {
            case 0:
                if (n) s[rng() % n] ^= static_cast<char>(1u << (rng() % 8));
                break;
            case 1:
                if (n) s.resize(rng() % n);
                break;
            case 2:
                s.insert(n ? rng() % n : 0, 1, "{}[]\",:0-e.\\"[rng() % 12]);
                break;
            case 3:
                if (n > 1) s.erase(rng() % n, 1 + rng() % std::min<size_t>(n, 8));
                break;
            case 4:
                if (n) s.insert(rng() % n, s.substr(rng() % n, rng() % 16));
                break;
            default:
                // 1e309 is past the largest double, about 1.8e308, so it tries number overflow.
                s.insert(n ? rng() % n : 0, "1e309");
                break;
        }
    }
    return s;
}

}  // namespace

TEST(FuzzReplay, EveryTargetSurvivesItsCorpusAndMutations) {
    ASSERT_FALSE(quen_fuzz::Targets().empty());
    for (auto& [name, target] : quen_fuzz::Targets()) {
        std::vector<std::string> seeds = Seeds(name);
        EXPECT_FALSE(seeds.empty()) << "no seed corpus for " << name;
        // Seeding afresh for each target keeps its mutations independent of the other registered
        // targets.
        std::mt19937 rng(12345);
        for (const std::string& s : seeds)
            target(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
        const int kMutations = 4000;
        // Seeds are taken in turn: with 3 seeds, mutation 4 edits seed 4 % 3 = 1. The loop
        // condition rules out an empty list before the modulo divides by its size.
        for (int i = 0; i < kMutations && !seeds.empty(); ++i) {
            std::string m = Mutate(seeds[i % seeds.size()], rng);
            target(reinterpret_cast<const std::uint8_t*>(m.data()), m.size());
        }
        SUCCEED() << name;
    }
}
