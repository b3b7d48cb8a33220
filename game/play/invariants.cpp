/*
 * Checks rules that should hold at any moment of the game and returns the first one broken as a
 * sentence, or an empty string. Each helper covers one area: the profile's energy and open levels,
 * the rewind records, the single live managers and the positions of recorded objects. They only
 * read state, and a helper whose manager or recorder does not exist passes.
 */
#include "game/play/invariants.h"

#include <fmt/format.h>

#include <cmath>
#include <unordered_set>

#include "game/core/game_manager.h"
#include "game/core/menu_manager.h"
#include "game/level/quenrith.h"
#include "game/profile/data_manager.h"
#include "game/profile/notifications_controller.h"
#include "game/profile/quality_manager.h"
#include "game/screens/gui_controller.h"
#include "game/store/admob_controller.h"
#include "game/time/record_info.h"
#include "game/tips/situational_tips_controller.h"

namespace game {

using namespace engine;

namespace {

std::string Energy() {
    DataManager* data = DataManager::TryInstance();
    if (!data) return {};
    const EnergyInformation& e = data->GetCurrentData().PlayerData.energyInfo;
    if (e.Energy < 0) return fmt::format("energy is {}, below 0", e.Energy);
    // Unlimited energy lifts the cap: 120 with a cap of 100 is reported only when InfinityEnergy
    // is off.
    if (!e.InfinityEnergy && e.Energy > e.MaxEnergy)
        return fmt::format("energy is {}, above its cap {}", e.Energy, e.MaxEnergy);
    return {};
}

std::string Levels() {
    DataManager* data = DataManager::TryInstance();
    if (!data) return {};
    const std::vector<int>& open = data->GetCurrentData().PlayerData.LevelFinished;
    const std::vector<int>& catalogue = data->LevelCatalogue();
    const std::unordered_set<int> known(catalogue.begin(), catalogue.end());
    std::unordered_set<int> seen;
    for (int id : open) {
        // insert reports false for an id already in the set, which finds the duplicate in a single
        // pass.
        if (!seen.insert(id).second) return fmt::format("LevelFinished names level {} twice", id);
        // With an empty catalogue there is nothing to compare against, so this test is skipped.
        if (!catalogue.empty() && !known.count(id))
            return fmt::format("LevelFinished names level {}, which the catalogue lacks", id);
    }
    if (open.empty()) return "LevelFinished opens no level";
    return {};
}

// The recorder of the level being played, if one is.
SaveDataTimeLineObject* Recorder() {
    // Any missing link, from the root to its time controller, gives null, and the callers then
    // pass.
    Quenrith* root = Quenrith::TryInstance();
    ControllerTime* time = root ? root->ControllerTime() : nullptr;
    return time ? time->Recorder() : nullptr;
}

std::string Records() {
    SaveDataTimeLineObject* recorder = Recorder();
    if (!recorder) return {};
    for (const auto& ref : recorder->Objects()) {
        const BasicObjectGame* o = ref.get();
        const BaseRecordInfoObjectGame* r = o ? o->RecordInfoBase() : nullptr;
        if (!r) continue;
        const size_t n = r->InfoKeyframes.size();
        // Starts equal to n, so a record passes unless one of its lists differs. Empty dynamic and
        // static lists are let through, but an animator list must match even when empty: 12 and 0
        // is an error.
        size_t other = n;
        if (auto* d = dynamic_cast<const RecordInfoDynamicObjectGame*>(r);
            d && !d->InfoKeyDynamicFrames.empty())
            other = d->InfoKeyDynamicFrames.size();
        if (auto* a = dynamic_cast<const RecordInfoDynamicObjectGameWithAnim*>(r);
            a && a->AnimatorKeyFrame.size() != n)
            other = a->AnimatorKeyFrame.size();
        if (auto* s = dynamic_cast<const RecordInfoStaticObjectGame*>(r);
            s && !s->InfoKeyStaticFrames.empty())
            other = s->InfoKeyStaticFrames.size();
        if (other != n)
            return fmt::format("{}'s keyframe lists differ in length ({} and {})", o->gameObject().name(), n,
                               other);
    }
    return {};
}

template <class T>
std::string One(const char* name) {
    // None or one passes, since a scene need not hold every manager.
    const size_t live = FindObjectsOfType<T>(true).size();
    return live > 1 ? fmt::format("{} {} live at once", live, name) : std::string();
}

std::string Singletons() {
    for (const std::string& s :
         {One<GameManager>("GameManager"), One<DataManager>("DataManager"),
          One<QualityManager>("QualityManager"), One<NotificationsController>("NotificationsController"),
          One<Quenrith>("Quenrith"), One<MenuManager>("MenuManager"), One<GUIController>("GUIController"),
          One<AdmobController>("AdmobController"),
          One<SituationalTipsController>("SituationalTipsController")})
        if (!s.empty()) return s;
    return {};
}

std::string Places() {
    // The objects that move by themselves are the recorded ones.
    SaveDataTimeLineObject* recorder = Recorder();
    if (!recorder) return {};
    for (const auto& ref : recorder->Objects()) {
        const BasicObjectGame* o = ref.get();
        if (!o) continue;
        const Vector3 p = o->transform().position();
        // The finite tests are needed beside the distance, because a comparison with NaN is false
        // and would let a broken position pass.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || p.magnitude() > 1000)
            return fmt::format("{} stands at ({}, {}, {}), beyond 1 km", o->gameObject().name(), p.x, p.y,
                               p.z);
        // Half a metre of slack: a height of -0.3 passes and -0.6 is reported.
        if (p.y < -0.5f)
            return fmt::format("{} stands at a height of {}, below the ground", o->gameObject().name(), p.y);
    }
    return {};
}

}  // namespace

std::string CheckGameInvariants() {
    // All the checks run before the first result is looked at; with several broken rules, the
    // order here decides which is returned.
    for (const std::string& s : {Energy(), Levels(), Records(), Singletons(), Places()})
        if (!s.empty()) return s;
    return {};
}

}  // namespace game
