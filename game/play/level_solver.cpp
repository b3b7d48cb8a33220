#include "game/play/level_solver.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <utility>

#include <unistd.h>

#if !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#include <sys/wait.h>
#define QUEN_SOLVER_FORKS 1
#endif

#include "game/level/camera_framing.h"
#include "game/level/camera_zoom.h"
#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/level_screens_seam.h"
#include "game/level/quenrith.h"
#include "game/objects/dynamic_object_game.h"
#include "game/objects/static_object_game.h"
#include "game/play/headless_play.h"
#include "game/time/controller_time.h"
#include "game/util/take_screenshot.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace game {

using namespace engine;

// ============================================================================
// LEVEL SESSION
// ============================================================================

struct LevelSession::Parts {
    QuietLevelScreens quiet;
};

LevelSession::LevelSession(int idLevel, double fps, const std::string& scene)
    : engine_(NewCheckingEngine()), parts_(std::make_unique<Parts>()), dt_(1.0 / fps) {
    Quenrith* root = OpenLevelScene(*engine_, scene, idLevel, dt_);
    levels_ = root ? root->ControllerLevels() : nullptr;
    time_ = root ? root->ControllerTime() : nullptr;
    mode_ = root ? root->ControllerGameMode() : nullptr;
    level_ = levels_ ? levels_->CurrentLevel() : nullptr;
    if (!levels_ || !time_ || !mode_) {
        error_ = scene + " has no game root with its level, time and mode controllers";
        return;
    }
    if (!level_) {
        error_ = "level " + std::to_string(idLevel) + " could not be set up";
        for (const ContentProblem& p : levels_->LastProblems())
            error_ += "\n  " + p.ToString();
        return;
    }
    duration_ = levels_->CurrentLevelInfo() ? levels_->CurrentLevelInfo()->timeLevel : 0;
    // A second with the level standing, as the headless player and the briefing have it:
    // the first physics step finds what overlaps from the start, before play counts it.
    for (int i = 0, settle = static_cast<int>(std::lround(1.0 / dt_)); i < settle; ++i)
        engine_->Frame(dt_);
    // Nobody looks at the solver's screens nor through its camera: with the canvases put
    // away, the clock's display unhooked and the camera left where it stands, a frame
    // costs only the street (the level's play reaches the screens through hooks, not
    // through their updates).
    for (Canvas* canvas : FindObjectsOfType<Canvas>())
        if (canvas->isRootCanvas()) canvas->gameObject().SetActive(false);
    time_->TimerAction.Clear();  // the bottom bar's clock, its only listener
    for (Component* look :
         std::initializer_list<Component*>{FindObjectOfType<CameraFraming>(), FindObjectOfType<CameraZoom>(),
                                           FindObjectOfType<TakeScreenshot>()})
        if (look) look->set_enabled(false);
    layout_ = std::make_unique<SnapshotLayout>(*level_);
    level_->LevelEnded.Add([this](const Level::EndInfo& e) {
        ended_ = true;
        end_ = e;
    });
}

LevelSession::~LevelSession() {
    // The engine goes first: the level's objects hold handlers into this session.
    engine_.reset();
}

float LevelSession::Now() const {
    return time_->CurrentTime();
}

void LevelSession::Resume() {
    levels_->StartLevel();
}

void LevelSession::Pause() {
    mode_->SetGameMode(GameModeEnum::TacticalMode);
}

void LevelSession::Frame() {
    engine_->Frame(dt_);
}

bool LevelSession::Restore(const SceneSnapshot& snapshot) {
    bool ok = snapshot.Restore(*level_, *time_, *layout_);
    ended_ = level_->LastEnd().ended;
    end_ = level_->LastEnd();
    return ok;
}

// ============================================================================
// SEARCH
// ============================================================================

