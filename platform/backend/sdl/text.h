// Text through SDL2_ttf (internal): DejaVu Sans in four styles, the glyph
// metrics the user interface lays out with, and a glyph atlas (one 8-bit
// texture's worth of pixels) that the UI pass samples.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/ui.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::sdl {

struct Glyph {
    bool valid = false;
    float advance = 0;  // pixels at the glyph's pixel size
    // The glyph's pixels relative to the pen on the baseline (y up), and its atlas place.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    bool empty = true;  // a space: advance only
};

class TextRenderer final : public TextMeasurer {
public:
    static constexpr int kAtlasSize = 1024;
    // Opens the fonts; false with the reason when DejaVu Sans is missing.
    bool Open(std::string& error);
    ~TextRenderer() override;

    // ---- TextMeasurer ----
    float Width(std::string_view text, float fontSizePx, bool bold) const override;
    float LineHeight(float fontSizePx) const override;
    float Ascent(float fontSizePx) const override;

    // The pixel size fonts are opened at for a requested size.
    static int PixelSize(float fontSizePx);
    // A glyph at a pixel size, rasterised into the atlas on first use.
    const Glyph& GlyphOf(std::uint32_t codepoint, int px, bool bold, bool italic);
    float Kerning(std::uint32_t prev, std::uint32_t cp, int px, bool bold, bool italic) const;

    // R8 pixels, row 0 at the bottom; `dirty` rows need uploading.
    const std::vector<std::uint8_t>& atlas() const { return atlas_; }
    bool dirty = true;
    // Bumps when the atlas was cleared for lack of room (glyph places are stale).
    int generation() const { return generation_; }

    // Decodes one UTF-8 code point at i (advancing i); U+FFFD for bad bytes.
    static std::uint32_t NextCodePoint(std::string_view s, size_t& i);

private:
    TTF_Font* Font(int px, bool bold, bool italic) const;
    bool Allocate(int w, int h, int& x, int& y);
    void ClearAtlas();

    std::string files_[4];
    mutable std::map<std::tuple<int, int>, TTF_Font*> fonts_;  // (px, style)
    std::map<std::tuple<std::uint32_t, int, int>, Glyph> glyphs_;
    std::vector<std::uint8_t> atlas_;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    int generation_ = 0;
    bool ttfInitialised_ = false;
};

}  // namespace engine::sdl
