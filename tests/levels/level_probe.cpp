/*
 * Plays one shipped level without a player, at a fixed frame step, and reports how the run ended,
 * how close people and vehicles came to danger and what the switches cost. ProbeLevel opens the
 * scene, first loses the level and rewinds it as often as asked, then makes the run it reports,
 * stopping in tactical mode for the solution's switches when their time comes. A listener on
 * LevelEnded counts the ends, and the frame loops stop on that count or on a frame limit. During
 * the last run watch measures distances with Gap, and Note keeps the smallest for each pair.
 */
#include "levels/level_probe.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/level_screens_seam.h"
#include "game/level/quenrith.h"
#include "game/objects/brick_object_game.h"
#include "game/objects/car_object_game.h"
#include "game/objects/people_object_game.h"
#include "game/objects/switchable_obstacles.h"
#include "game/objects/trash_can_object_game.h"
#include "game/play/level_state.h"
#include "game/profile/data_manager.h"
#include "platform/content.h"
#include "platform/physics.h"
#include "platform/rendering.h"

namespace levels {

using namespace engine;
using namespace game;

// The path is fixed when the tests are compiled and leads to the content in the source tree, not
// to an installed copy.
std::string ShippedContentDir() {
    return QUEN_SOURCE_CONTENT_DIR;
}

// Problems met while loading are dropped; a caller learns of a failure only from an empty pointer
// and has to check for it.
std::shared_ptr<const LevelSolution> ReferenceSolution(int idLevel) {
    std::vector<ContentProblem> problems;
    return Content::LoadAsset<LevelSolution>(SolutionNameFor(idLevel), &problems);
}

namespace {

// Distance between the two bounding boxes, 0 when they touch or overlap. On each axis the gap runs
// from the smaller maximum to the larger minimum: boxes spanning 0..1 and 4..5 are 3 apart on x,
// and with 4 on z and an overlap on y the result is 5. Boxes can be roomier than the shapes
// inside, so the real distance may be larger.
float Gap(const Collider& a, const Collider& b) {
    Bounds p = a.bounds(), q = b.bounds();
    float d2 = 0;
    for (int i = 0; i < 3; ++i) {
        float lo = std::max(p.min()[i], q.min()[i]);
        float hi = std::min(p.max()[i], q.max()[i]);
        if (lo > hi) d2 += (lo - hi) * (lo - hi);
    }
    return std::sqrt(d2);
}

// Used for bins against cars, where colliders on child objects count as well; the checks against
// people take only the collider on the object itself.
std::vector<Collider*> CollidersOf(const Component& c) {
    std::vector<Collider*> out;
    c.gameObject().GetComponentsInChildren(out);
    return out;
}

// Keeps one entry for each text, with the smallest gap and the first moment it was reached: 2.0 at
// 1 s, then 0.5 at 2 s and again at 3 s leaves 0.5 at 2 s. Objects that share a name share an
// entry.
void Note(std::vector<NearMiss>& list, const std::string& what, float gap, float time) {
    for (NearMiss& m : list)
        if (m.what == what) {
            if (gap < m.gap) {
                m.gap = gap;
                m.time = time;
            }
            return;
        }
    list.push_back({what, gap, time});
}

std::string NameOf(const Component& c) {
    return c.gameObject().name();
}

// Picks the level's objects of one class. An empty reference casts to null and drops out along
// with the other classes. The pointers are borrowed from the level.
template <class T>
std::vector<T*> ObjectsOf(Level& level) {
    std::vector<T*> out;
    for (auto& ref : level.basicObjectGames)
        if (T* t = dynamic_cast<T*>(ref.get())) out.push_back(t);
    return out;
}

}  // namespace

// fps must be above zero, as the frame step is its inverse. A null solution plays the level
// without help, and retries of 0 goes straight to the reported run. The engine lives only for this
// call, so the result carries names and numbers, not pointers.
ProbeResult ProbeLevel(int idLevel, const LevelSolution* solution, double fps, int retries) {
    ProbeResult result;
    const double dt = 1.0 / fps;
    Engine engine;
    engine.System<PhysicsWorld>();
    QuietLevelScreens quiet;
    Quenrith* root = OpenLevelScene(engine, "scenes/game.json", idLevel, dt);
    ControllerLevels* levelsCtl = root ? root->ControllerLevels() : nullptr;
    Level* level = levelsCtl ? levelsCtl->CurrentLevel() : nullptr;
    ControllerTime* time = root ? root->ControllerTime() : nullptr;
    // A missing root leaves level null as well, so the last test is reached only with a root to
    // ask.
    if (!level || !time || !root->ControllerGameMode()) {
        result.error = "level " + std::to_string(idLevel) + " could not be set up";
        return result;
    }
    result.loaded = true;

    // Gathered once and used until the end, which relies on the same level object staying in place
    // through starts and rewinds.
    auto people = ObjectsOf<PeopleObjectGame>(*level);
    auto cars = ObjectsOf<CarObjectGame>(*level);
    auto cans = ObjectsOf<TrashCanObjectGame>(*level);
    auto bricks = ObjectsOf<BrickObjectGame>(*level);
    auto hatches = ObjectsOf<HatchObjectGame>(*level);
    auto shields = ObjectsOf<ElectricShieldObjectGame>(*level);

    // Takes one measurement of the current moment. It is called after the start and after each
    // frame of the reported run, not during the retries.
    auto watch = [&] {
        float t = time->CurrentTime();
        for (PeopleObjectGame* p : people) {
            // The dead are left out, or the body that struck them would go on being measured
            // against them.
            if (p->CurrentStateObject() == DynamicStateObjectEnum::Death) continue;
            const Collider* body = p->gameObject().GetComponent<Collider>();
            if (!body) continue;
            // A car or a bin hurts with its own body only; its queueing zones do not.
            for (CarObjectGame* c : cars) {
                // A car that stands still or is wrecked is no danger to a person.
                if (!(c->CurrentSpeed() > 0) || c->CurrentStateObject() == DynamicStateObjectEnum::Death)
                    continue;
                if (const Collider* cc = c->gameObject().GetComponent<Collider>())
                    Note(result.pedestrians, NameOf(*p) + " - " + NameOf(*c), Gap(*body, *cc), t);
            }
            for (TrashCanObjectGame* c : cans) {
                if (!(c->CurrentSpeed() > 0)) continue;
                if (const Collider* cc = c->gameObject().GetComponent<Collider>())
                    Note(result.pedestrians, NameOf(*p) + " - " + NameOf(*c), Gap(*body, *cc), t);
            }
            // A brick counts only while its deadly collider is enabled; hatches and shields below
            // count only while open.
            for (BrickObjectGame* b : bricks)
                if (Collider* hit = b->colliderDeath.get(); hit && hit->enabled())
                    Note(result.pedestrians, NameOf(*p) + " - " + NameOf(*b), Gap(*body, *hit), t);
            for (HatchObjectGame* h : hatches)
                if (h->CurrentStateObject() == StaticStateObjectEnum::Open)
                    if (const Collider* v = h->gameObject().GetComponent<Collider>())
                        Note(result.pedestrians, NameOf(*p) + " - " + NameOf(*h), Gap(*body, *v), t);
            for (ElectricShieldObjectGame* s : shields)
                if (s->CurrentStateObject() == StaticStateObjectEnum::Open)
                    if (const Collider* v = s->gameObject().GetComponent<Collider>())
                        Note(result.pedestrians, NameOf(*p) + " - " + NameOf(*s), Gap(*body, *v), t);
        }
        for (size_t i = 0; i < cars.size(); ++i) {
            const Collider* bodyI = cars[i]->gameObject().GetComponent<Collider>();
            // Starting at i + 1 takes each pair once and never a car with itself: three cars give
            // 0-1, 0-2 and 1-2.
            for (size_t j = i + 1; j < cars.size(); ++j) {
                const Collider* bodyJ = cars[j]->gameObject().GetComponent<Collider>();
                // Two bodies touching wreck both; a body in the other's bump zone only queues.
                float gap = bodyI && bodyJ ? Gap(*bodyI, *bodyJ) : 1e9f;
                Note(result.vehicles, NameOf(*cars[i]) + " - " + NameOf(*cars[j]), gap, t);
            }
            for (TrashCanObjectGame* c : cans)
                for (Collider* cc : CollidersOf(*c))
                    Note(result.vehicles, NameOf(*cars[i]) + " - " + NameOf(*c), Gap(*bodyI, *cc), t);
        }
    };

    // Ends of forward runs as the level reports them.
    Level::EndInfo lastEnd;
    int ends = 0;
    // lastEnd means something only once ends is above 0, so the count is tested before it is read.
    level->LevelEnded.Add([&](const Level::EndInfo& e) {
        lastEnd = e;
        ++ends;
    });
    const float duration = levelsCtl->CurrentLevelInfo()->timeLevel;
    // Standing for a second first, as the briefing shows the level.
    for (int i = 0, settle = static_cast<int>(std::lround(fps)); i < settle; ++i)
        engine.Frame(dt);
    // A limit for a level that never reports an end: its own time and ten seconds more, plus ten
    // frames. A 20 s level at 50 fps gets 1510 frames.
    const long maxFrames = static_cast<long>((duration + 10.0) / dt) + 10;
    // Taken after the settling second and before the first start. Each rewind is compared with
    // this one state, so small errors that build up over several retries show as well.
    const LevelState atStart = CaptureLevelState(*level, time);
    for (int attempt = 0; attempt < retries; ++attempt) {
        levelsCtl->StartLevel();
        for (long frame = 0; frame < maxFrames && ends == 0; ++frame)
            engine.Frame(dt);
        // Left alone, the level has to end in failure. A win or no end within the limit stops the
        // probe with an error.
        if (ends == 0 || lastEnd.isSuccessful) {
            result.error = "the level did not fail without help";
            return result;
        }
        // The empty third field is filled in once the rewind is over.
        result.retries.push_back({lastEnd.objectName, lastEnd.time, {}});
        bool rewound = false;
        time->RewindTimeToStart([&] { rewound = true; });
        // The rewind finishes over several frames and reports through the callback, so frames are
        // run until the flag turns, up to four times the limit of a run.
        for (long frame = 0; frame < maxFrames * 4 && !rewound; ++frame)
            engine.Frame(dt);
        if (!rewound) {
            result.error = "the rewind did not reach the start";
            return result;
        }
        result.retries.back().rewindDifference = FirstDifference(atStart, CaptureLevelState(*level, time));
        // The reset button's rewind ends in tactical mode, where the player switches.
        root->ControllerGameMode()->SetGameMode(GameModeEnum::TacticalMode);
        engine.Frame(dt);
        // Must be back at 0 before the next start, or the following frame loop would stop before
        // its first frame.
        ends = 0;
    }

    size_t nextStep = 0;
    // Stands in for the steps when there is no solution. It has to outlive the loop, because steps
    // is a reference to it.
    const std::vector<SolutionStep> none;
    const std::vector<SolutionStep>& steps = solution ? solution->steps : none;
    levelsCtl->StartLevel();
    // Measures the starting positions too, before the first frame moves anything.
    watch();
    for (long frame = 0; frame < maxFrames && ends == 0; ++frame) {
        // Frames seldom land on the exact time, so a step is made on the first frame at or past
        // it: one due at 0.05 s is made at 0.06 s if the loop sees 0.04 and then 0.06. Only the
        // next step is looked at, one per frame, so the steps must be in time order.
        if (nextStep < steps.size() && time->CurrentTime() >= steps[nextStep].time) {
            root->ControllerGameMode()->SetGameMode(GameModeEnum::TacticalMode);
            // The probe watches distances; energy is the headless player's concern.
            game::DataManager::Instance()->EndlessEnergy();
            for (const SolutionSwitch& sw : steps[nextStep].switches)
                MakeSolutionSwitch(*level, sw, result.energySpent);
            ++nextStep;
            // Play goes on from tactical mode only through another start.
            levelsCtl->StartLevel();
        }
        engine.Frame(dt);
        // The frame that ended the run is not measured.
        if (ends == 0) watch();
    }
    const Level::EndInfo& end = lastEnd;
    // The count is needed here because lastEnd can still hold the failure of a retry.
    result.win = ends > 0 && end.isSuccessful;
    result.line =
        result.win ? "win"
                   : fmt::format("fail {} {} at {:.2f}s", ToString(end.typeFail), end.objectName, end.time);
    if (ends > 0 && !end.isSuccessful) {
        for (auto& ref : level->basicObjectGames)
            if (ref && ref->gameObject().name() == end.objectName)
                if (Camera* cam = Camera::main()) {
                    // Records where the object named in the failure stood in the camera's view: 0
                    // to 1 across and up, with a positive depth when it was in front.
                    Vector3 v = cam->WorldToViewportPoint(ref->transform().position());
                    result.failViewportX = v.x;
                    result.failViewportY = v.y;
                    result.failDepth = v.z;
                }
    }
    return result;
}

}  // namespace levels
