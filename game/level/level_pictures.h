// The levels' pictures for the level selection and the briefing. Each is
// rendered off screen from the level's own camera, with the game scene's sky,
// light and ground, into the player's data folder ("level_pictures/
// level_NN.png", NN the level id in two digits) when it is missing or older than
// the level's file, and reused after that. Headless runs, and runs that cannot
// render it, show a placeholder drawn in the level's own colours instead
// (LevelPictureView).
#pragma once

#include <string>
#include <vector>

#include "game/level/controller_levels.h"
#include "platform/math.h"
#include "platform/rendering.h"
#include "platform/scene.h"

namespace game {

// What the placeholder draws a level with, read from its content.
struct LevelColours {
    engine::Color sky{0.61f, 0.78f, 0.91f, 1};       // the game scene camera's background
    engine::Color road{0.23f, 0.24f, 0.27f, 1};      // the level's road
    engine::Color sidewalk{0.66f, 0.65f, 0.62f, 1};  // the level's sidewalk
    engine::Color marking{0.95f, 0.95f, 0.9f, 1};    // the road's lines
};

namespace LevelPictures {

constexpr int kWidth = 256;
constexpr int kHeight = 144;
// The game scene whose scenery the pictures are taken in.
constexpr const char* kScene = "scenes/game.json";

// The picture file of a level in the data folder (empty without a data folder).
std::string FileOf(int idLevel);
// Whether the level has a picture no older than its level file.
bool IsCurrent(const LevelInfo& level);
// The sprite that shows the level's picture ("data:level_pictures/level_NN.png")
// when it is current and there is a renderer to show it; empty otherwise.
std::string SpriteOf(const LevelInfo& level);

// Renders one level's picture and writes it; false (with the reason) when there is
// no renderer, the level cannot be set up or the file cannot be written.
bool Render(const LevelInfo& level, std::string* error = nullptr);
// Renders the pictures that are missing or out of date, at most `limit` of them
// (all when negative); returns how many were written. Nothing happens headless.
int RenderMissing(const std::vector<LevelInfo>& levels, int limit = -1);
// Pictures written by this process so far.
int RenderedCount();
// Raised with the level's id whenever its picture has been written (per engine).
engine::Event<int>& PictureMade();

// The colours of a level (cached per level file, by each engine).
const LevelColours& ColoursOf(const LevelInfo& level);

}  // namespace LevelPictures

}  // namespace game
