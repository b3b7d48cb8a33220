// The sprites the user interface draws (internal), made here from shapes at
// start into one RGBA atlas: white shapes that an Image's colour tints.
//
// Built-in names: "panel", "button", "frame" (nine-sliced rounded rectangles),
// "circle", "ring", "badge", "button_round", "finger", "arrow" (points up),
// "icon_pause", "icon_play", "icon_rewind", "icon_reset", "icon_energy",
// "icon_settings", "icon_home", "icon_lock", "icon_star", "icon_check",
// "icon_close", "icon_sound", "icon_music", "icon_video", "icon_info",
// "icon_shop", "icon_timer", "icon_infinity" (twice as wide as high),
// "icon_levels", "icon_skip", "icon_noads"; in colour (drawn as they are under a
// white Image): "guide_default", "guide_glad", "guide_sad", the tutorials' guide in
// three moods. Any other name is looked up as a PNG in the
// content folder ("<name>" when it ends in .png, else "sprites/<name>.png"), or
// in the player's data folder for "data:<file>.png"; an unknown sprite draws as
// a plain rectangle (logged once).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine::sdl {

struct SpriteInfo {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates, v up
    int width = 0, height = 0;             // pixels
    float border[4] = {0, 0, 0, 0};        // nine-slice: left, bottom, right, top in pixels
    bool sliced() const { return border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0; }
};

class SpriteAtlas {
public:
    // Room for the icons and a picture of every level (256 x 144 each).
    static constexpr int kSize = 2048;
    SpriteAtlas();
    // The sprite of a name, made or loaded on first use; null when there is none.
    const SpriteInfo* Find(const std::string& name);
    // The white pixel plain quads sample.
    const SpriteInfo& white() const { return white_; }
    // RGBA, kSize x kSize, row 0 at the bottom (GL's order).
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Set when pixels changed since the last upload.
    bool dirty = true;
    static const std::vector<std::string>& BuiltInNames();

private:
    bool Allocate(int w, int h, int& x, int& y);
    SpriteInfo Place(int x, int y, int w, int h);
    bool Generate(const std::string& name, SpriteInfo& out);
    bool LoadFile(const std::string& name, SpriteInfo& out);
    std::vector<std::uint8_t> pixels_;
    std::map<std::string, SpriteInfo> sprites_;
    std::set<std::string> missing_;
    SpriteInfo white_;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

}  // namespace engine::sdl