namespace {

// One switch of a plan: at grid pause `grid`, object `object` (an index into the
// selectable objects) to state `state`.
struct PlanSwitch {
    int grid;
    int object;
    int state;
};

// A winning plan found by the search.
struct Candidate {
    int cost = 0;
    int count = 0;  // switches
    PlanSwitch switches[8] = {};
};

// Whether plan a is better than plan b: cheaper, then fewer switches, then earlier
// pauses, then earlier objects in the list.
bool Better(const Candidate& a, const Candidate& b) {
    if (a.cost != b.cost) return a.cost < b.cost;
    if (a.count != b.count) return a.count < b.count;
    for (int i = 0; i < a.count; ++i) {
        if (a.switches[i].grid != b.switches[i].grid) return a.switches[i].grid < b.switches[i].grid;
        if (a.switches[i].object != b.switches[i].object) return a.switches[i].object < b.switches[i].object;
    }
    return false;
}

// What one worker found; plain data, so that a worker process can hand it over as bytes.
struct Findings {
    std::uint64_t plans = 0;
    std::uint64_t wins = 0;
    int fewest = 0;  // 0: no win yet
    bool fewestAtStart = false;
    std::uint64_t neededMask = ~0ull;  // objects in every winning plan
    // The best winning plans, best first: the first of them that wins at every frame rate
    // is the answer.
    static constexpr int kCandidates = 48;
    Candidate candidates[kCandidates];
    int candidateCount = 0;
    std::uint64_t restoreFailures = 0;  // snapshots the scene refused: a fault of the snapshot

    void Offer(const Candidate& c) {
        int at = candidateCount;
        while (at > 0 && Better(c, candidates[at - 1]))
            --at;
        if (at >= kCandidates) return;
        for (int i = std::min(candidateCount, kCandidates - 1); i > at; --i)
            candidates[i] = candidates[i - 1];
        candidates[at] = c;
        candidateCount = std::min(candidateCount + 1, kCandidates);
    }
};

void Merge(Findings& into, const Findings& f) {
    into.plans += f.plans;
    into.wins += f.wins;
    into.restoreFailures += f.restoreFailures;
    if (f.fewest && (!into.fewest || f.fewest < into.fewest)) {
        into.fewest = f.fewest;
        into.fewestAtStart = f.fewestAtStart;
    } else if (f.fewest && f.fewest == into.fewest) {
        into.fewestAtStart = into.fewestAtStart || f.fewestAtStart;
    }
    into.neededMask &= f.neededMask;
    for (int i = 0; i < f.candidateCount; ++i)
        into.Offer(f.candidates[i]);
}

// Shared between the workers (a shared memory page when they are processes).
struct SharedCounters {
    std::atomic<std::uint64_t> plans{0};
    std::atomic<int> nextBranch{0};
    std::atomic<int> doneBranches{0};
    std::atomic<bool> stop{false};  // a plan won and any plan will do
};

// Where plans met: for the snapshot digest of a pause, the cheapest plan that stood
// there (its energy and switches) and how its run ended. Open addressing over a fixed
// array of atomics, so that worker processes share one table in shared memory; when
// the table is full, new pauses are simply not remembered (meetings are an economy,
// never relied on).
class MeetingTable {
public:
    enum Outcome : std::uint64_t { kRunning = 0, kFail = 1, kWin = 2 };
    struct Slot {
        std::atomic<std::uint64_t> key{0};
        std::atomic<std::uint64_t> value{0};
    };
    static constexpr std::uint64_t kSlots = 1ull << 22;
    static constexpr int kProbes = 32;

    static constexpr size_t Bytes() { return sizeof(Slot) * kSlots; }
    // `memory` holds Bytes() zeroed bytes (a fresh anonymous mapping is).
    explicit MeetingTable(void* memory) : slots_(static_cast<Slot*>(memory)) {}

    static std::uint64_t Pack(int cost, int switches, Outcome o) {
        return (static_cast<std::uint64_t>(cost) << 10) | (static_cast<std::uint64_t>(switches) << 2) | o;
    }
    static int Cost(std::uint64_t v) { return static_cast<int>(v >> 10); }
    static int Switches(std::uint64_t v) { return static_cast<int>((v >> 2) & 0xff); }
    static Outcome OutcomeOf(std::uint64_t v) { return static_cast<Outcome>(v & 3); }

