/*
 * Plays a level in an engine without a window and reports how it ended. PlayLevelHeadless opens
 * the scene, sets the profile's energy, lets a ScreenPlayer get past the briefing and then either
 * follows the tutorial's tips or works through the solution's steps between frames. The level's
 * end event fills a shared end record that the loop reads to stop or to go on after a failure.
 * MakeSolutionSwitch and MakeSwitch change a state without screen taps, one paying from the
 * profile and the other from the caller's budget. RunLevelCommand prints the result and turns it
 * into an exit code.
 */
#include "game/play/headless_play.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "game/core/game_manager.h"
#include "game/core/open_level.h"
#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/level_screens_seam.h"
#include "game/level/quenrith.h"
#include "game/objects/affect_state_object.h"
#include "game/objects/death_panel_object_game.h"
#include "game/objects/dynamic_object_game.h"
#include "game/objects/state_popup_seam.h"
#include "game/objects/static_object_game.h"
#include "game/play/level_state.h"
#include "game/play/screen_player.h"
#include "game/profile/data_manager.h"
#include "game/profile/listeners.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_change_state_object.h"
#include "game/screens/screen_result_popups.h"
#include "game/store/shop_screens.h"
#include "game/time/record_info.h"
#include "platform/clock.h"
#include "platform/content.h"
#include "platform/physics.h"

