// Scene snapshots of every shipped level: play resumed from a snapshot goes on
// exactly as the run it was taken from, whatever the scene did in between (an
// accident, the death panel, a brick that landed), and a switch made after a
// restore plays out exactly as the same switch made in a run from the start.
#include <fmt/format.h>

#include "game/objects/dynamic_object_game.h"
#include "game/objects/static_object_game.h"
#include "game/play/level_solver.h"
#include "game/time/controller_time.h"
#include "levels/shipped_content.h"
#include "platform/snapshot.h"

using namespace engine;
using namespace game;

namespace {

class SceneSnapshots : public levels::ShippedContentTest {};

// What anyone could see of the level, read without the snapshot's help: where every part
// of the level stands, every object's state and counters, the timer and how the run ended.
std::uint64_t Fingerprint(LevelSession& s) {
    std::vector<std::uint8_t> bytes;
    StateWriter w(bytes);
    w.Put(s.Now());
    w.Put(s.Ended());
    w.Put(s.End().isSuccessful);
    w.PutString(s.End().objectName);
    std::vector<Transform*> parts;
    s.level().gameObject().GetComponentsInChildren(parts, true);
    for (Transform* t : parts) {
        w.Put(t->position());
        w.Put(t->rotation());
        w.Put(t->gameObject().activeInHierarchy());
    }
    for (auto& ref : s.level().basicObjectGames) {
        if (auto* d = dynamic_cast<DynamicObjectGame*>(ref.get())) {
            w.Put(d->CurrentStateObject());
            w.Put(d->CurrentSpeed());
            w.Put(d->CurrentWaypoint());
            w.Put(d->CurrentTimePath());
            w.Put(d->CurrentTimerWait());
        } else if (auto* st = dynamic_cast<StaticObjectGame*>(ref.get())) {
            w.Put(st->CurrentStateObject());
            w.Put(st->CurrentTimer());
        }
    }
    return HashBytes(bytes.data(), bytes.size());
}

// Frame by frame to the end of the run (or `frames` frames), the fingerprint of each.
std::vector<std::uint64_t> PlayOn(LevelSession& s, long frames = 100000) {
    std::vector<std::uint64_t> trace;
    for (long f = 0; f < frames && !s.Ended() && s.Now() < s.duration() + 1; ++f) {
        s.Frame();
        trace.push_back(Fingerprint(s));
    }
    return trace;
}

void RunTo(LevelSession& s, float time) {
    while (!s.Ended() && s.Now() < time)
        s.Frame();
}

// Switches the level's first selectable object to its other state, as a player does.
std::string SwitchFirst(LevelSession& s) {
    for (auto& ref : s.level().basicObjectGames) {
        BasicObjectGame* o = ref.get();
        if (!o || !o->IsCanInteract()) continue;
        int state = -1;
        if (auto* d = dynamic_cast<DynamicObjectGame*>(o))
            state = d->CurrentStateObject() == DynamicStateObjectEnum::Idle ? 1 : 0;
        if (auto* st = dynamic_cast<StaticObjectGame*>(o))
            state = st->CurrentStateObject() == StaticStateObjectEnum::Close ? 1 : 0;
        int energy = 1000, spent = 0;
        s.Pause();
        std::string why = MakeSwitch(*o, state, energy, spent);
        s.Resume();
        return why.empty() ? o->gameObject().name() : why;
    }
    return "nothing to switch";
}

// Sessions are made one after the other: engines in one process share the content cache
// and the singletons, so only one lives at a time.
float FailTime(int idLevel, double fps = 50) {
    LevelSession s(idLevel, fps);
    EXPECT_EQ(s.error(), "");
    s.Resume();
    PlayOn(s);
    EXPECT_TRUE(s.Ended());
    return s.End().time;
}

std::vector<std::uint64_t> Tail(const std::vector<std::uint64_t>& trace, long from) {
    return from < static_cast<long>(trace.size())
               ? std::vector<std::uint64_t>(trace.begin() + from, trace.end())
               : std::vector<std::uint64_t>{};
}

}  // namespace

TEST_F(SceneSnapshots, PlayResumedFromASnapshotGoesOnExactlyAsItWent) {
    for (const LevelInfo& info : Catalogue()) {
        for (double fps : {50.0, 60.0}) {
            SCOPED_TRACE(fmt::format("level {} at {} fps", info.idLevel, fps));
            const float end = FailTime(info.idLevel, fps);
            LevelSession run(info.idLevel, fps);
            run.Resume();
            // Snapshots at the start, on the way and just before the accident.
            const float times[3] = {0.0f, end * 0.3f, end * 0.8f};
            SceneSnapshot snaps[3];
            long frameOf[3];
            long frames = 0;
            for (int i = 0; i < 3; ++i) {
                while (!run.Ended() && run.Now() < times[i]) {
                    run.Frame();
                    ++frames;
                }
                run.Take(snaps[i]);
                frameOf[i] = frames;
            }
            // The run as it went on, then the same stretch after every restore: after the
            // accident and the death panel, and from each earlier snapshot through the later ones.
            const std::vector<std::uint64_t> asItWent = PlayOn(run);
            ASSERT_TRUE(run.Ended());
            for (int i : {2, 1, 0, 2}) {
                SCOPED_TRACE(fmt::format("from the snapshot at {:.2f} s", times[i]));
                ASSERT_TRUE(run.Restore(snaps[i]));
                EXPECT_FALSE(run.Ended());
                EXPECT_EQ(Tail(PlayOn(run), frameOf[2] - frameOf[i]), asItWent);
            }
            // Forward to a later snapshot from a scene that stands before it.
            ASSERT_TRUE(run.Restore(snaps[0]));
            RunTo(run, times[1] * 0.5f);
            ASSERT_TRUE(run.Restore(snaps[2]));
            EXPECT_EQ(PlayOn(run), asItWent);
        }
    }
}

TEST_F(SceneSnapshots, ASwitchAfterARestorePlaysOutAsInARunFromTheStart) {
    for (const LevelInfo& info : Catalogue()) {
        SCOPED_TRACE(fmt::format("level {}", info.idLevel));
        const float at = FailTime(info.idLevel) * 0.5f;
        std::string switched;
        std::vector<std::uint64_t> expected;
        {
            LevelSession fresh(info.idLevel);
            fresh.Resume();
            RunTo(fresh, at);
            switched = SwitchFirst(fresh);
            expected = PlayOn(fresh);
        }
        LevelSession branched(info.idLevel);
        branched.Resume();
        RunTo(branched, at);
        SceneSnapshot snap;
        branched.Take(snap);
        PlayOn(branched);  // on to the accident without the switch
        ASSERT_TRUE(branched.Restore(snap));
        EXPECT_EQ(SwitchFirst(branched), switched);
        EXPECT_EQ(PlayOn(branched), expected);
    }
}

// What the solver relies on to let plans meet: the same scene gives the same digest, and
// the digest sees what decides play.
TEST_F(SceneSnapshots, TheDigestTellsScenesThatPlayOnAlikeFromOnesThatDoNot) {
    const LevelInfo info = Catalogue().front();
    LevelSession s(info.idLevel);
    s.Resume();
    RunTo(s, 1.0f);
    SceneSnapshot taken, again, later, switched;
    s.Take(taken);
    s.Frame();
    s.Take(later);
    ASSERT_TRUE(s.Restore(taken));
    s.Take(again);
    EXPECT_EQ(again.Digest(), taken.Digest());
    EXPECT_NE(later.Digest(), taken.Digest());
    SwitchFirst(s);
    s.Take(switched);
    EXPECT_NE(switched.Digest(), taken.Digest());
}