    // Looks the pause up and, unless a plan no dearer and with no more switches stood here
    // and has ended, claims it for this plan (running). Returns that plan's outcome when
    // this one meets it, kRunning otherwise.
    Outcome Meet(std::uint64_t digest, int cost, int switches) {
        const std::uint64_t key = digest ? digest : 1;
        const std::uint64_t mine = Pack(cost, switches, kRunning);
        for (int i = 0; i < kProbes; ++i) {
            Slot& slot = slots_[(key + static_cast<std::uint64_t>(i)) & (kSlots - 1)];
            std::uint64_t k = slot.key.load(std::memory_order_acquire);
            if (k == 0) {
                if (slot.key.compare_exchange_strong(k, key, std::memory_order_acq_rel)) {
                    slot.value.store(mine, std::memory_order_release);
                    return kRunning;
                }
                // Another worker took the slot meanwhile; `k` now holds its key.
            }
            if (k != key) continue;
            std::uint64_t v = slot.value.load(std::memory_order_acquire);
            for (;;) {
                bool dominated = Cost(v) <= cost && Switches(v) <= switches;
                if (dominated && OutcomeOf(v) != kRunning) return OutcomeOf(v);
                // Still running elsewhere (its ending unknown yet), or this plan is better:
                // play on; only a better plan takes the pause over.
                if (dominated) return kRunning;
                if (slot.value.compare_exchange_weak(v, mine, std::memory_order_acq_rel)) return kRunning;
            }
        }
        return kRunning;
    }

    // The run that claimed these pauses has ended.
    void Ended(std::uint64_t digest, int cost, int switches, bool win) {
        const std::uint64_t key = digest ? digest : 1;
        std::uint64_t mine = Pack(cost, switches, kRunning);
        for (int i = 0; i < kProbes; ++i) {
            Slot& slot = slots_[(key + static_cast<std::uint64_t>(i)) & (kSlots - 1)];
            std::uint64_t k = slot.key.load(std::memory_order_acquire);
            if (k == 0) return;
            if (k != key) continue;
            // Only while this plan still holds it.
            slot.value.compare_exchange_strong(mine, Pack(cost, switches, win ? kWin : kFail),
                                               std::memory_order_acq_rel);
            return;
        }
    }

private:
    Slot* slots_;
};

class Search {
public:
    Search(LevelSession& session, const SolveRequest& request, int maxSwitches)
        : s_(session), request_(request), maxSwitches_(maxSwitches) {
        for (const auto& ref : s_.level().basicObjectGames) {
            BasicObjectGame* o = ref.get();
            if (!o || !o->IsCanInteract()) continue;
            bool twoStates = false;
            if (auto* d = dynamic_cast<DynamicObjectGame*>(o)) twoStates = d->InfoState().size() == 2;
            if (auto* st = dynamic_cast<StaticObjectGame*>(o)) twoStates = st->InfoState().size() == 2;
            if (twoStates && switchables_.size() < 64) switchables_.push_back(o);
        }
        snaps_.resize(maxSwitches_ + 1);
        plan_.reserve(maxSwitches_);
    }

    const std::vector<BasicObjectGame*>& switchables() const { return switchables_; }
    Findings& findings() { return found_; }
    void SetShared(SharedCounters* shared) { shared_ = shared; }
    void SetMeetings(MeetingTable* meetings) { meetings_ = meetings; }

    float GridTime(int g) const {
        // The pause times a solution file will hold, so that replaying it pauses alike.
        return static_cast<float>(std::round(static_cast<double>(g) * request_.step * 1000.0) / 1000.0);
    }

