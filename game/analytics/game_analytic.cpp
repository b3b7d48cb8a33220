/*
 * Turns game happenings into named events with properties. The event operations all go through
 * Send, which drops the event when no engine is current, adds the version and hands it to the
 * client. InitProductClient talks to the same client directly, without that check, so it needs a
 * current engine of its own.
 */
#include "game/analytics/game_analytic.h"

#include "game/profile/data_manager.h"
#include "game/util/application_ext.h"
#include "platform/analytics.h"
#include "platform/scene.h"

namespace game {

using namespace engine;

namespace {

// The properties are taken by value, so the version is appended to Send's own list. Without an
// engine the call returns silently before the service is touched.
void Send(const char* event, AnalyticsProperties properties) {
    if (!Engine::HasCurrent()) return;
    properties.emplace_back("APP_VERSION", ApplicationExt::version());
    AnalyticsService::Get().events().LogEvent(event, properties);
}

}  // namespace

// Logging is set before Init so that the setting already holds while the client starts. The result
// is the client's own state afterwards, not an assumption that Init worked.
bool GameAnalytic::InitProductClient(const std::string& apiKey, bool logging) {
    EventAnalyticsClient& client = AnalyticsService::Get().events();
    client.SetLogging(logging);
    client.Init(apiKey);
    return client.initialized();
}

void GameAnalytic::StartApk() {
    Send("START_APK", {});
}

void GameAnalytic::BuyProduct(GameProductEnum gameProduct) {
    Send("BUY_PRODUCT", {{"PRODUCT", ToString(gameProduct)}});
}

void GameAnalytic::OpenShop(const std::string& currentScene) {
    Send("OPEN_SHOP", {{"SCENE", currentScene}});
}

void GameAnalytic::StartLvl(int idLvl) {
    Send("LVL_START", {{"LVL", std::int64_t{idLvl}}});
}

void GameAnalytic::ChangeLng(TypeLanguageEnum oldLng, TypeLanguageEnum newLng) {
    Send("LANGUAGE", {{"OLD", ToString(oldLng)}, {"NEW", ToString(newLng)}});
}

void GameAnalytic::Rate(int rate) {
    Send("RATE", {{"rate", std::int64_t{rate}}});
}

void GameAnalytic::Ads(const std::string& typeAds, int lvl) {
    Send("ADS_REWARD", {{"ADS", typeAds}, {"LVl", std::int64_t{lvl}}});
}

void GameAnalytic::Fail(int lvl, int energy) {
    Send("FAIL", {{"LVL", std::int64_t{lvl}}, {"ENERGY", std::int64_t{energy}}});
}

void GameAnalytic::Low(int lvl, int energy) {
    Send("LOW_ENERGY", {{"LVL", std::int64_t{lvl}}, {"ENERGY", std::int64_t{energy}}});
}

// Level -1, rate -5 and energy -1 go out as they are: the operations check no ranges.
void GameAnalytic::SendTestEvents() {
    StartApk();
    BuyProduct(GameProductEnum::Energy1);
    // Send's engine check comes too late for this argument, which is evaluated before the call, so
    // the scene is asked for only when an engine is current. The language below is guarded for the
    // same reason.
    OpenShop(Engine::HasCurrent() ? SceneManager::GetActiveScene().name() : std::string());
    StartLvl(-1);
    const TypeLanguageEnum current = Engine::HasCurrent()
                                         ? DataManager::Instance()->GetCurrentData().TypeLanguage
                                         : TypeLanguageEnum::English;
    ChangeLng(current, current);
    Rate(-5);
    Ads("test", 0);
    Fail(0, 1);
    Low(0, -1);
}

}  // namespace game
