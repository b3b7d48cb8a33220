// The headless demo: plays the first level of the catalogue, first without help
// and then with its reference solution, and says what happens.
#pragma once

#include "app/options.h"

namespace app {

// Returns 0 when the demo ran (whatever the level's outcome), 1 when it could not.
int RunDemo(const Options& options);

}  // namespace app