    // Plays the root run (no switch) and keeps its snapshots; returns the number of
    // first switches to try (the branches shared out to the workers).
    int RootRun() {
        s_.Resume();
        RunNode(0, 0, 0);
        rootFailTime_ = s_.Ended() && !s_.End().isSuccessful ? s_.End().time : 0.0f;
        if (rootEndGrid_ < 0) return 0;
        return (rootEndGrid_ + 1) * static_cast<int>(switchables_.size());
    }
    float RootFailTime() const { return rootFailTime_; }

    // Explores the subtree of the root's branch number `branch`.
    void Branch(int branch) {
        int n = static_cast<int>(switchables_.size());
        TryChild(0, 0, branch / n, branch % n, 0);
    }

private:
    // Plays on from the scene as it stands (at grid g0, just resumed) to the end of the
    // run; counts the plan and, when it fails with switches left, branches from every
    // pause it passed. `cost` is what the plan has paid so far.
    void RunNode(int depth, int g0, int cost) {
        if (shared_ && shared_->stop.load(std::memory_order_relaxed)) return;
        ++found_.plans;
        if (shared_ && (found_.plans & 63) == 0) shared_->plans.fetch_add(64, std::memory_order_relaxed);
        std::vector<SceneSnapshot>& snaps = snaps_[depth];
        const int k = static_cast<int>(plan_.size());
        int g = g0;
        int count = 0;
        bool merged = false, mergedWin = false;
        const size_t pendingFrom = pending_.size();
        // At every pause of the grid: a snapshot to branch from, and a look whether an
        // earlier plan, no dearer and with no more switches, stood here the same.
        auto atPause = [&] {
            if (static_cast<int>(snaps.size()) <= count) snaps.emplace_back();
            SceneSnapshot& snap = snaps[count++];
            // A plan with no switch left never branches: its snapshots serve the meetings only.
            s_.Take(snap, depth == 0 || k < maxSwitches_);
            std::uint64_t d = snap.Digest();
            MeetingTable::Outcome met = meetings_->Meet(d, cost, k);
            if (met != MeetingTable::kRunning) {
                merged = true;
                mergedWin = met == MeetingTable::kWin;
                return;
            }
            pending_.push_back(d);
        };
        atPause();
        const long cap = static_cast<long>((s_.duration() + 5.0) / s_.dt()) + 10;
        for (long f = 0; f < cap && !merged && !s_.Ended(); ++f) {
            s_.Frame();
            if (s_.Ended()) break;
            if (s_.Now() >= GridTime(g + 1)) {
                ++g;
                atPause();
            }
        }
        const bool win = merged ? mergedWin : (s_.Ended() && s_.End().isSuccessful);
        // The pauses this run passed end as it ended, for whoever meets them later.
        for (size_t i = pendingFrom; i < pending_.size(); ++i)
            meetings_->Ended(pending_[i], cost, k, win);
        pending_.resize(pendingFrom);
        // The last pause of this run's own: a merged run stops before the pause where it met.
        const int lastGrid = merged ? g - 1 : g;
        if (depth == 0) rootEndGrid_ = win ? -1 : lastGrid;
        if (win) {
            NoteWin(cost);
            return;
        }
        if (depth == 0 || k >= maxSwitches_) return;
        const int lastObject = plan_.back().object;
        for (int gi = g0; gi <= lastGrid; ++gi)
            for (int j = 0; j < static_cast<int>(switchables_.size()); ++j) {
                // Switches of one pause go in list order, and each object once.
                if (gi == g0 && j <= lastObject) continue;
                TryChild(depth, g0, gi, j, cost);
            }
    }

