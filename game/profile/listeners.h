// Listener interfaces of the profile: energy changes, the regeneration period's
// progress and language changes. Publishers keep them in engine::ListenerList
// (registration order; a second add or an unknown remove does nothing), and
// listeners remove themselves before they are destroyed.
#pragma once

#include "game/core/enums.h"

namespace game {

class IEnergyListener {
public:
    virtual ~IEnergyListener() = default;
    virtual void OnEnergyChange(int newEnergy, int oldEnergy, bool isInfinity) = 0;
};

class IEnergyTimerListener {
public:
    virtual ~IEnergyTimerListener() = default;
    // The share of the current period still to run: 1 at its start, 0 at its end.
    virtual void OnEnergyTimerFill(float percent) = 0;
};

class ILanguageListener {
public:
    virtual ~ILanguageListener() = default;
    virtual void OnLanguageChange(TypeLanguageEnum newLanguage) = 0;
};

}  // namespace game
