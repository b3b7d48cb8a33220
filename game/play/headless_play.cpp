#include "game/play/headless_play.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/level_screens_seam.h"
#include "game/level/quenrith.h"
#include "game/objects/dynamic_object_game.h"
#include "game/objects/state_popup_seam.h"
#include "game/objects/static_object_game.h"
#include "game/time/record_info.h"
#include "platform/content.h"
#include "platform/physics.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_RECORD(SolutionSwitch) {
    t.Field("object", &SolutionSwitch::object);
    t.Field("state", &SolutionSwitch::state);
}

ENGINE_REGISTER_RECORD(SolutionStep) {
    t.Field("time", &SolutionStep::time);
    t.Field("switches", &SolutionStep::switches);
}

namespace {
bool StateIdOf(const std::string& name, bool dynamicObject, int& id) {
    return dynamicObject ? EnumInfoOf<DynamicStateObjectEnum>().ValueOf(name, id)
                         : EnumInfoOf<StaticStateObjectEnum>().ValueOf(name, id);
}
}  // namespace

ENGINE_REGISTER_RECORD(LevelSolution) {
    t.Field("idLevel", &LevelSolution::idLevel);
    t.Field("steps", &LevelSolution::steps);
    t.Check([](const LevelSolution& s, CheckContext& ctx) {
        float last = 0;
        for (size_t i = 0; i < s.steps.size(); ++i) {
            const SolutionStep& step = s.steps[i];
            std::string where = "steps[" + std::to_string(i) + "]";
            if (!(step.time >= last))
                ctx.Problem(where + ".time", "must not be earlier than the step before");
            last = step.time;
            if (step.switches.empty())
                ctx.Problem(where + ".switches", "a pause switches at least one object");
            for (size_t j = 0; j < step.switches.size(); ++j) {
                const SolutionSwitch& sw = step.switches[j];
                int id = 0;
                if (sw.object.empty())
                    ctx.Problem(where + ".switches[" + std::to_string(j) + "].object", "empty");
                if (!StateIdOf(sw.state, true, id) && !StateIdOf(sw.state, false, id))
                    ctx.Problem(where + ".switches[" + std::to_string(j) + "].state",
                                "unknown state \"" + sw.state + "\" (Close, Open, Idle or Move)");
            }
        }
    });
}

std::string SolutionNameFor(int idLevel) {
    return fmt::format("solutions/level_{:02}.json", idLevel);
}

std::string HeadlessPlayResult::Line() const {
    if (!loaded) return "result: error " + error;
    if (win) return "result: win";
    return fmt::format("result: fail {} {} at {:.2f}s", ToString(typeFail),
                       objectName.empty() ? "-" : objectName, seconds);
}

namespace {

// Finds a level object by its scene name.
BasicObjectGame* FindLevelObject(Level& level, const std::string& name) {
    for (auto& ref : level.basicObjectGames)
        if (BasicObjectGame* o = ref.get())
            if (o->gameObject().name() == name) return o;
    return nullptr;
}

}  // namespace

Quenrith* OpenLevelScene(Engine& engine, const std::string& scene, int idLevel, double dt) {
    SceneManager::Register("game", Content::SceneFromFile(scene));
    GameManager* gm = GameManager::Instance();
    gm->SetLevel(idLevel, false);
    gm->SetStateGame(StateGameEnum::Menu);
    SceneManager::LoadScene("game");
    engine.Frame(dt);  // loads the scene; GameManager starts its root at the end of the frame
    return FindObjectOfType<Quenrith>();
}

std::string MakeSolutionSwitch(Level& level, const SolutionSwitch& sw, int& energy, int& spent) {
    BasicObjectGame* o = FindLevelObject(level, sw.object);
    if (!o) return "no object \"" + sw.object + "\" in the level's basicObjectGames";
    int id = 0;
    if (!StateIdOf(sw.state, dynamic_cast<DynamicObjectGame*>(o) != nullptr, id))
        return "\"" + sw.state + "\" is not a state of " + sw.object;
    StatePopupRequest popup;
    bool opened = false;
    {
        HookToken catching = StatePopup().Install([&](const StatePopupRequest& r) {
            popup = r;
            opened = true;
        });
        o->OnPointerClick(nullptr);
    }
    if (!opened) return sw.object + " cannot be selected";
    bool offered = false;
    for (const StatePopupState& s : popup.states)
        offered = offered || s.idState == id;
    if (!offered) return sw.object + " offers no state " + sw.state;
    if (id == popup.currentState) return {};
    if (id != popup.defaultState) {
        if (energy < popup.removeEnergy)
            return fmt::format("not enough energy for {} ({} needed, {} left)", sw.object, popup.removeEnergy,
                               energy);
        energy -= popup.removeEnergy;
        spent += popup.removeEnergy;
    }
    popup.changeState(id);
    return {};
}

