/*
 * Looks up a level's record in the configuration asset and pushes its values into the engine's
 * quality settings, keeping a copy as the record in force. GetQualityLevelByFps reads that copy to
 * decide where to go from the present level but applies nothing itself; the caller passes the
 * answer on. Without a config, lookups find nothing and the settings stay as they are.
 */
#include "game/profile/quality_manager.h"

#include "platform/content.h"

namespace game {

ENGINE_REGISTER_RECORD(QualityLevelData) {
    t.Field("qualityLevel", &QualityLevelData::qualityLevel);
    t.Field("textureQuality", &QualityLevelData::textureQuality);
    t.Field("pixelLightCount", &QualityLevelData::pixelLightCount);
    t.Field("shadow", &QualityLevelData::shadow);
    t.Field("renderScale", &QualityLevelData::renderScale);
}

ENGINE_REGISTER_RECORD(QualityConfig) {
    t.Field("qualityLevels", &QualityConfig::qualityLevels);
}

ENGINE_REGISTER(QualityManager) {
    t.Field("qualityConfig", &QualityManager::qualityConfig);
}

void QualityManager::Awake() {
    engine::DontDestroyOnLoad(&gameObject());
}

int QualityManager::GetSystemMemorySize() {
    return engine::SystemInfo::systemMemorySize();
}

bool QualityManager::IsOpenGLES2() {
    return engine::SystemInfo::graphicsDeviceType() == "OpenGLES2";
}

QualityLevel QualityManager::GetDefaultQualityLevel() const {
    const int memory = GetSystemMemorySize();
    // Limits are exclusive and tested from the top: 2048 gives High, 1600 Normal, 1024 Low.
    if (memory > 1600) return QualityLevel::High;
    if (memory > 1024) return QualityLevel::Normal;
    return QualityLevel::Low;
}

// The result points into the config's own list, so use it at once: changing that list can
// invalidate it.
const QualityLevelData* QualityManager::FindQualityData(QualityLevel level) const {
    if (!qualityConfig) return nullptr;
    for (const QualityLevelData& d : qualityConfig->qualityLevels)
        if (d.qualityLevel == level) return &d;
    return nullptr;
}

void QualityManager::SetQualityLevel(QualityLevel level) {
    if (const QualityLevelData* d = FindQualityData(level)) SetupQualityData(*d);
}

void QualityManager::SetupQualityData(const QualityLevelData& data) {
    currentQualityData = data;
    engine::QualitySettings::SetMasterTextureLimit(static_cast<int>(data.textureQuality));
    engine::QualitySettings::SetPixelLightCount(data.pixelLightCount);
    engine::QualitySettings::SetShadows(data.shadow);
    engine::QualitySettings::SetRenderScale(data.renderScale);
}

// All comparisons strict:
//   High:   below 11 -> Low,  below 17 -> Normal, else High
//   Normal: above 22 -> High, below 12.5 -> Low,  else Normal
//   Low:    above 22 -> High, above 18 -> Normal, else Low
QualityLevel QualityManager::GetQualityLevelByFps(float fps) const {
    // Moving up needs a higher rate than staying, which keeps a steady rate from bouncing between
    // levels: at 20 fps High and Normal both stay, while Low goes to Normal, which then holds
    // because 20 is neither above 22 nor below 12.5.
    const QualityLevel current = currentQualityData ? currentQualityData->qualityLevel : QualityLevel::Low;
    switch (current) {
        case QualityLevel::High:
            if (fps < 11.0f) return QualityLevel::Low;
            if (fps < 17.0f) return QualityLevel::Normal;
            return QualityLevel::High;
        case QualityLevel::Normal:
            if (fps > 22.0f) return QualityLevel::High;
            if (fps < 12.5f) return QualityLevel::Low;
            return QualityLevel::Normal;
        case QualityLevel::Low:
            break;
    }
    if (fps > 22.0f) return QualityLevel::High;
    if (fps > 18.0f) return QualityLevel::Normal;
    return QualityLevel::Low;
}

}  // namespace game
