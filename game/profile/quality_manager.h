// Graphics quality: three levels described by a configuration asset, the
// device's default level chosen from its memory, and the level a frame-rate
// monitor should switch to. Survives scene loads.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "game/core/enums.h"
#include "game/core/singleton.h"
#include "game/profile/quality_types.h"
#include "platform/rendering.h"

namespace game {

struct QualityLevelData {
    ENGINE_RECORD(QualityLevelData);
    game::QualityLevel qualityLevel = game::QualityLevel::Low;
    TextureQuality textureQuality = TextureQuality::Normal;
    int pixelLightCount = 0;
    engine::ShadowQuality shadow = engine::ShadowQuality::Disable;
    // The share of the window's width and height the scene is drawn at (the
    // interface is always drawn whole); 1 by default.
    float renderScale = 1.0f;
};

struct QualityConfig {
    ENGINE_RECORD(QualityConfig);
    std::vector<QualityLevelData> qualityLevels;
};

class QualityManager : public Singleton<QualityManager> {
    ENGINE_COMPONENT(QualityManager, Singleton<QualityManager>)
public:
    void Init(std::shared_ptr<QualityConfig> config) { qualityConfig = std::move(config); }
    // High above 1600 MB of system memory, Normal above 1024 MB, Low otherwise.
    QualityLevel GetDefaultQualityLevel() const;
    // Applies the first record for `level`; without one nothing changes.
    void SetQualityLevel(QualityLevel level);
    // The level to switch to at `fps` frames per second from the current level
    // (rules in the .cpp); before any level is applied the Low rules are used.
    QualityLevel GetQualityLevelByFps(float fps) const;
    // The record in force, empty until a level has been applied.
    const std::optional<QualityLevelData>& CurrentQualityData() const { return currentQualityData; }
    // Whether the backend renders through OpenGL ES 2.
    static bool IsOpenGLES2();

    void Awake() override;

    std::shared_ptr<QualityConfig> qualityConfig;

private:
    void SetupQualityData(const QualityLevelData& data);
    const QualityLevelData* FindQualityData(QualityLevel level) const;
    static int GetSystemMemorySize();

    std::optional<QualityLevelData> currentQualityData;
};

// Created from prefabs/quality_manager.json when start-up has not made it (a
// level opened straight from the command line), so it has its levels then too.
template <>
struct PrefabAttribute<QualityManager> {
    static constexpr bool marked = true;
    static constexpr const char* Name = "quality_manager";
};

}  // namespace game