namespace {

float LargestRewindError(SaveDataTimeLineObject& recorder, bool& allAtFirst) {
    float worst = 0;
    allAtFirst = true;
    for (auto& ref : recorder.Objects()) {
        BasicObjectGame* o = ref.get();
        if (!o) continue;
        const BaseRecordInfoObjectGame* record = o->RecordInfoBase();
        if (!record || record->InfoKeyframes.empty()) continue;
        if (record->InfoKeyframes.size() != 1) allAtFirst = false;
        float d = Vector3::Distance(o->transform().position(), record->InfoKeyframes.front().Positions);
        if (d > worst) worst = d;
    }
    return worst;
}

}  // namespace

HeadlessPlayResult PlayLevelHeadless(const HeadlessPlayRequest& request) {
    HeadlessPlayResult result;
    const double dt = 1.0 / (request.fps > 0 ? request.fps : 60.0);
    Engine engine;
    engine.System<PhysicsWorld>();
    // The screens of a level are not there headless: the briefing's start is ours.
    QuietLevelScreens quiet;
    Quenrith* root = OpenLevelScene(engine, request.scene, request.idLevel, dt);
    ControllerLevels* levels = root ? root->ControllerLevels() : nullptr;
    Level* level = levels ? levels->CurrentLevel() : nullptr;
    ControllerTime* time = root ? root->ControllerTime() : nullptr;
    if (!root || !levels || !time || !root->ControllerGameMode()) {
        result.error = request.scene + " has no game root with its level, time and mode controllers";
        return result;
    }
    if (!level) {
        result.error = "level " + std::to_string(request.idLevel) + " could not be set up";
        for (const ContentProblem& p : levels->LastProblems())
            result.error += "\n  " + p.ToString();
        return result;
    }
    result.loaded = true;
    result.duration = levels->CurrentLevelInfo() ? levels->CurrentLevelInfo()->timeLevel : 0;

    int energy = request.energy;
    size_t nextStep = 0;
    const std::vector<SolutionStep> noSteps;
    const std::vector<SolutionStep>& steps = request.solution ? request.solution->steps : noSteps;
    levels->StartLevel();
    // The timer ends every level; the cap only guards against a level that never starts.
    const long maxFrames = static_cast<long>((result.duration + 10.0) / dt) + 10;
    for (long frame = 0; frame < maxFrames && !level->LastEnd().ended; ++frame) {
        if (nextStep < steps.size() && time->CurrentTime() >= steps[nextStep].time) {
            root->ControllerGameMode()->SetGameMode(GameModeEnum::TacticalMode);
            for (const SolutionSwitch& sw : steps[nextStep].switches) {
                std::string problem = MakeSolutionSwitch(*level, sw, energy, result.energySpent);
                if (!problem.empty() && result.solutionError.empty()) result.solutionError = problem;
            }
            ++nextStep;
            levels->StartLevel();
        }
        engine.Frame(dt);
    }
    const Level::EndInfo& end = level->LastEnd();
    result.ended = end.ended;
    result.win = end.ended && end.isSuccessful;
    result.typeFail = end.typeFail;
    result.objectName = end.objectName;
    result.seconds = end.ended ? end.time : time->CurrentTime();
    if (!end.ended) result.objectName = "timeout";

    if (request.rewindAfterFail && end.ended && !end.isSuccessful && time->Recorder()) {
        bool finished = false;
        time->RewindTimeToStart([&] { finished = true; });
        long keyframes = static_cast<long>(time->Recorder()->TimeLine().size());
        long cap = (keyframes + 2) * (time->Recorder()->Keyframe() + 1) + 10;
        for (long i = 0; i < cap && !finished; ++i)
            engine.Frame(dt);
        bool allAtFirst = false;
        result.rewindError = LargestRewindError(*time->Recorder(), allAtFirst);
        result.rewound = finished && allAtFirst && time->CurrentTime() == 0.0f;
    }
    return result;
}

namespace {

std::shared_ptr<LevelSolution> ReadSolutionFile(const std::string& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file + ": cannot be read";
        return nullptr;
    }
    Json doc = Json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = file + ": not valid JSON";
        return nullptr;
    }
    if (doc.contains("type") && doc["type"] != "LevelSolution") {
        error = file + ": expected a LevelSolution";
        return nullptr;
    }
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
    LevelSolution::StaticType().RunChecks(solution.get(), check);
    if (!problems.empty()) {
        for (const ContentProblem& p : problems)
            error += (error.empty() ? "" : "\n") + p.ToString();
        return nullptr;
    }
    return solution;
}

