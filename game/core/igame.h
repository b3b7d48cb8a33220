// The root of a scene: the scene flow calls StartGame on whichever one a newly
// loaded scene contains.
#pragma once

namespace game {

class IGame {
public:
    virtual ~IGame() = default;
    virtual void StartGame() = 0;
};

}  // namespace game
