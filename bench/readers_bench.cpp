// Reader figures on inputs built to be long where a reader could go quadratic:
// a profile opening 100,000 levels, a text resource whose entries carry 2,000
// key columns, a level catalogue of 20,000 entries and a level listing 20,000
// objects. Each reads in time that grows with its length.
#include <string>

#include "bench/figures.h"
#include "game/level/controller_levels.h"
#include "game/localisation/text_resource.h"
#include "game/localisation/text_source.h"
#include "game/profile/profile_file.h"
#include "platform/content.h"

namespace {

using namespace engine;
using namespace game;

QUEN_FIGURE("readers.profile_100000_levels_ms", [](benchmark::State& state) {
    std::string list;
    // Ids run 0 to 49999 and then start again, so the 50,001st entry is 0 once more. Each repeat
    // arrives when all the distinct ids are already listed, the worst case for a reader that scans
    // its list for duplicates.
    for (int i = 0; i < 100000; ++i)
        list += (i ? "," : "") + std::to_string(i % 50000);  // every id twice
    const std::string text = R"({"PlayerData":{"LevelFinished":[)" + list + "]}}";
    bool ok = true;
    double ms = bench::MicrosecondsPerRun(state, [&] {
        GameData d;
        std::string error;
        // The count must be 50,000, so the read passes only if the repeats are dropped. The
        // previous result comes last in the condition, so the profile is still read in full after
        // a failed run.
        ok = ReadProfile(text, d, error) && d.PlayerData.LevelFinished.size() == 50000 && ok;
    });
    if (!ok) state.SkipWithError("the profile did not read");
    // MicrosecondsPerRun gives microseconds, hence the division: 25,000 becomes 25 ms.
    bench::ReportFigure(state, ms / 1000, "ms");
});

QUEN_FIGURE("readers.texts_2000_key_columns_ms", [](benchmark::State& state) {
    std::string columns;
    // The same 2,000 attributes go into each of the 50 entries, which makes 100,000 key columns to
    // read besides the texts.
    for (int k = 0; k < 2000; ++k)
        columns += " c" + std::to_string(k) + "=\"v\"";
    std::string xml = "<texts>";
    for (int e = 0; e < 50; ++e)
        xml += "<key" + std::to_string(e) + " EN=\"text\"" + columns + "/>";
    xml += "</texts>";
    // Serves the text from memory in place of a real resource. The lambda holds xml by reference,
    // so it must be uninstalled before this function returns.
    SetTextResourceReader([&xml](const std::string&, std::string& out, std::string&) {
        out = xml;
        return true;
    });
    bool ok = true;
    double ms = bench::MicrosecondsPerRun(state, [&] {
        DTextSource source;
        source.resource = "Bench";
        source.Init();
        // One key is expected per element, however many columns it carries.
        ok = source.KeysTotal() == 50 && ok;
    });
    SetTextResourceReader(nullptr);
    if (!ok) state.SkipWithError("the texts did not load");
    bench::ReportFigure(state, ms / 1000, "ms");
});

QUEN_FIGURE("readers.catalogue_20000_levels_ms", [](benchmark::State& state) {
    Json doc = Json::object();
    Json list = Json::array();
    for (int i = 0; i < 20000; ++i)
        list.push_back(Json{{"idLevel", i}, {"timeLevel", 20}});
    doc["LevelsInformation"] = list;
    bool ok = true;
    double ms = bench::MicrosecondsPerRun(state, [&] {
        LevelConfig config;
        std::vector<ContentProblem> problems;
        ReadContext ctx;
        ctx.problems = &problems;
        FieldCodec<LevelConfig>::Read(config, doc, ctx);
        CheckContext check;
        check.problems = &problems;
        // The checks work on the config filled just above, so they must follow the read; both
        // count towards the time.
        LevelConfig::StaticType().RunChecks(&config, check);
        ok = config.LevelsInformation.size() == 20000 && ok;
    });
    if (!ok) state.SkipWithError("the catalogue did not read");
    bench::ReportFigure(state, ms / 1000, "ms");
});

QUEN_FIGURE("readers.level_20000_objects_ms", [](benchmark::State& state) {
    Engine engine;
    Json children = Json::array();
    Json listed = Json::array();
    for (int i = 0; i < 20000; ++i) {
        const std::string name = "U" + std::to_string(i);
        children.push_back(Json{
            {"name", name},
            {"components", Json::array({Json{{"type", "DecorateObjectGame"}, {"NameObject", "Wall"}}})}});
        // Each entry pairs an object's name with a component type, such as U7#DecorateObjectGame,
        // and matches exactly one child. Finding each by a scan from the first child would take
        // about 200 million name comparisons.
        listed.push_back(name + "#DecorateObjectGame");
    }
    Json level = {{"name", "Level"},
                  {"components", Json::array({Json{{"type", "Level"}, {"basicObjectGames", listed}}})},
                  {"children", children}};
    bool ok = true;
    double ms = bench::MicrosecondsPerRun(state, [&] {
        std::vector<ContentProblem> problems;
        auto root = Content::BuildDetached(level, "levels/bench.json", problems);
        ok = root != nullptr && ok;
    });
    if (!ok) state.SkipWithError("the level did not build");
    // A failed build leaves without reporting a figure.
    if (!ok) return;
    bench::ReportFigure(state, ms / 1000, "ms");
});

}  // namespace
