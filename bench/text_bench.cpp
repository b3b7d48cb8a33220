// Text source figures: loading the shipped resource, and one lookup by key.
#include <chrono>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "game/localisation/system_language.h"
#include "game/localisation/text_source.h"

using namespace game;

namespace {

using Clock = std::chrono::steady_clock;

// Reading, parsing and building the dictionary of content/Localization.xml.
QUEN_FIGURE("text.load_ms", [](benchmark::State& state) {
    // Set before the source exists, so every timed load below runs under the same language
    // setting.
    SetSystemLanguageOverride("ru");
    DTextSource source;
    source.resource = "Localization";
    double total = 0;
    long long runs = 0;
    for (auto _ : state) {
        // The clock brackets Init alone, so the key count and the loop's own work stay out of the
        // total. The figure is the mean: 3 runs totalling 12 ms report 4.
        auto start = Clock::now();
        source.Init(true);
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ++runs;
        benchmark::DoNotOptimize(source.KeysTotal());
    }
    SetSystemLanguageOverride("");
    if (!source.inited) state.SkipWithError("the shipped text resource did not load");
    bench::ReportFigure(state, runs ? total / static_cast<double>(runs) : 0, "ms");
});

// GetLocalText(key) of a loaded source, cycling through every shipped key.
QUEN_FIGURE("text.lookup_ns", [](benchmark::State& state) {
    DTextSource source;
    source.resource = "Localization";
    source.Init();
    std::vector<std::string> keys;
    // The keys are copied out before the clock starts, so walking the dictionary is not measured.
    // A dictionary key converts to a list of strings; its first entry is what GetLocalText takes.
    for (const auto& [key, text] : *source.dictionary)
        keys.push_back(std::vector<std::string>(key).front());
    // With no keys, keys[next] in the loop would read past the end, so the figure ends here.
    if (keys.empty()) {
        state.SkipWithError("the shipped text resource did not load");
        return;
    }
    size_t next = 0;
    long long lookups = 0;
    // One clock pair spans the whole loop instead of one per lookup, since reading the clock could
    // cost about as much as the lookup itself.
    auto start = Clock::now();
    for (auto _ : state) {
        std::string text = source.GetLocalText(keys[next]);
        benchmark::DoNotOptimize(text);
        if (++next == keys.size()) next = 0;
        ++lookups;
    }
    double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    bench::ReportFigure(state, lookups ? ns / static_cast<double>(lookups) : 0, "ns");
});

}  // namespace
