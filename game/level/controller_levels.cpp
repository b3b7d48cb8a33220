/*
 * Validates the level catalogue, answers lookups in it and sets up the level to be played.
 * SetLevel finds the entry, instantiates its prefab, then initialises the level, sets the timer
 * and shows the title. Failures on the way are collected in lastProblems, logged and reported as
 * false. Play does not begin until StartLevel switches the game mode.
 */
#include "game/level/controller_levels.h"

#include <unordered_map>

#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/play_state.h"
#include "game/time/controller_time.h"

namespace game {

using namespace engine;

namespace {
// Shared by the check of a single record and that of the whole list; `where` is put before the
// field name, as in "LevelsInformation[2].timeLevel".
void CheckLevelInfo(const LevelInfo& l, const std::string& where, CheckContext& ctx) {
    // Written as a negated comparison so that NaN is rejected along with zero and negative times.
    if (!(l.timeLevel > 0))
        ctx.Problem(where + "timeLevel",
                    "must be a positive number of seconds, is " + std::to_string(l.timeLevel));
    if (!l.LevelPrefab)
        ctx.Problem(where + "LevelPrefab", "required, missing");
    else if (!l.LevelPrefab->RootHasComponent("Level"))
        ctx.Problem(where + "LevelPrefab", "\"" + l.LevelPrefab->path() + "\" has no Level on its root");
}
}  // namespace

// Easy and any value outside the enumeration get the easy key.
const char* ComplexityKey(TypeComplexityLevel level) {
    switch (level) {
        case TypeComplexityLevel::Hard:
            return "complexity_hard";
        case TypeComplexityLevel::Middle:
            return "complexity_middle";
        default:
            return "complexity_easy";
    }
}

ENGINE_REGISTER_RECORD(LevelInfo) {
    t.Field("LevelPrefab", &LevelInfo::LevelPrefab);
    t.Field("idLevel", &LevelInfo::idLevel);
    t.Field("timeLevel", &LevelInfo::timeLevel);
    t.Field("rewardEnergy", &LevelInfo::rewardEnergy);
    t.Field("complexityLevel", &LevelInfo::complexityLevel);
    t.Field("imageLevel", &LevelInfo::imageLevel);
    t.Field("keyNameLevel", &LevelInfo::keyNameLevel);
    t.Field("keyDesctirpyionLevel", &LevelInfo::keyDesctirpyionLevel);
    t.Field("keyStartLevel", &LevelInfo::keyStartLevel);
    t.Field("videoModeAudioClip", &LevelInfo::videoModeAudioClip);
    t.Check([](const LevelInfo& l, CheckContext& ctx) { CheckLevelInfo(l, "", ctx); });
}

ENGINE_REGISTER_RECORD(LevelConfig) {
    t.Field("LevelsInformation", &LevelConfig::LevelsInformation);
    t.Check([](const LevelConfig& c, CheckContext& ctx) {
        for (size_t i = 0; i < c.LevelsInformation.size(); ++i)
            CheckLevelInfo(c.LevelsInformation[i], "LevelsInformation[" + std::to_string(i) + "].", ctx);
        // Maps each id to the first entry that uses it. For ids 3, 5, 3 the third insertion fails
        // and entries 0 and 2 are reported.
        std::unordered_map<int, size_t> seen;
        for (size_t i = 0; i < c.LevelsInformation.size(); ++i) {
            auto [at, fresh] = seen.emplace(c.LevelsInformation[i].idLevel, i);
            if (!fresh)
                ctx.Problem("LevelsInformation", "idLevel " + std::to_string(c.LevelsInformation[i].idLevel) +
                                                     " is listed twice (entries " +
                                                     std::to_string(at->second) + " and " +
                                                     std::to_string(i) + ")");
        }
    });
}

ENGINE_REGISTER(ControllerLevels) {
    t.Field("levelSpawnPosition", &ControllerLevels::levelSpawnPosition);
}

const std::vector<LevelInfo>& ControllerLevels::GetLevelsInfo() const {
    // Static, so the returned reference stays valid when no config has been given.
    static const std::vector<LevelInfo> empty;
    return levelConfig ? levelConfig->LevelsInformation : empty;
}

const LevelInfo* ControllerLevels::GetLevelInfo(int idLevel) const {
    for (const LevelInfo& info : GetLevelsInfo())
        if (info.idLevel == idLevel) return &info;
    return nullptr;
}

int ControllerLevels::GetNextLevels(int id) const {
    const auto& levels = GetLevelsInfo();
    int index = -1;
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i].idLevel == id) {
            index = static_cast<int>(i);
            break;
        }
    // The size is cast to int before subtracting: for an empty list this compares -1 with -1 and
    // returns -1, where an unsigned size would wrap. With ids 4, 7, 9, asking for 7 gives 9 and
    // asking for 9 gives -1. An unknown id leaves index at -1, so a list with entries yields its
    // first id.
    if (index >= static_cast<int>(levels.size()) - 1) return -1;
    return levels[index + 1].idLevel;
}

void ControllerLevels::SetLevel() {
    SetLevel(GameManager::Instance()->CurrentIdLevel());
}

bool ControllerLevels::SetLevel(int idLevel) {
    lastProblems.clear();
    // Points into the config's vector, so that list must not be changed or released while the
    // level is in use.
    currentLevelInfo = GetLevelInfo(idLevel);
    if (!currentLevelInfo) {
        lastProblems.push_back(
            {"", "", "", "", "level " + std::to_string(idLevel) + " is not in the catalogue"});
    } else if (!currentLevelInfo->LevelPrefab) {
        lastProblems.push_back({"", "", "", "", "level " + std::to_string(idLevel) + " has no LevelPrefab"});
    } else {
        GameObject* go =
            Content::Instantiate(*currentLevelInfo->LevelPrefab, levelSpawnPosition.get(), &lastProblems);
        if (go) {
            currentLevel = Ref<Level>(go->GetComponent<Level>());
            if (!currentLevel) {
                lastProblems.push_back({currentLevelInfo->LevelPrefab->path(), go->name(), "", "",
                                        "the level template has no Level on its root"});
                // Without a Level the new object is of no use, so it is removed instead of being
                // left in the scene.
                Destroy(go);
            }
        }
    }
    // Success is judged by the list being empty, so a problem reported by Instantiate fails the
    // set-up even if it returned an object.
    if (!lastProblems.empty()) {
        for (const ContentProblem& p : lastProblems)
            Debug::LogError(p.ToString());
        return false;
    }
    // InitLevel comes first, so the objects are initialised and registered with the time
    // controller before the timer is set. DisplayInfoLevel gets the title through
    // CurrentLevelInfo, which must be set by then.
    currentLevel->InitLevel();
    if (game::ControllerTime* time = LiveTimeController()) time->SetTimerLevel(currentLevelInfo->timeLevel);
    currentLevel->DisplayInfoLevel();
    return true;
}

// Only the mode changes here; VideoMode puts the session into Game, and that state change resumes
// the level's objects.
void ControllerLevels::StartLevel() {
    if (game::ControllerGameMode* mode = LiveGameModeController()) mode->SetGameMode(GameModeEnum::VideoMode);
}

void ControllerLevels::ShowBriefing() {
    if (Level* level = currentLevel.get()) level->DisplayBriefing();
}

}  // namespace game
