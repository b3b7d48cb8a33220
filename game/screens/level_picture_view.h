// Shows a level's picture in the Image of its object: the rendered picture when
// there is a current one (LevelPictures), else a placeholder drawn in the
// level's own colours (sky, far sidewalk, road with its centre line, near
// sidewalk) from child images made once. A picture that is made while the view
// shows its level replaces the placeholder at once.
#pragma once

#include "game/level/level_pictures.h"
#include "platform/ui.h"

namespace game {

class LevelPictureView : public engine::Component {
    ENGINE_COMPONENT(LevelPictureView, engine::Component)
public:
    // A view that shows one level at a time (the briefing, the menu's card) makes a
    // missing picture at once where it can; the level selection's many buttons
    // leave that to the menu's maker.
    bool renderIfMissing = false;

    void Show(const LevelInfo& level);
    // The rendered picture is shown (not the placeholder).
    bool ShowsPicture() const { return showsPicture_; }
    int IdLevel() const { return idLevel_; }

    void OnDestroy() override;

private:
    void Refresh();
    void BuildPlaceholder();
    engine::Image* image() const;

    LevelInfo level_;
    int idLevel_ = -1;
    bool showsPicture_ = false;
    engine::Ref<engine::GameObject> placeholder_;
    int madeHandle_ = 0;
};

// Placed in the menu scene: renders the catalogue's missing pictures one a
// frame, so the menu is up at once and the pictures arrive as they are made.
class LevelPictureMaker : public engine::Component {
    ENGINE_COMPONENT(LevelPictureMaker, engine::Component)
public:
    engine::Ref<ControllerLevels> levelController;
    void Update() override;

private:
    size_t next_ = 0;
};

}  // namespace game
