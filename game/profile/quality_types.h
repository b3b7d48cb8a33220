// Enumerations of the graphics quality records.
#pragma once

#include "platform/reflect.h"

namespace game {

// Texture resolution: Normal is full size, Low one step smaller (half).
ENGINE_ENUM(TextureQuality, Normal = 0, Low = 1)
// The renderer's shadow mode.
ENGINE_ENUM(ShadowQuality, Disable = 0, HardOnly = 1, All = 2)

}  // namespace game
