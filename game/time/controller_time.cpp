/*
 * Routes time between a level's timer, the recorder and the rest of the game. In forward play,
 * Update advances the timer, whose callbacks raise TimerAction and finish the game, while
 * FixedUpdate hands the shown time to the recorder. During a rewind the recorder calls back in,
 * through UpdateTimer for the target time and ReversTimer for the blend towards it. Timer and
 * recorder are both optional, and objects registered before Init has created a recorder are
 * dropped.
 */
#include "game/time/controller_time.h"

#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/play_state.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_RECORD(TimeConfig) {
    t.Field("keyframe", &TimeConfig::keyframe);
    t.Field("speedRevers", &TimeConfig::speedRevers);
    t.Check([](const TimeConfig& c, CheckContext& ctx) {
        if (c.keyframe < 1) ctx.Problem("keyframe", "must be at least 1, is " + std::to_string(c.keyframe));
        if (c.speedRevers < 1)
            ctx.Problem("speedRevers", "must be at least 1, is " + std::to_string(c.speedRevers));
    });
}

ENGINE_REGISTER(ControllerTime) {}

void ControllerTime::Init(std::shared_ptr<TimeConfig> config, bool needSaveDataTime) {
    timeConfig = std::move(config);
    // A later Init replaces timeConfig but not the recorder, which keeps its first settings and
    // its registered objects.
    if (needSaveDataTime && !saveDataTimeLineObject) {
        // Without a config the recorder takes the defaults.
        TimeConfig settings = timeConfig ? *timeConfig : TimeConfig{};
        saveDataTimeLineObject = std::make_unique<SaveDataTimeLineObject>(this);
        saveDataTimeLineObject->Init(settings.keyframe, settings.speedRevers);
    }
}

void ControllerTime::SetTimerLevel(float newTimeLevel) {
    // Stored first because InformListenerTimeChange passes timeLevel on, so a change raised during
    // the timer's Init already carries the new duration.
    timeLevel = newTimeLevel;
    timer = std::make_unique<TimerBehaviour>([this](float t) { InformListenerTimeChange(t); },
                                             [this](bool end) { InformListenerTimeEnd(end); });
    timer->Init(timeLevel, false);
}

void ControllerTime::AddListenerObject(BasicObjectGame* objectGame) {
    if (saveDataTimeLineObject) saveDataTimeLineObject->AddObject(objectGame);
}

void ControllerTime::UpdateTimer(float time) {
    if (timer) timer->SetCurrentTime(time);
}

void ControllerTime::ReversTimer(float interpolation) {
    if (timer) timer->Revers(interpolation);
}

void ControllerTime::RewindTimeToStart(std::function<void()> finishRevers) {
    if (saveDataTimeLineObject)
        rewindRoutine =
            StartCoroutine(saveDataTimeLineObject->ReversToStartEnumerator(std::move(finishRevers)));
    else if (finishRevers)
        finishRevers();
    // Only the first pass of the rewind has run by now. ResetLevel does not wait for the end,
    // which finishRevers reports.
    if (game::ControllerLevels* levels = LiveLevelController())
        if (Level* level = levels->CurrentLevel()) level->ResetLevel();
}

void ControllerTime::Update() {
    if (timer && IsPlayingForward()) timer->UpdateTimer();
}

void ControllerTime::FixedUpdate() {
    if (saveDataTimeLineObject && IsPlayingForward()) saveDataTimeLineObject->UpdateData(CurrentTime());
}

void ControllerTime::InformListenerTimeChange(float time) {
    if (TimerAction.HasSubscribers()) TimerAction(time, timeLevel);
}

void ControllerTime::InformListenerTimeEnd(bool isEndTimer) {
    if (!isEndTimer) return;
    if (game::ControllerGameMode* mode = LiveGameModeController())
        mode->FinishGame(true, TypeFailEnum::None, nullptr);
}

}  // namespace game