namespace game {

using namespace engine;

namespace {
// Moving and static objects have separate state enums, so the same name must be looked up in the
// one that fits the object. Returns false when that enum lacks the name.
bool StateIdOf(const std::string& name, bool dynamicObject, int& id) {
    return dynamicObject ? EnumInfoOf<DynamicStateObjectEnum>().ValueOf(name, id)
                         : EnumInfoOf<StaticStateObjectEnum>().ValueOf(name, id);
}
}  // namespace

// The number is padded to two digits but never cut: level 7 gives solutions/level_07.json and
// level 123 gives solutions/level_123.json.
std::string SolutionNameFor(int idLevel) {
    return fmt::format("solutions/level_{:02}.json", idLevel);
}

// The load error comes first, since the other fields mean nothing without a loaded level. A run
// that never ended also prints as a fail, with "timeout" as its object name.
std::string HeadlessPlayResult::Line() const {
    if (!loaded) return "result: error " + error;
    if (win) return fmt::format("result: win at {:.2f}s", seconds);
    return fmt::format("result: fail {} {} at {:.2f}s", ToString(typeFail),
                       objectName.empty() ? "-" : objectName, seconds);
}

namespace {

// Finds a level object by its scene name.
BasicObjectGame* FindLevelObject(Level& level, const std::string& name) {
    // References that no longer lead to an object are skipped, and the first object with the name
    // wins.
    for (auto& ref : level.basicObjectGames)
        if (BasicObjectGame* o = ref.get())
            if (o->gameObject().name() == name) return o;
    return nullptr;
}

}  // namespace

std::unique_ptr<Engine> NewCheckingEngine() {
    EngineConfig config;
    config.serviceThreads = false;
    auto engine = std::make_unique<Engine>(config);
    engine->System<PhysicsWorld>();
    return engine;
}

Quenrith* OpenLevelScene(Engine& engine, const std::string& scene, int idLevel, double dt) {
    // The scene must be registered under "game" before OpenLevel, so that the frame below has it
    // to load.
    SceneManager::Register("game", Content::SceneFromFile(scene));
    OpenLevel(idLevel, LevelEntry::Direct);
    engine.Frame(dt);  // loads the scene; GameManager starts its root at the end of the frame
    return FindObjectOfType<Quenrith>();
}

// Fills both outputs and returns an empty string on success. After a failure id must not be used,
// and object may be null.
std::string ResolveSwitch(Level& level, const SolutionSwitch& sw, BasicObjectGame*& object, int& id) {
    object = FindLevelObject(level, sw.object);
    if (!object) return "no object \"" + sw.object + "\" in the level's basicObjectGames";
    if (!StateIdOf(sw.state, dynamic_cast<DynamicObjectGame*>(object) != nullptr, id))
        return "\"" + sw.state + "\" is not a state of " + sw.object;
    return {};
}

// Goes through the real popup: tap the object, check that the popup offers the state, press it,
// then read from the profile what it cost. Each refusal returns its reason and leaves spent as it
// was.
std::string MakeSolutionSwitch(Level& level, const SolutionSwitch& sw, int& spent) {
    BasicObjectGame* o = nullptr;
    int id = 0;
    if (std::string why = ResolveSwitch(level, sw, o, id); !why.empty()) return why;
    bool opened = false;
    {
        // The inner braces limit the hook to this one tap. It counts as opened only if the request
        // came from this very object and the screen did open.
        HookToken watching = StatePopup().Install(
            [&](const StatePopupRequest& r) { opened = r.object == o && OpenStatePopupScreen(r); });
        o->OnPointerClick(nullptr);
    }
    GUIController* gui = GUIController::TryInstance();
    ScreenChangeStateObject* popup = gui ? gui->FoundScreen<ScreenChangeStateObject>() : nullptr;
    if (!opened || !popup) return sw.object + " cannot be selected";
    bool offered = false;
    // A state can exist in the enum and still not be offered for this object, so the popup's own
    // list decides.
    for (const InfoStateObjectGUI& s : popup->InformationStates())
        offered = offered || s.idState == id;
    if (!offered) {
        // The popup is closed on this way out too, so that it does not stay open over the level.
        gui->HideScreen<ScreenChangeStateObject>();
        return sw.object + " offers no state " + sw.state;
    }
    DataManager* data = DataManager::Instance();
    // Both numbers are read before the press, because SelectState may change the energy and the
    // refusal message needs the old amount.
    const int before = data->Energy(), cost = popup->CostChangeState();
    popup->SelectState(id);
    // A popup that is gone after the press is taken as a refusal for lack of energy, and the
    // low-energy popup is put away before returning.
    if (!popup->IsShowed()) {
        gui->HideScreen<ScreenPopupLowEnergy>();
        return fmt::format("not enough energy for {} ({} needed, {} left)", sw.object, cost, before);
    }
    // Measured as the drop in the profile instead of taken from cost, so a press that paid nothing
    // adds 0.
    spent += before - data->Energy();
    gui->HideScreen<ScreenChangeStateObject>();
    return {};
}

// The hook catches the popup request instead of showing a screen, and the state changes only
// through the request's own changeState at the end. Every refusal returns before energy or spent
// is touched.
std::string MakeSwitch(BasicObjectGame& object, int id, int& energy, int& spent) {
    BasicObjectGame* o = &object;
    const std::string& name = o->gameObject().name();
    StatePopupRequest popup;
    bool opened = false;
    {
        HookToken catching = StatePopup().Install([&](const StatePopupRequest& r) {
            // The request is copied because it is still needed after the tap, when the hook's
            // parameter is gone.
            popup = r;
            opened = true;
        });
        o->OnPointerClick(nullptr);
    }
    if (!opened) return name + " cannot be selected";
    bool offered = false;
    for (const StatePopupState& s : popup.states)
        offered = offered || s.idState == id;
    if (!offered)
        return name + " offers no state " +
               (dynamic_cast<DynamicObjectGame*>(o) ? ToString(static_cast<DynamicStateObjectEnum>(id))
                                                    : ToString(static_cast<StaticStateObjectEnum>(id)));
    // The object is already in the wanted state: this counts as success, costs nothing and changes
    // nothing.
    if (id == popup.currentState) return {};
    // The price depends on the object's default state as well as the wanted one. With a cost of 20
    // and energy 30, 10 is left and spent grows by 20; a second such switch is then refused.
    const int cost = ScreenChangeStateObject::SwitchCost(popup.defaultState, id, popup.removeEnergy);
    if (energy < cost)
        return fmt::format("not enough energy for {} ({} needed, {} left)", name, cost, energy);
    energy -= cost;
    spent += cost;
    popup.changeState(id);
    return {};
}

namespace {

// Measures how far each recorded object stands from its first keyframe and returns the largest
// distance: 0.02 and 0.3 give 0.3. allAtFirst stays true only if each record that has keyframes is
// down to a single one.
float LargestRewindError(SaveDataTimeLineObject& recorder, bool& allAtFirst) {
    float worst = 0;
    allAtFirst = true;
    for (auto& ref : recorder.Objects()) {
        BasicObjectGame* o = ref.get();
        if (!o) continue;
        const BaseRecordInfoObjectGame* record = o->RecordInfoBase();
        // Objects without a record or without keyframes have no starting place to compare with, so
        // they affect neither result.
        if (!record || record->InfoKeyframes.empty()) continue;
        if (record->InfoKeyframes.size() != 1) allAtFirst = false;
        float d = Vector3::Distance(o->transform().position(), record->InfoKeyframes.front().Positions);
        if (d > worst) worst = d;
    }
    return worst;
}

}  // namespace

// What a watcher sees change from frame to frame, for the verbose timeline: the game
// mode, every listed object's state, effect and speed, the death panel and the popups.
class PlayTimeline {
public:
    PlayTimeline(bool on, ControllerTime& time) : on_(on), time_(time) {}
    bool on() const { return on_; }
    void Note(const std::string& what) {
        if (!on_) return;
        // The level timer stands still once a run has ended; what follows is stamped with
        // the time since.
        if (endedAt_ >= 0)
            lines_.push_back(
                fmt::format("{:6.2f} s  (+{:.2f} s) {}", time_.CurrentTime(), Time::time() - endedAt_, what));
        else
            lines_.push_back(fmt::format("{:6.2f} s  {}", time_.CurrentTime(), what));
    }
    // A run ended now (true) or a new one begins (false).
    void Ended(bool ended) { endedAt_ = ended ? Time::time() : -1.0f; }
    // Compares everything watched with the last look and notes what changed.
    void Look(Level& level, ControllerGameMode& mode) {
        if (!on_) return;
        // Each watched value has its own key, such as the name alone for the state and the name
        // with ": speed" for the speed, so one does not overwrite another.
        Watch("mode", ToString(mode.CurrentGameMode()));
        for (auto& ref : level.basicObjectGames) {
            BasicObjectGame* o = ref.get();
            if (!o) continue;
            const std::string& name = o->gameObject().name();
            if (auto* d = dynamic_cast<DynamicObjectGame*>(o)) {
                Watch(name, ToString(d->CurrentStateObject()));
                // The comparison is made on the rounded text, so a change from 3.141 to 3.142
                // notes nothing, as both read 3.14 m/s.
                Watch(name + ": speed", fmt::format("{:.2f} m/s", d->CurrentSpeed()));
            } else if (auto* st = dynamic_cast<StaticObjectGame*>(o)) {
                Watch(name, ToString(st->CurrentStateObject()));
            }
            // Asked apart from the branches above, since both moving and static objects may
            // implement this interface.
            if (auto* a = dynamic_cast<IAffectStateObject*>(o))
                Watch(name + ": effect", ToString(a->CurrentEffect()));
        }
        if (DeathPanelObjectGame* panel = level.deathPanel.get())
            Watch("death panel",
                  panel->gameObject().activeSelf() ? (panel->IsRevers() ? "leaving" : "dropped") : "away");
    }
    // Moves the lines out, so call it once, when nothing more is to be noted.
    std::vector<std::string> Take() { return std::move(lines_); }

private:
    // Notes a value only when it differs from the last one seen under the same key. The first
    // value is stored silently: it is the starting point and not a change.
    void Watch(const std::string& what, const std::string& value) {
        auto it = seen_.find(what);
        if (it != seen_.end() && it->second == value) return;
        bool first = it == seen_.end();
        seen_[what] = value;
        if (!first) Note(what + " " + value);
    }
    bool on_;
    ControllerTime& time_;
    std::map<std::string, std::string> seen_;
    std::vector<std::string> lines_;
    // Below 0 means that no run has ended; otherwise it holds the engine time of the end.
    float endedAt_ = -1;
};

HeadlessPlayResult PlayLevelHeadless(const HeadlessPlayRequest& request) {
    HeadlessPlayResult result;
    // A rate of 0 or below falls back to 60, which also keeps the division valid.
    const double dt = 1.0 / (request.fps > 0 ? request.fps : 60.0);
    // Declared before the objects below that refer into it, so it is destroyed after them.
    const std::unique_ptr<Engine> owned = NewCheckingEngine();
    Engine& engine = *owned;
    // The device clock stands still: no energy comes back while a level is checked, so
    // what the switches cost is exactly what left the profile.
    FakeClock clock(DateTime::FromParts(2024, 5, 6, 10, 0, 0));
    bool failPopup = false;
    Quenrith* root = OpenLevelScene(engine, request.scene, request.idLevel, dt);
    ControllerLevels* levels = root ? root->ControllerLevels() : nullptr;
    Level* level = levels ? levels->CurrentLevel() : nullptr;
    ControllerTime* time = root ? root->ControllerTime() : nullptr;
    ControllerGameMode* mode = root ? root->ControllerGameMode() : nullptr;
    // The level is tested separately further down, because a missing level has content problems
    // worth listing while a missing controller has none.
    if (!root || !levels || !time || !mode) {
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

    // The player starts with the solution's energy, taken from the profile as they pay.
    DataManager* data = DataManager::Instance();
    // Only a value below 0 counts as not given, so a request for 0 energy is honoured.
    const int energy =
        request.energy >= 0 ? request.energy : (request.solution ? request.solution->energy : 100);
    // The cap is raised before the energy is set. For 150 wanted with a cap of 100, the cap grows
    // by 50 first; the amount added next is the difference from what the profile holds and may be
    // negative.
    if (energy > data->EnergyInfo().MaxEnergy) data->AddMaxEnergy(energy - data->EnergyInfo().MaxEnergy);
    data->AddEnergy(energy - data->Energy());

    PlayTimeline timeline(request.verbose, *time);
    GUIController* gui = GUIController::Instance();
    // One step of play with its observation. The ScreenPlayer gets this same function, so the
    // frames it spends on waiting and tapping are watched as well.
    auto frame = [&] {
        engine.Frame(dt);
        timeline.Look(*level, *mode);
        // The popups that end a run, as they open.
        auto* fail = gui->FoundScreen<ScreenPopupFail>();
        auto* skip = gui->FoundScreen<ScreenSkipLevel>();
        bool shown = (fail && fail->IsShowed()) || (skip && skip->IsShowed());
        // Only the frame in which a popup appears is noted; failPopup remembers the last look, so
        // a popup that stays open is not noted again.
        if (shown && !failPopup) {
            std::string says = fail && fail->descriptionText ? fail->descriptionText->text : std::string();
            timeline.Note((skip && skip->IsShowed() ? "skip-level popup: " : "fail popup: ") +
                          ToString(level->LastEnd().typeFail) + (says.empty() ? "" : " \"" + says + "\""));
        }
        failPopup = shown;
    };
    ScreenPlayer player(frame, 1.0 / dt);
    // Keeps the first problem only, since later ones often follow from it.
    auto problem = [&](const std::string& what) {
        if (result.solutionError.empty()) result.solutionError = what;
    };
    // The intro and the title play with the level standing; the briefing then waits for
    // its start. Meanwhile the first physics step finds what overlaps from the start and
    // the animators settle into their states.
    if (std::string why = player.WaitForBriefing(); !why.empty()) {
        result.error = why;
        result.loaded = false;
        return result;
    }
    // Taken after the briefing has settled and before play starts: this is what the rewind check
    // at the end compares with.
    const LevelState atStart = CaptureLevelState(*level, time);
    if (std::string why = player.StartFromBriefing(); !why.empty()) {
        result.error = why;
        result.loaded = false;
        return result;
    }
    // Every forward run ends once; a reset starts the next.
    Level::EndInfo end;
    // Until this fires, end keeps its default values, and the code below uses end.ended to tell
    // whether the run is over.
    level->LevelEnded.Add([&](const Level::EndInfo& e) {
        end = e;
        timeline.Note(e.isSuccessful ? "the timer runs out: win popup"
                                     : ToString(e.typeFail) + ": " + e.objectName);
        timeline.Ended(true);
    });

    if (request.solution && request.solution->followTips) {
        // A tutorial: its script leads, the player taps what each tip asks.
        // What the tutorial's changes cost: every drop of the profile's energy (the win
        // popup's reward comes on top and is not counted).
        struct Spending : IEnergyListener {
            int spent = 0;
            void OnEnergyChange(int newEnergy, int oldEnergy, bool) override {
                // Only drops are summed: energy going from 100 to 80 and then up to 110 counts as
                // 20 spent.
                if (newEnergy < oldEnergy) spent += oldEnergy - newEnergy;
            }
        } spending;
        data->AddEnergyListener(&spending);
        std::string why = player.FollowTips(result.tips, result.duration * 4 + 60,
                                            [&](int id) { timeline.Note(fmt::format("tip {} tapped", id)); });
        // The listener lives in this block, so it must be removed before the return, whether or
        // not the tips succeeded.
        data->RemoveEnergyListener(&spending);
        if (!why.empty()) problem(why);
        auto* win = gui->FoundScreen<ScreenPopupWin>();
        result.win = win && win->IsShowed();
        result.ended = result.win || end.ended;
        // On a win the fail type and name are cleared, because end may hold something other than
        // the win the popup shows.
        result.typeFail = result.win ? TypeFailEnum::None : end.typeFail;
        result.objectName = result.win ? std::string() : end.objectName;
        result.seconds = time->CurrentTime();
        result.energySpent = spending.spent;
        result.timeline = timeline.Take();
        return result;
    }

    const std::vector<SolutionStep> noSteps;
    // The named empty list lets steps be a reference in both cases, without copying the solution's
    // steps.
    const std::vector<SolutionStep>& steps = request.solution ? request.solution->steps : noSteps;
    // Turns the player's answer into a yes or no: an empty reason is success, anything else is
    // recorded and makes the caller leave the loop.
    auto act = [&](const std::string& what, std::string why) {
        if (why.empty()) return true;
        problem(what + ": " + why);
        timeline.Note(what + " refused: " + why);
        return false;
    };
    // A refused switch does not stop the step; the remaining switches are still tried. The energy
    // before each one gives its own price for the timeline.
    auto switches = [&](const SolutionStep& step) {
        for (const SolutionSwitch& sw : step.switches) {
            int before = result.energySpent;
            std::string why = player.Switch(*level, sw, result.energySpent);
            if (!why.empty()) {
                problem(why);
                timeline.Note("switch refused: " + why);
            } else {
                timeline.Note(fmt::format("switch {} {} ({} energy)", sw.object, sw.state,
                                          result.energySpent - before));
            }
        }
    };
    timeline.Look(*level, *mode);
    result.runs = 1;
    // The timer ends every run; the cap only guards against a level that never ends.
    const long framesPerRun = static_cast<long>((result.duration + 10.0) / dt) + 10;
    long framesLeft = framesPerRun;
    size_t next = 0;
    while (framesLeft-- > 0) {
        if (next < steps.size()) {
            const SolutionStep& step = steps[next];
            // Steps are taken strictly in order. One marked afterFail waits for a failed run, so
            // after a win it is left unreached.
            if (step.afterFail && end.ended && !end.isSuccessful) {
                // The player reads the fail popup, then rewinds with its button.
                if (!act("reset", player.WaitForFailPopup())) break;
                timeline.Note("reset to the start");
                if (!act("reset", player.ResetAfterFail())) break;
                // The old end must be cleared, or the check further down would stop the loop
                // before the new run is played.
                end = {};
                timeline.Ended(false);
                timeline.Look(*level, *mode);
                switches(step);
                ++next;
                // Each new run gets the full number of frames again.
                framesLeft = framesPerRun;
                ++result.runs;
                if (!act("resume", player.Resume())) break;
                continue;
            }
            // The pause button is pressed a frame ahead: the tap lands in the next frame,
            // after that frame's physics, so play halts where the timer reaches the step.
            if (!step.afterFail && !end.ended && time->CurrentTime() + dt >= step.time) {
                if (!act("pause", player.Pause())) break;
                // Looking before the switches puts the change of mode ahead of them in the
                // timeline.
                timeline.Look(*level, *mode);
                switches(step);
                ++next;
                if (step.rewind) {
                    timeline.Note("rewind to the start");
                    if (!act("rewind", player.Rewind())) break;
                    // There is no end to clear here, as this branch is entered only while the run
                    // is still going.
                    framesLeft = framesPerRun;
                    ++result.runs;
                }
                if (!act("resume", player.Resume())) break;
                // Goes back to look at the next step before this loop plays a frame, so steps due
                // at the same moment are handled one after another.
                continue;
            }
        }
        // Must come after the steps: a failed run may still have an afterFail step that starts a
        // new one.
        if (end.ended) break;
        frame();
    }
    // The timeline goes on to the fail popup.
    if (timeline.on() && end.ended && !end.isSuccessful)
        for (int i = 0; i < static_cast<int>(3.0 / dt) && !failPopup; ++i)
            frame();
    // next is the index of the first step not carried out, so it is shown plus one to count from
    // 1.
    if (next < steps.size())
        result.unreached = fmt::format("step {} ({}) was never reached: the run ended first", next + 1,
                                       DescribeStep(steps[next]));
    result.ended = end.ended;
    result.win = end.ended && end.isSuccessful;
    result.typeFail = end.typeFail;
    result.objectName = end.objectName;
    result.seconds = end.ended ? end.time : time->CurrentTime();
    // Replaces the name when the loop stopped without an end event, so that the result line shows
    // why there is no culprit.
    if (!end.ended) result.objectName = "timeout";

    if (request.rewindAfterFail && end.ended && !end.isSuccessful && time->Recorder()) {
        bool finished = false;
        time->RewindTimeToStart([&] { finished = true; });
        long keyframes = static_cast<long>(time->Recorder()->TimeLine().size());
        // Bounds the wait if the callback never comes. With 40 keyframes and Keyframe() at 5 it
        // allows 42 * 6 + 10 = 262 frames.
        long cap = (keyframes + 2) * (time->Recorder()->Keyframe() + 1) + 10;
        for (long i = 0; i < cap && !finished; ++i)
            engine.Frame(dt);
        bool allAtFirst = false;
        result.rewindError = LargestRewindError(*time->Recorder(), allAtFirst);
        result.rewindDifference = FirstDifference(atStart, CaptureLevelState(*level, time));
        // All four must hold: the rewind reported its end, the records are back to one keyframe,
        // the timer is exactly 0 and the captured state shows no difference.
        result.rewound =
            finished && allAtFirst && time->CurrentTime() == 0.0f && result.rewindDifference.empty();
    }
    result.timeline = timeline.Take();
    return result;
}

std::shared_ptr<const LevelSolution> LoadReferenceSolution(int idLevel, std::string& error) {
    std::vector<ContentProblem> problems;
    auto s = Content::LoadAsset<LevelSolution>(SolutionNameFor(idLevel), &problems);
    // Problems are joined with "; " into one line, and they are reported even when a solution was
    // still loaded.
    for (const ContentProblem& p : problems)
        error += (error.empty() ? "" : "; ") + p.ToString();
    // The file must agree with its name: level_07.json holding idLevel 8 is refused. This message
    // replaces the earlier problems.
    if (s && s->idLevel != idLevel) {
        error = SolutionNameFor(idLevel) + ": idLevel is " + std::to_string(s->idLevel);
        return nullptr;
    }
    return s;
}

int RunLevelCommand(int idLevel, const std::string& solutionFile, double fps, bool verbose) {
    HeadlessPlayRequest request;
    request.idLevel = idLevel;
    request.fps = fps;
    request.verbose = verbose;
    if (!solutionFile.empty()) {
        std::string error;
        // A solution that cannot be read stops the command before any engine is made.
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
    for (const std::string& line : r.timeline)
        std::printf("%s\n", line.c_str());
    std::printf("level %d: %.1f s at %g fps, energy spent %d\n", idLevel, r.duration, fps, r.energySpent);
    // Refused switches and unreached steps are printed but do not alter the exit code: a level
    // that is still won returns 0.
    if (!r.solutionError.empty()) std::printf("solution: %s\n", r.solutionError.c_str());
    if (!r.unreached.empty()) std::printf("solution: %s\n", r.unreached.c_str());
    std::printf("%s\n", r.Line().c_str());
    return r.win ? 0 : 1;
}

}  // namespace game