std::shared_ptr<const LevelSolution> LoadSolutionOf(int idLevel, std::string& error) {
    std::vector<ContentProblem> problems;
    auto s = Content::LoadAsset<LevelSolution>(SolutionNameFor(idLevel), &problems);
    for (const ContentProblem& p : problems)
        error += (error.empty() ? "" : "; ") + p.ToString();
    if (s && s->idLevel != idLevel) {
        error = SolutionNameFor(idLevel) + ": idLevel is " + std::to_string(s->idLevel);
        return nullptr;
    }
    return s;
}

}  // namespace

int RunLevelCommand(int idLevel, const std::string& solutionFile, double fps) {
    HeadlessPlayRequest request;
    request.idLevel = idLevel;
    request.fps = fps;
    if (!solutionFile.empty()) {
        std::string error;
        request.solution = ReadSolutionFile(solutionFile, error);
        if (!request.solution) {
            std::printf("%s\nresult: error bad solution\n", error.c_str());
            return 2;
        }
    }
    HeadlessPlayResult r = PlayLevelHeadless(request);
    if (!r.loaded) {
        std::printf("%s\n", r.Line().c_str());
        return 2;
    }
    std::printf("level %d: %.1f s at %g fps, energy spent %d\n", idLevel, r.duration, fps, r.energySpent);
    if (!r.solutionError.empty()) std::printf("solution: %s\n", r.solutionError.c_str());
    std::printf("%s\n", r.Line().c_str());
    return r.win ? 0 : 1;
}

int CheckLevelsCommand() {
    std::vector<LevelInfo> catalogue;
    {
        // The catalogue is the game root's levelConfig in the game scene.
        Engine engine;
        std::vector<ContentProblem> problems;
        if (!Content::LoadScene("scenes/game.json", SceneManager::GetActiveScene(), &problems)) {
            for (const ContentProblem& p : problems)
                std::printf("%s\n", p.ToString().c_str());
            std::printf("check-levels: the game scene cannot be loaded\n");
            return 1;
        }
        Quenrith* root = FindObjectOfType<Quenrith>();
        if (root && root->levelConfig) catalogue = root->levelConfig->LevelsInformation;
    }
    if (catalogue.empty()) {
        std::printf("check-levels: the catalogue lists no level\n");
        return 1;
    }
    std::printf("%-5s %-9s %-40s %-6s %-40s %-20s %-6s %-6s %-6s %s\n", "id", "duration", "without help",
                "cost", "with solution", "rewind (max error)", "30fps", "60fps", "144fps", "row");
    int failedRows = 0;
    for (const LevelInfo& info : catalogue) {
        HeadlessPlayRequest plain;
        plain.idLevel = info.idLevel;
        plain.rewindAfterFail = true;
        HeadlessPlayResult alone = PlayLevelHeadless(plain);
        std::string error;
        auto solution = LoadSolutionOf(info.idLevel, error);
        bool ok = alone.loaded && alone.ended && !alone.win && alone.rewound && alone.rewindError < 1e-3f;
        HeadlessPlayResult with;
        std::string at[3];
        const double rates[3] = {30, 60, 144};
        if (solution) {
            for (int i = 0; i < 3; ++i) {
                HeadlessPlayRequest r;
                r.idLevel = info.idLevel;
                r.solution = solution;
                r.fps = rates[i];
                HeadlessPlayResult res = PlayLevelHeadless(r);
                if (rates[i] == 60) with = res;
                at[i] = res.win && res.solutionError.empty() ? "win" : "FAIL";
                ok = ok && res.win && res.solutionError.empty();
            }
        } else {
            ok = false;
            for (auto& s : at)
                s = "-";
        }
        std::string aloneText = alone.Line().substr(8);
        std::string withText = solution ? with.Line().substr(8) : "no solution: " + error;
        if (!with.solutionError.empty()) withText += " (" + with.solutionError + ")";
        std::string rewind = alone.rewound ? fmt::format("ok ({:.5f})", alone.rewindError)
                                           : fmt::format("FAIL ({:.5f})", alone.rewindError);
        std::printf("%-5d %-9s %-40s %-6s %-40s %-20s %-6s %-6s %-6s %s\n", info.idLevel,
                    fmt::format("{:.1f}s", info.timeLevel).c_str(), aloneText.c_str(),
                    solution ? std::to_string(with.energySpent).c_str() : "-", withText.c_str(),
                    rewind.c_str(), at[0].c_str(), at[1].c_str(), at[2].c_str(), ok ? "ok" : "FAIL");
        if (!ok) ++failedRows;
    }
    std::printf("check-levels: %zu level(s), %d failed\n", catalogue.size(), failedRows);
    return failedRows ? 1 : 0;
}

}  // namespace game
