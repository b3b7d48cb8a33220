/*
 * Plays each level of the catalogue several times over, prints one table row for it and turns the
 * number of failed rows into the exit code. The command first copies the catalogue out of the game
 * scene, then gives each level to a check that plays it unaided, with its reference solution and,
 * tutorials aside, through the solver. Where processes can be forked and more than one job is
 * allowed, each check runs in a child and its row comes back as text through a pipe; otherwise the
 * same check runs in a plain loop. Rows are printed in catalogue order either way.
 */
#include "game/play/level_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>
#if !defined(__EMSCRIPTEN__)
#include <sys/wait.h>
// Without this the child process code is left out and the levels are checked one after another in
// this process.
#define QUEN_CHECK_FORKS 1
#endif

#include "game/level/controller_levels.h"
#include "game/level/quenrith.h"
#include "game/play/headless_play.h"
#include "game/play/level_solver.h"
#include "platform/content.h"
#include "platform/device.h"
#include "platform/scene.h"

namespace game {

using namespace engine;

// The ranges overlap on purpose of the labels: two switches with a pause during play satisfy both
// Middle and Hard, while two switches at the start satisfy Middle only. For example, Easy with
// fewest 1 and atStart false gives "Easy, but it takes one switch with a pause during play".
std::string DifficultyDisagreement(TypeComplexityLevel label, int fewest, bool atStart) {
    auto what = [&] {
        return fmt::format("{} switch{}{}", fewest == 1 ? "one" : std::to_string(fewest),
                           fewest == 1 ? "" : "es", atStart ? " at the start" : " with a pause during play");
    };
    switch (label) {
        case TypeComplexityLevel::Easy:
            if (fewest == 1 && atStart) return {};
            return "Easy, but it takes " + what();
        case TypeComplexityLevel::Middle:
            if ((fewest == 1 && !atStart) || fewest == 2) return {};
            return fmt::format("Middle, but {} win{}", what(), fewest == 1 ? "s" : "");
        case TypeComplexityLevel::Hard:
            if ((fewest == 2 && !atStart) || fewest >= 3) return {};
            return fmt::format("Hard, but {} win{}", what(), fewest == 1 ? "s" : "");
    }
    // A label outside the three cases has no promise to break, so it counts as agreeing.
    return {};
}

namespace {

// A row starts as failed, so one that is never filled in cannot pass. Each line of notes carries
// its own newline, which lets the printing put the notes straight after the text's line.
struct Row {
    bool ok = false;
    std::string text;   // the table row
    std::string notes;  // why it failed, one line each
};

HeadlessPlayResult PlayWith(int idLevel, std::shared_ptr<const LevelSolution> solution, double fps) {
    HeadlessPlayRequest r;
    r.idLevel = idLevel;
    r.solution = std::move(solution);
    r.fps = fps;
    return PlayLevelHeadless(r);
}

bool IsTutorial(const LevelInfo& info) {
    // A level without a prefab counts as an ordinary one, so that its loading error is shown by
    // the ordinary check.
    return info.LevelPrefab && info.LevelPrefab->RootHasComponent("LevelTutor");
}

// A tutorial is played by its tips: left alone it waits at its first tip, and followed tip
// by tip (a tap inside each hole, or on the background of a tip without one) it reaches
// its win popup at every frame rate, through the same tips every time.
Row CheckTutorial(const LevelInfo& info) {
    Row row;
    std::vector<std::string> notes;
    HeadlessPlayRequest plain;
    plain.idLevel = info.idLevel;
    HeadlessPlayResult alone = PlayLevelHeadless(plain);
    // Not having ended is fine here, unlike in CheckLevel: a tutorial that waits for a tap may
    // never end by itself.
    bool ok = alone.loaded && !alone.win;
    if (alone.win) notes.push_back("it is won without following its tips");
    std::string error;
    auto solution = LoadReferenceSolution(info.idLevel, error);
    // A solution made of steps is dropped, so that it takes the same path as a missing file and
    // its reason appears in the notes.
    if (solution && !solution->followTips) {
        error = "a tutorial's reference solution follows its tips (\"followTips\": true)";
        solution.reset();
    }
    std::string at[3] = {"-", "-", "-"};
    int cost = -1;
    size_t tips = 0;
    if (solution) {
        const double rates[3] = {30, 60, 144};
        std::vector<int> first;
        for (int i = 0; i < 3; ++i) {
            HeadlessPlayResult res = PlayWith(info.idLevel, solution, rates[i]);
            // The cost column shows the run at 60 fps, even when that run fails; the other two
            // rates only say win or FAIL.
            if (rates[i] == 60) cost = res.energySpent;
            bool won = res.win && res.solutionError.empty();
            // The 30 fps run sets the tips that the later runs are compared with, whether or not
            // it won itself.
            if (i == 0) first = res.tips;
            if (won && res.tips != first) {
                won = false;
                notes.push_back(fmt::format("at {} fps other tips were shown than at 30 fps", rates[i]));
            }
            // The table shows the largest number of tips met in the three runs, so a run that
            // stopped early does not lower it.
            tips = std::max(tips, res.tips.size());
            at[i] = won ? "win" : "FAIL";
            if (!won)
                notes.push_back(fmt::format("following the tips at {} fps: {}{}", rates[i], res.Line(),
                                            res.solutionError.empty() ? "" : " (" + res.solutionError + ")"));
            ok = ok && won;
        }
    } else {
        ok = false;
        notes.push_back("no reference solution: " + error);
    }
    // Line() must be at least eight characters long here, since substr throws when it starts
    // beyond the end. The cut drops the first eight characters.
    std::string aloneText = !alone.loaded ? alone.error
                            : alone.win   ? alone.Line().substr(8)
                                          : "waits for its tips";
    row.ok = ok;
    // The widths must stay equal to those in Header and CheckLevel, or the columns no longer line
    // up. A tutorial has no rewind or solver figures, so those cells hold "-", and the "fewest"
    // cell holds the number of tips instead.
    row.text = fmt::format(
        "{:<4} {:<7} {:<38} {:<5} {:<4} {:<4} {:<4} {:<6} {:<6} {:<8} {:<6} {:<8} {:<6} {}", info.idLevel,
        fmt::format("{:.0f}s", info.timeLevel), aloneText, cost >= 0 ? std::to_string(cost) : "-", at[0],
        at[1], at[2], "-", fmt::format("{}tips", tips), "-", "-", "-", "tutor", ok ? "ok" : "FAIL");
    for (const std::string& n : notes)
        row.notes += "     " + n + "\n";
    return row;
}

Row CheckLevel(const LevelInfo& info, const CheckLevelsOptions& options) {
    if (IsTutorial(info)) return CheckTutorial(info);
    Row row;
    std::vector<std::string> notes;
    HeadlessPlayRequest plain;
    plain.idLevel = info.idLevel;
    plain.rewindAfterFail = true;
    HeadlessPlayResult alone = PlayLevelHeadless(plain);
    // The unaided run decides the starting value, and everything below can only turn it to false.
    // The order of the tests matters little, but a level that did not load must fail here, because
    // its reason goes into the row's text and not into the notes.
    bool ok = alone.loaded && alone.ended && !alone.win && alone.rewound && alone.rewindError < 1e-3f;
    if (alone.loaded && (!alone.ended || alone.win)) notes.push_back("it does not fail without help");
    if (alone.loaded && alone.ended && !alone.win && !alone.rewound)
        notes.push_back(fmt::format("the rewind after the failure does not bring everyone back ({:.5f}){}",
                                    alone.rewindError,
                                    alone.rewindDifference.empty() ? "" : ": " + alone.rewindDifference));
    std::string error;
    auto solution = LoadReferenceSolution(info.idLevel, error);
    std::string at[3] = {"-", "-", "-"};
    int cost = -1;
    if (solution) {
        const double rates[3] = {30, 60, 144};
        for (int i = 0; i < 3; ++i) {
            HeadlessPlayResult res = PlayWith(info.idLevel, solution, rates[i]);
            if (rates[i] == 60) cost = res.energySpent;
            // Winning is not enough: a run that reports a solution error or leaves something in
            // unreached counts as FAIL even if the level was won.
            bool won = res.win && res.solutionError.empty() && res.unreached.empty();
            at[i] = won ? "win" : "FAIL";
            if (!won)
                notes.push_back(fmt::format("the reference solution at {} fps: {}{}{}", rates[i], res.Line(),
                                            res.solutionError.empty() ? "" : " (" + res.solutionError + ")",
                                            res.unreached.empty() ? "" : " (" + res.unreached + ")"));
            ok = ok && won;
        }
    } else {
        ok = false;
        notes.push_back("no reference solution: " + error);
    }
    std::string fewest = "-", cheapest = "-", share = "-", plans = "-";
    if (options.solver && alone.loaded) {
        SolveRequest request;
        request.idLevel = info.idLevel;
        // The solver tries one switch, then two and so on, and stops at the first count with a
        // winning plan. The plans, share and cheapest columns therefore describe that last search
        // only: if one switch wins, plans with two are never priced.
        request.fewestFirst = true;
        // One job keeps the search inside this process. Several workers would share one table of
        // met positions, and how many plans they count would then depend on their timing.
        request.jobs = 1;
        // The solver starts with the energy the reference solution has, so both answer the same
        // question; 100 is also the default of LevelSolution.
        request.energy = solution ? solution->energy : 100;
        SolveResult solved = SolveLevel(request);
        plans = std::to_string(solved.plans);
        share = fmt::format("{:.1f}%", 100.0 * solved.Share());
        if (!solved.error.empty()) {
            ok = false;
            notes.push_back("the solver: " + solved.error);
        }
        if (!solved.solved) {
            ok = false;
            notes.push_back(
                fmt::format("the solver finds no winning plan with up to {} switches", request.maxSwitches));
        } else {
            // "+p" marks that no plan found with the fewest switches makes them all at the start:
            // "1+p" is one switch after a pause during play, "2" is two switches at the start.
            fewest = std::to_string(solved.fewestSwitches) + (solved.fewestAtStart ? "" : "+p");
            cheapest = std::to_string(solved.bestEnergy);
            // The search plays at a single frame rate, so its winning plans are replayed at all
            // three rates. This stays false when none of the plans it kept wins at each of them.
            if (!solved.verified) {
                ok = false;
                notes.push_back("the solver's best plans do not win at 30, 60 and 144 fps");
            }
            std::string disagreement =
                DifficultyDisagreement(info.complexityLevel, solved.fewestSwitches, solved.fewestAtStart);
            if (!disagreement.empty()) {
                ok = false;
                notes.push_back("the label says " + disagreement);
            }
        }
    }
    std::string aloneText = alone.loaded ? alone.Line().substr(8) : alone.error;
    std::string rewind = alone.rewound ? "ok" : "FAIL";
    row.ok = ok;
    row.text =
        fmt::format("{:<4} {:<7} {:<38} {:<5} {:<4} {:<4} {:<4} {:<6} {:<6} {:<8} {:<6} {:<8} {:<6} {}",
                    info.idLevel, fmt::format("{:.0f}s", info.timeLevel), aloneText,
                    cost >= 0 ? std::to_string(cost) : "-", at[0], at[1], at[2], rewind, fewest, cheapest,
                    share, plans, ToString(info.complexityLevel), ok ? "ok" : "FAIL");
    for (const std::string& n : notes)
        row.notes += "     " + n + "\n";
    return row;
}

std::string Header() {
    return fmt::format("{:<4} {:<7} {:<38} {:<5} {:<4} {:<4} {:<4} {:<6} {:<6} {:<8} {:<6} {:<8} {:<6} {}",
                       "id", "length", "without help", "cost", "30", "60", "144", "rewind", "fewest",
                       "cheapest", "share", "plans", "label", "row");
}

#if defined(QUEN_CHECK_FORKS)
// A row checked in a child process: the row's text goes back through a pipe, its first
// byte saying whether the row passed.
struct Child {
    pid_t pid = -1;
    int fd = -1;
    size_t index = 0;
};

// A returned pid of -1 means no child was started and no descriptor is left open; the caller then
// checks the level itself. Otherwise the caller owns the child and the read end, and must pass
// them to FinishChild once.
Child StartChild(const LevelInfo& info, const CheckLevelsOptions& options, size_t index) {
    Child c;
    c.index = index;
    int fds[2];
    if (::pipe(fds) != 0) return c;
    // Text still waiting in the stdio buffers would be copied into the child and could be printed
    // twice.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        Row row = CheckLevel(info, options);
        // FinishChild takes this apart again: one digit, the row text up to the first newline,
        // then the notes.
        std::string out = std::string(row.ok ? "1" : "0") + row.text + "\n" + row.notes;
        const char* p = out.data();
        size_t left = out.size();
        // A pipe may accept only part of the bytes at a time. If writing fails, some are left over
        // and the exit code 1 tells the parent not to use the row.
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
        return c;
    }
    c.pid = pid;
    c.fd = fds[0];
    return c;
}

Row FinishChild(Child& c) {
    std::string out;
    char buf[4096];
    ssize_t n;
    // The pipe is emptied before waiting for the child: one with more output than the pipe holds
    // would block in write and never exit. The loop ends when the last write end closes, which
    // works because StartChild closes the parent's copy before another child is forked.
    while ((n = ::read(c.fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    ::close(c.fd);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    Row row;
    if (out.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        row.text = "(the check of this level stopped before it finished)";
        return row;
    }
    row.ok = out[0] == '1';
    size_t eol = out.find('\n');
    // The digit at 0 is skipped, hence the length eol - 1: in "1ab\nnote" the newline is at 3, so
    // the text is the two characters "ab" and the notes start at 4.
    row.text = out.substr(1, eol == std::string::npos ? std::string::npos : eol - 1);
    if (eol != std::string::npos) row.notes = out.substr(eol + 1);
    return row;
}
#endif

}  // namespace

int CheckLevelsCommand(const CheckLevelsOptions& options) {
    // Filled inside the block below and used after it, because the engine that loaded the scene is
    // gone by the time the levels are played.
    std::vector<LevelInfo> catalogue;
    {
        // The catalogue is the game root's levelConfig in the game scene.
        const std::unique_ptr<Engine> engine = NewCheckingEngine();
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
    std::printf("%s\n", Header().c_str());
    std::vector<Row> rows(catalogue.size());
    [[maybe_unused]] int jobs = options.jobs > 0 ? options.jobs : Device::UsableCores();
#if defined(QUEN_CHECK_FORKS)
    if (jobs > 1) {
        // Levels are checked side by side, each in a process of its own (so that every
        // level's search runs alone and counts alike every time), and printed in order.
        std::vector<Child> running;
        // Levels below next have been started and those below printed have been shown, so printed
        // never passes next.
        size_t next = 0, printed = 0;
        std::vector<bool> done(catalogue.size(), false);
        while (printed < catalogue.size()) {
            while (next < catalogue.size() && static_cast<int>(running.size()) < jobs) {
                Child c = StartChild(catalogue[next], options, next);
                if (c.pid < 0) {
                    // With no child to be had, the level is checked here, and the loop carries on
                    // once it is done.
                    rows[next] = CheckLevel(catalogue[next], options);
                    done[next] = true;
                } else {
                    running.push_back(c);
                }
                ++next;
            }
            if (!running.empty()) {
                // The oldest first: it is the next to print.
                Child c = running.front();
                // Waiting for the oldest keeps the order simple, at the price of a slot: with four
                // jobs, if level 2 finishes first, its place is refilled only after levels 0 and 1
                // have been collected.
                running.erase(running.begin());
                rows[c.index] = FinishChild(c);
                done[c.index] = true;
            }
            // Prints every finished row up to the first gap, since levels checked in this process
            // may be done ahead of older children.
            while (printed < catalogue.size() && done[printed]) {
                std::printf("%s\n%s", rows[printed].text.c_str(), rows[printed].notes.c_str());
                std::fflush(stdout);
                ++printed;
            }
        }
    } else
#endif
    {
        for (size_t i = 0; i < catalogue.size(); ++i) {
            rows[i] = CheckLevel(catalogue[i], options);
            std::printf("%s\n%s", rows[i].text.c_str(), rows[i].notes.c_str());
        }
    }
    int failed = 0;
    for (const Row& r : rows)
        if (!r.ok) ++failed;
    std::printf("check-levels: %zu level(s), %d failed\n", catalogue.size(), failed);
    return failed ? 1 : 0;
}

}  // namespace game
