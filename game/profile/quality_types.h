// Enumerations of the graphics quality records (the shadow mode is the
// renderer's engine::ShadowQuality).
#pragma once

#include "platform/reflect.h"

namespace game {

// Texture resolution: Normal is full size, Low one step smaller (half).
ENGINE_ENUM(TextureQuality, Normal = 0, Low = 1)

}  // namespace game