    // The plan so far plus object j switched at pause g: restores the snapshot of pause g,
    // pauses, switches, resumes and plays the child's run.
    void TryChild(int depth, int g0, int g, int j, int cost) {
        if (shared_ && shared_->stop.load(std::memory_order_relaxed)) return;
        if (!s_.Restore(snaps_[depth][g - g0])) {
            ++found_.restoreFailures;
            return;
        }
        BasicObjectGame* o = switchables_[j];
        int state = 0;
        if (auto* d = dynamic_cast<DynamicObjectGame*>(o)) {
            const auto& states = d->InfoState();
            state = static_cast<int>(d->CurrentStateObject() == states[0].State ? states[1].State
                                                                                : states[0].State);
        } else if (auto* st = dynamic_cast<StaticObjectGame*>(o)) {
            const auto& states = st->InfoState();
            state = static_cast<int>(st->CurrentStateObject() == states[0].State ? states[1].State
                                                                                 : states[0].State);
        }
        int energy = request_.energy - cost, spent = 0;
        s_.Pause();
        // A switch the player cannot pay for is no plan.
        if (!MakeSwitch(*o, state, energy, spent).empty()) return;
        s_.Resume();
        plan_.push_back({g, j, state});
        RunNode(depth + 1, g, cost + spent);
        plan_.pop_back();
    }

    void NoteWin(int cost) {
        ++found_.wins;
        const int k = static_cast<int>(plan_.size());
        bool atStart = true;
        std::uint64_t mask = 0;
        for (const PlanSwitch& p : plan_) {
            atStart = atStart && p.grid == 0;
            mask |= 1ull << p.object;
        }
        found_.neededMask &= mask;
        if (!found_.fewest || k < found_.fewest) {
            found_.fewest = k;
            found_.fewestAtStart = atStart;
        } else if (k == found_.fewest) {
            found_.fewestAtStart = found_.fewestAtStart || atStart;
        }
        Candidate c;
        c.cost = cost;
        c.count = k;
        std::copy(plan_.begin(), plan_.end(), c.switches);
        found_.Offer(c);
        if (request_.anyWin && shared_) shared_->stop.store(true);
    }

    LevelSession& s_;
    const SolveRequest& request_;
    const int maxSwitches_;
    std::vector<BasicObjectGame*> switchables_;
    std::vector<std::vector<SceneSnapshot>> snaps_;
    std::vector<PlanSwitch> plan_;
    MeetingTable* meetings_ = nullptr;
    std::vector<std::uint64_t> pending_;
    Findings found_;
    SharedCounters* shared_ = nullptr;
    int rootEndGrid_ = -1;
    float rootFailTime_ = 0;
};

int CoreCount() {
#if defined(QUEN_SOLVER_FORKS)
    return Device::UsableCores();
#else
    return 1;
#endif
}

// Runs the branches in this process until none is left; `after` (may be empty) after each.
void WorkOn(Search& search, SharedCounters& shared, int branches, const std::function<void()>& after = {}) {
    while (!shared.stop.load()) {
        int b = shared.nextBranch.fetch_add(1);
        if (b >= branches) break;
        search.Branch(b);
        shared.doneBranches.fetch_add(1);
        if (after) after();
    }
}

#if defined(QUEN_SOLVER_FORKS)
// Each worker is a copy of this process with the root run already played: it takes
// branches one at a time and hands back what it found through a pipe. False when no
// worker could be started.
bool WorkInProcesses(Search& search, SharedCounters& shared, int branches, int jobs,
                     const SolveRequest& request, Findings& found, std::string& error) {
    std::fflush(nullptr);
    struct Worker {
        pid_t pid;
        int fd;
        bool done;
    };
    std::vector<Worker> workers;
    for (int w = 0; w < jobs; ++w) {
        int fds[2];
        if (::pipe(fds) != 0) break;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            WorkOn(search, shared, branches);
            const auto* p = reinterpret_cast<const char*>(&search.findings());
            size_t left = sizeof(Findings);
            while (left > 0) {
                ssize_t n = ::write(fds[1], p, left);
                if (n <= 0) break;
                p += n;
                left -= static_cast<size_t>(n);
            }
            ::_exit(left == 0 ? 0 : 1);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            break;
        }
        workers.push_back({pid, fds[0], false});
    }
    if (workers.empty()) return false;
    size_t left = workers.size();
    while (left > 0) {
        for (Worker& w : workers) {
            if (w.done) continue;
            int status = 0;
            if (::waitpid(w.pid, &status, WNOHANG) != w.pid) continue;
            Findings f;
            char* p = reinterpret_cast<char*>(&f);
            size_t got = 0;
            while (got < sizeof(Findings)) {
                ssize_t n = ::read(w.fd, p + got, sizeof(Findings) - got);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
            ::close(w.fd);
            if (got == sizeof(Findings) && WIFEXITED(status) && WEXITSTATUS(status) == 0)
                Merge(found, f);
            else
                error = "a worker of the search stopped without its findings";
            w.done = true;
            --left;
        }
        if (request.progress && branches > 0)
            request.progress(found.plans + shared.plans.load(),
                             static_cast<double>(shared.doneBranches.load()) / branches);
        if (left > 0) ::usleep(20000);
    }
    return true;
}
#endif

// The memory of a search's counters and meeting table. Fresh pages cost the kernel tens
// of milliseconds on first touch (the meetings touch them all over), more than the search
// of a small level; zeroing a used table again costs one or two, so a finished search
// leaves its memory for the next. Null where no mapping can be made.
class SearchMemory {
public:
    static constexpr size_t kBytes = sizeof(SharedCounters) + MeetingTable::Bytes();

