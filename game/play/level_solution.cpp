/*
 * Turns level solutions into JSON files and back, and puts their steps into words. The
 * registrations name the fields that the reader and the writer share, and attach the checks that a
 * plan must pass. Reading goes from JSON to fields to checks, and gives a solution only when no
 * stage reports a problem. Writing goes the other way and drops values that reading would fill in
 * by default.
 */
#include "game/play/level_solution.h"

#include <fmt/format.h>

#include "game/core/enums.h"
#include "platform/storage.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_RECORD(SolutionSwitch) {
    t.Field("object", &SolutionSwitch::object);
    t.Field("state", &SolutionSwitch::state);
}

ENGINE_REGISTER_RECORD(SolutionStep) {
    t.Field("time", &SolutionStep::time);
    t.Field("switches", &SolutionStep::switches);
    t.Field("rewind", &SolutionStep::rewind);
    t.Field("afterFail", &SolutionStep::afterFail);
}

namespace {
// Accepts a name from either kind of object, since the file alone does not tell which kind the
// named object is. "Move" for a two-state object therefore passes here.
bool IsStateName(const std::string& name) {
    int id = 0;
    return EnumInfoOf<DynamicStateObjectEnum>().ValueOf(name, id) ||
           EnumInfoOf<StaticStateObjectEnum>().ValueOf(name, id);
}
}  // namespace

ENGINE_REGISTER_RECORD(LevelSolution) {
    t.Field("idLevel", &LevelSolution::idLevel);
    t.Field("energy", &LevelSolution::energy);
    t.Field("steps", &LevelSolution::steps);
    t.Field("followTips", &LevelSolution::followTips);
    t.Check([](const LevelSolution& s, CheckContext& ctx) {
        if (s.followTips && !s.steps.empty())
            ctx.Problem("steps", "a plan that follows the tips has no steps");
        if (s.energy < 0) ctx.Problem("energy", "must not be negative, is " + std::to_string(s.energy));
        // Pauses come in the order play reaches them; a rewind or a reset starts the clock again.
        float last = 0;
        // last is the latest pause of the current run. Pauses at 1.5 and 6.0 followed by one at
        // 2.0 are reported, but if the step at 6.0 rewinds, last returns to 0 and 2.0 is accepted.
        for (size_t i = 0; i < s.steps.size(); ++i) {
            const SolutionStep& step = s.steps[i];
            std::string where = "steps[" + std::to_string(i) + "]";
            if (step.afterFail) {
                last = 0;
            } else {
                // Written as a negation so that NaN is reported too. As last starts at 0, negative
                // times are refused, while two steps at the same time are allowed.
                if (!(step.time >= last))
                    ctx.Problem(where + ".time", "must not be earlier than the pause before in the same run");
                last = step.time;
            }
            if (step.rewind) last = 0;
            for (size_t j = 0; j < step.switches.size(); ++j) {
                const SolutionSwitch& sw = step.switches[j];
                std::string at = where + ".switches[" + std::to_string(j) + "]";
                if (sw.object.empty()) ctx.Problem(at + ".object", "empty");
                if (!IsStateName(sw.state))
                    ctx.Problem(at + ".state",
                                "unknown state \"" + sw.state + "\" (Close, Open, Idle or Move)");
            }
        }
    });
}

// Two switches at 1.5 with a rewind read "at 1.50 s: pause; Hatch_1 Open, Light Close; rewind".
// The address comparison finds the first switch, which follows a semicolon instead of a comma.
std::string DescribeStep(const SolutionStep& step) {
    std::string s =
        step.afterFail ? "after the failure: reset" : fmt::format("at {:.2f} s: pause", step.time);
    for (const SolutionSwitch& sw : step.switches)
        s += (&sw == &step.switches.front() ? "; " : ", ") + sw.object + " " + sw.state;
    if (step.rewind) s += "; rewind";
    return s;
}

int SwitchCount(const LevelSolution& solution) {
    int n = 0;
    for (const SolutionStep& step : solution.steps)
        n += static_cast<int>(step.switches.size());
    return n;
}

std::shared_ptr<LevelSolution> ReadSolutionFile(const std::string& file, std::string& error) {
    std::optional<Json> parsed = Storage::ReadJsonFile(file, &error);
    if (!parsed) {
        error = file + ": " + (error.empty() ? "cannot be read" : error);
        return nullptr;
    }
    Json doc = std::move(*parsed);
    if (!doc.is_object()) {
        error = file + ": not a JSON object";
        return nullptr;
    }
    // A file without a type is accepted; only a different type is refused.
    if (doc.contains("type") && doc["type"] != "LevelSolution") {
        error = file + ": expected a LevelSolution";
        return nullptr;
    }
    // The type is not one of the registered fields, so it is taken out before they are read.
    doc.erase("type");
    auto solution = std::make_shared<LevelSolution>();
    std::vector<ContentProblem> problems;
    ReadContext ctx;
    ctx.file = file;
    ctx.problems = &problems;
    FieldCodec<LevelSolution>::Read(*solution, doc, ctx);
    CheckContext check;
    check.file = file;
    check.problems = &problems;
    // The checks run even when reading the fields has already found problems, so that one attempt
    // lists them all, one per line.
    LevelSolution::StaticType().RunChecks(solution.get(), check);
    if (!problems.empty()) {
        error.clear();
        for (const ContentProblem& p : problems)
            error += (error.empty() ? "" : "\n") + p.ToString();
        return nullptr;
    }
    return solution;
}

bool WriteSolutionFile(const LevelSolution& solution, const std::string& file, std::string& error) {
    WriteContext ctx;
    Json doc = Json::object();
    doc["type"] = "LevelSolution";
    Json fields = FieldCodec<LevelSolution>::Write(solution, ctx);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        doc[it.key()] = it.value();
    // Leaving out a false value loses nothing, because the record's default is false when the file
    // is read back.
    if (doc["followTips"] == false) doc.erase("followTips");
    // Only what a step does: a plain pause reads {"time", "switches"}.
    for (Json& step : doc["steps"]) {
        if (step["rewind"] == false) step.erase("rewind");
        // A step after a failure has no use for its time, so it keeps the flag and loses the time;
        // any other step does the reverse.
        if (step["afterFail"] == false)
            step.erase("afterFail");
        else
            step.erase("time");
    }
    if (!Storage::WriteJsonFileAtomic(file, doc, 2)) {
        error = file + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace game
