#include "game/util/rotate.h"

#include <cmath>

namespace game {

ENGINE_REGISTER(Rotate) {}

void Rotate::Start() {
    angle = transform().eulerAngles();
}

void Rotate::Update() {
    // Kept within a turn so the angle never loses precision on a long run.
    angle.y = std::fmod(angle.y + kDegreesPerSecond * engine::Time::deltaTime(), 360.0f);
    transform().SetEulerAngles(angle);
}

}  // namespace game