    // Zeroed memory of kBytes; `shared` with the worker processes forked after.
    static void* Take(bool shared) {
#if defined(QUEN_SOLVER_FORKS)
        {
            std::lock_guard<std::mutex> lock(mutex_);
            void*& kept = kept_[shared ? 1 : 0];
            if (kept) return std::exchange(kept, nullptr);
        }
        void* page = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE,
                            (shared ? MAP_SHARED : MAP_PRIVATE) | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return nullptr;
        // Large pages where the memory is private (shared memory has none to give).
        if (!shared) ::madvise(page, kBytes, MADV_HUGEPAGE);
        return page;
#else
        (void)shared;
        return nullptr;
#endif
    }

    // Memory from Take, its workers gone.
    static void Give(void* page, bool shared) {
#if defined(QUEN_SOLVER_FORKS)
        std::memset(page, 0, kBytes);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            void*& kept = kept_[shared ? 1 : 0];
            if (!kept) {
                kept = page;
                return;
            }
        }
        ::munmap(page, kBytes);  // another search's memory is kept already
#else
        (void)page;
        (void)shared;
#endif
    }

#if defined(QUEN_SOLVER_FORKS)
private:
    static inline std::mutex mutex_;
    static inline void* kept_[2] = {nullptr, nullptr};  // private, shared
#endif
};

// One search with up to `maxSwitches` switches. Its winning plans come back as solution
// records, best first, written while the level's objects still exist.
struct SearchOutcome {
    Findings found;
    std::vector<LevelSolution> candidates;
    std::vector<int> candidateCosts;
    std::vector<std::string> objects;  // the selectable objects, in the level's order
    float failTime = 0;
    int jobs = 1;
    std::string error;
};

