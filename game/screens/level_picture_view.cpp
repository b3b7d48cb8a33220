#include "game/screens/level_picture_view.h"

#include "platform/log.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(LevelPictureView) {
    t.Field("renderIfMissing", &LevelPictureView::renderIfMissing);
}

ENGINE_REGISTER(LevelPictureMaker) {
    t.Field("levelController", &LevelPictureMaker::levelController);
}

namespace {

// The placeholder's bands as fractions of the picture's height from the bottom,
// as the street lies in the level's camera: near sidewalk, road, far sidewalk, sky.
struct Band {
    const char* name;
    float from, to;
    // A pointer to member, so one table serves all levels: the colour is read from the level's own
    // LevelColours when the band is painted.
    Color LevelColours::*colour;
};
// The order matters, because the bands become children in this order and later ones are drawn on
// top: CentreLine must follow Road. On a picture 200 high the line runs from 91 to 94. The sky has
// no band; it is the view's own Image showing above and behind them.
const Band kBands[] = {
    {"NearSidewalk", 0.0f, 0.3f, &LevelColours::sidewalk},
    {"Road", 0.3f, 0.62f, &LevelColours::road},
    {"CentreLine", 0.455f, 0.47f, &LevelColours::marking},
    {"FarSidewalk", 0.62f, 0.7f, &LevelColours::sidewalk},
};

}  // namespace

Image* LevelPictureView::image() const {
    return GetComponent<Image>();
}

void LevelPictureView::Show(const LevelInfo& level) {
    level_ = level;
    idLevel_ = level.idLevel;
    // Without a rendering backend nothing can be made, and the view falls back to the placeholder.
    if (renderIfMissing && Rendering::backend() && !LevelPictures::IsCurrent(level)) {
        std::string error;
        if (!LevelPictures::Render(level, &error))
            Debug::LogWarning("The picture of level " + std::to_string(level.idLevel) +
                              " is not made: " + error);
    }
    // Zero means not subscribed, so repeated calls of Show() add one handler only. The handler
    // compares with idLevel_ when the event comes, which lets it serve whichever level is shown by
    // then, and its Ref makes it do nothing once the view is gone.
    if (!madeHandle_) {
        Ref<LevelPictureView> self(this);
        madeHandle_ = LevelPictures::PictureMade().Add([self](int id) {
            if (LevelPictureView* view = self.get(); view && view->idLevel_ == id) view->Refresh();
        });
    }
    // Needed even after a render just above: on the first call the view had not subscribed yet
    // when that picture was made.
    Refresh();
}

void LevelPictureView::Refresh() {
    Image* img = image();
    if (!img) return;
    const std::string sprite = LevelPictures::SpriteOf(level_);
    showsPicture_ = !sprite.empty();
    if (showsPicture_) {
        img->sprite = sprite;
        // An earlier placeholder may have left the Image in the sky colour, which would tint the
        // picture.
        img->color = Color::white();
        if (GameObject* p = placeholder_.get()) p->SetActive(false);
        return;
    }
    const LevelColours& colours = LevelPictures::ColoursOf(level_);
    img->sprite.clear();
    img->color = colours.sky;
    BuildPlaceholder();
    GameObject* p = placeholder_.get();
    if (!p) return;
    p->SetActive(true);
    // The bands are found by name, so the names must be the ones BuildPlaceholder() gave them;
    // both read kBands. The colours are set on each refresh because the children are reused for
    // other levels.
    for (const Band& band : kBands)
        if (Transform* t = p->transform().Find(band.name))
            if (Image* part = t->gameObject().GetComponent<Image>()) part->color = colours.*band.colour;
}

void LevelPictureView::BuildPlaceholder() {
    if (placeholder_) return;
    GameObject* root = GameObject::CreateWith<RectTransform>("Placeholder", &transform());
    // Anchors from corner to corner with no size of its own make the placeholder fill the picture.
    // The bands do the same across the width and use their fractions as vertical anchors, so they
    // follow any change of size.
    static_cast<RectTransform*>(&root->transform())->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    for (const Band& band : kBands) {
        GameObject* go = GameObject::CreateWith<RectTransform>(band.name, &root->transform());
        static_cast<RectTransform*>(&go->transform())
            ->SetLayout({0, band.from}, {1, band.to}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        Image* part = go->AddComponent<Image>();
        // A picture is looked at, not pressed: taps go to the button it sits in.
        part->raycastTarget = false;
    }
    placeholder_ = Ref<GameObject>(root);
}

void LevelPictureView::OnDestroy() {
    // The handle is cleared as well, so a second call removes nothing.
    if (madeHandle_) LevelPictures::PictureMade().Remove(madeHandle_);
    madeHandle_ = 0;
}

void LevelPictureMaker::Update() {
    ControllerLevels* levels = levelController.get();
    if (!levels || !Rendering::backend()) return;
    // One a frame, each level once: a level that cannot be pictured keeps its placeholder.
    const std::vector<LevelInfo>& catalogue = levels->GetLevelsInfo();
    // next_ moves on before the render, so a level that fails is not tried again. Current pictures
    // are skipped within the same frame: if the first two of five are current, the first update
    // already renders the third, then returns.
    while (next_ < catalogue.size()) {
        const LevelInfo& level = catalogue[next_++];
        if (LevelPictures::IsCurrent(level)) continue;
        std::string error;
        if (!LevelPictures::Render(level, &error))
            Debug::LogWarning("The picture of level " + std::to_string(level.idLevel) +
                              " is not made: " + error);
        return;
    }
}

}  // namespace game
