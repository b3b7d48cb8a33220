/*
 * On Awake, finds the scene's sun among the lights and overwrites its colour, its strength and, if
 * one is given, its direction with the level's own values.
 */
#include "game/level/level_lighting.h"

#include "platform/rendering.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(LevelLighting) {
    t.Field("sunColor", &LevelLighting::sunColor);
    t.Field("sunIntensity", &LevelLighting::sunIntensity);
    t.Field("sunRotation", &LevelLighting::sunRotation);
    t.Check([](const LevelLighting& l, CheckContext& ctx) {
        // The negated comparison also reports NaN, which a plain "less than zero" would let
        // through.
        if (!(l.sunIntensity >= 0)) ctx.Problem("sunIntensity", "must not be negative");
    });
}

void LevelLighting::Awake() {
    // The scene's sun: its first directional light outside this level.
    for (Light* light : FindObjectsOfType<Light>()) {
        if (light->type != LightType::Directional) continue;
        bool ours = false;
        // Climbs to the root, so a directional light anywhere inside this level is passed over.
        for (Transform* t = &light->transform(); t && !ours; t = t->parent())
            ours = t == &transform();
        if (ours) continue;
        light->color = sunColor;
        light->intensity = sunIntensity;
        if (sunRotation.sqrMagnitude() > 0) light->transform().SetEulerAngles(sunRotation);
        return;
    }
}

}  // namespace game