SearchOutcome SearchOnce(const SolveRequest& request, int maxSwitches) {
    SearchOutcome out;
    LevelSession session(request.idLevel);
    if (!session.error().empty()) {
        out.error = session.error();
        return out;
    }
    // The counters and the meeting table live in memory that worker processes share.
    const size_t bytes = SearchMemory::kBytes;
    [[maybe_unused]] const bool alone = request.jobs == 1 || CoreCount() == 1;
    void* page = SearchMemory::Take(!alone);
    std::unique_ptr<std::uint8_t[]> privateMemory;
    if (!page) {
        privateMemory.reset(new std::uint8_t[bytes]());
        page = privateMemory.get();
    }
    auto* shared = new (page) SharedCounters();
    MeetingTable meetings(static_cast<std::uint8_t*>(page) + sizeof(SharedCounters));

    Search search(session, request, maxSwitches);
    search.SetShared(shared);
    search.SetMeetings(&meetings);
    const int branches = search.RootRun();
    out.failTime = search.RootFailTime();
    Findings found = search.findings();  // the root run
    search.findings() = Findings{};
    int jobs = request.jobs > 0 ? request.jobs : CoreCount();
    jobs = std::max(1, std::min(jobs, branches));
    bool inProcesses = false;
#if defined(QUEN_SOLVER_FORKS)
    if (jobs > 1 && !privateMemory && !alone)
        inProcesses = WorkInProcesses(search, *shared, branches, jobs, request, found, out.error);
#endif
    if (!inProcesses) {
        jobs = 1;
        auto last = std::chrono::steady_clock::now();
        WorkOn(search, *shared, branches, [&] {
            auto now = std::chrono::steady_clock::now();
            if (!request.progress || now - last < std::chrono::milliseconds(50)) return;
            last = now;
            request.progress(found.plans + search.findings().plans,
                             static_cast<double>(shared->doneBranches.load()) / branches);
        });
        Merge(found, search.findings());
    }
    shared->~SharedCounters();
    if (!privateMemory) SearchMemory::Give(page, !alone);
    if (found.restoreFailures && out.error.empty())
        out.error = fmt::format("{} branch(es) could not resume from their snapshot", found.restoreFailures);
    out.jobs = jobs;
    const auto& objects = search.switchables();
    for (BasicObjectGame* o : objects)
        out.objects.push_back(o->gameObject().name());
    for (int c = 0; c < found.candidateCount; ++c) {
        const Candidate& cand = found.candidates[c];
        LevelSolution plan;
        plan.idLevel = request.idLevel;
        plan.energy = request.energy;
        for (int i = 0; i < cand.count; ++i) {
            const PlanSwitch& p = cand.switches[i];
            BasicObjectGame* o = objects[p.object];
            std::string state = dynamic_cast<DynamicObjectGame*>(o)
                                    ? ToString(static_cast<DynamicStateObjectEnum>(p.state))
                                    : ToString(static_cast<StaticStateObjectEnum>(p.state));
            float t = search.GridTime(p.grid);
            if (plan.steps.empty() || plan.steps.back().time != t)
                plan.steps.push_back(SolutionStep{t, {}, false, false});
            plan.steps.back().switches.push_back({o->gameObject().name(), state});
        }
        out.candidates.push_back(std::move(plan));
        out.candidateCosts.push_back(cand.cost);
    }
    out.found = found;
    return out;
}

}  // namespace

bool WinsAtEveryRate(int idLevel, const LevelSolution& plan, const std::vector<double>& rates,
                     std::string* why) {
    auto shared = std::make_shared<LevelSolution>(plan);
    for (double fps : rates) {
        HeadlessPlayRequest r;
        r.idLevel = idLevel;
        r.solution = shared;
        r.fps = fps;
        HeadlessPlayResult res = PlayLevelHeadless(r);
        if (!res.win || !res.solutionError.empty() || !res.unreached.empty()) {
            if (why)
                *why = fmt::format("at {} fps: {}{}{}", fps, res.Line(),
                                   res.solutionError.empty() ? "" : " (" + res.solutionError + ")",
                                   res.unreached.empty() ? "" : " (" + res.unreached + ")");
            return false;
        }
    }
    return true;
}

SolveResult SolveLevel(const SolveRequest& request) {
    SolveResult result;
    const auto t0 = std::chrono::steady_clock::now();
    if (request.maxSwitches < 1 || request.maxSwitches > 8 || !(request.step > 0)) {
        result.error = "the search needs 1 to 8 switches and a positive step";
        return result;
    }
    SearchOutcome out;
    {
        // The search plays hundreds of thousands of runs; their log lines would drown everything.
        const bool logging = Logger::Enabled();
        Logger::SetEnabled(false);
        for (int k = request.fewestFirst ? 1 : request.maxSwitches; k <= request.maxSwitches; ++k) {
            const auto started = std::chrono::steady_clock::now();
            const std::clock_t cpu = std::clock();
            out = SearchOnce(request, k);
            result.searchSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            result.searchCpuSeconds = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
            result.searchedSwitches = k;
            if (!out.error.empty() || out.found.candidateCount > 0) break;
        }
        Logger::SetEnabled(logging);
    }
    result.error = out.error;
    result.failTime = out.failTime;
    result.jobs = out.jobs;
    result.plans = out.found.plans;
    result.wins = out.found.wins;
    result.solved = !out.candidates.empty();
    if (result.solved) {
        result.fewestSwitches = out.found.fewest;
        result.fewestAtStart = out.found.fewestAtStart;
        for (size_t j = 0; j < out.objects.size(); ++j)
            if (out.found.neededMask & (1ull << j)) result.needed.push_back(out.objects[j]);
        // The search played at one frame rate; the answer must win at every rate a player has.
        result.best = out.candidates.front();
        result.bestEnergy = out.candidateCosts.front();
        for (size_t c = 0; c < out.candidates.size(); ++c)
            if (WinsAtEveryRate(request.idLevel, out.candidates[c], {30, 60, 144}, nullptr)) {
                result.best = out.candidates[c];
                result.bestEnergy = out.candidateCosts[c];
                result.verified = true;
                break;
            }
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return result;
}

// ============================================================================
// COMMAND
// ============================================================================

int SolveCommand(const SolveRequest& requestIn, const std::string& writeSolution) {
    SolveRequest request = requestIn;
    const bool terminal = ::isatty(2) != 0;
    if (terminal && !request.progress)
        request.progress = [](std::uint64_t plans, double share) {
            const int width = 30;
            int filled = static_cast<int>(share * width + 0.5);
            std::fprintf(stderr, "\r[%s%s] %3d%%  %llu plans", std::string(filled, '#').c_str(),
                         std::string(width - filled, ' ').c_str(), static_cast<int>(share * 100 + 0.5),
                         static_cast<unsigned long long>(plans));
            std::fflush(stderr);
        };
    SolveResult r = SolveLevel(request);
    if (terminal) std::fprintf(stderr, "\r%70s\r", "");
    if (!r.error.empty() && r.plans == 0) {
        std::printf("solve: %s\n", r.error.c_str());
        return 2;
    }
    if (!r.error.empty()) std::printf("solve: %s\n", r.error.c_str());
    std::printf(
        "level %d: %llu plans searched (up to %d switches, pauses every %.2f s) in %.1f s on %d worker%s\n",
        request.idLevel, static_cast<unsigned long long>(r.plans), r.searchedSwitches, request.step,
        r.seconds, r.jobs, r.jobs == 1 ? "" : "s");
    if (r.failTime > 0) std::printf("without help: fails at %.2f s\n", r.failTime);
    std::printf("winning plans: %llu (%.2f%%)\n", static_cast<unsigned long long>(r.wins), 100.0 * r.Share());
    if (!r.solved) {
        std::printf("no plan wins\n");
        return 1;
    }
    std::printf("cheapest plan: %d energy, %d switch%s%s\n", r.bestEnergy, SwitchCount(r.best),
                SwitchCount(r.best) == 1 ? "" : "es",
                r.verified ? "" : " (it does not win at every frame rate, nor do the next best)");
    for (const SolutionStep& step : r.best.steps)
        std::printf("  %s\n", DescribeStep(step).c_str());
    std::printf("fewest switches: %d%s\n", r.fewestSwitches,
                r.fewestAtStart ? "" : " (with a pause during play)");
    std::string needed;
    for (const std::string& n : r.needed)
        needed += (needed.empty() ? "" : ", ") + n;
    std::printf("in every winning plan: %s\n", needed.empty() ? "nothing" : needed.c_str());
    if (!writeSolution.empty()) {
        std::string error;
        if (!WriteSolutionFile(r.best, writeSolution, error)) {
            std::printf("solve: %s\n", error.c_str());
            return 2;
        }
        std::printf("written to %s\n", writeSolution.c_str());
    }
    return 0;
}

}  // namespace game
