/*
 * Measures text and rasterises glyphs with SDL_ttf into a one-byte-per-pixel atlas. Open must
 * succeed first: it picks the font files, starts the library and sizes the atlas. Measuring and
 * drawing share the fonts cached by Font, which exist only at whole pixel sizes, so the measuring
 * methods scale their results back to the size asked for. GlyphOf draws a glyph on first use, and
 * when the atlas is full it empties everything through ClearAtlas and starts again.
 */
#include "platform/backend/sdl/text.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/log.h"

namespace engine::sdl {

namespace {
// Fonts open at whole pixel sizes; other sizes scale the nearest one.
constexpr int kMinPx = 4, kMaxPx = 200;
// Gives 0 to 3, which is both a part of the cache keys and the index into files_, so it must match
// the order of the names in Open.
int Style(bool bold, bool italic) {
    return (bold ? 1 : 0) | (italic ? 2 : 0);
}
}  // namespace

bool TextRenderer::Open(std::string& error) {
    const std::string dir = QUEN_FONT_DIR;
    const char* names[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                            "DejaVuSans-BoldOblique.ttf"};
    std::error_code ec;
    for (int i = 0; i < 4; ++i) {
        files_[i] = dir + "/" + names[i];
        // The plain face stands in for a missing style.
        if (!std::filesystem::exists(files_[i], ec)) files_[i] = dir + "/" + names[0];
    }
    // Only the plain face is required, since the loop above falls back to it for the others.
    if (!std::filesystem::exists(files_[0], ec)) {
        error = "the font " + files_[0] + " is missing (Debian package fonts-dejavu-core)";
        return false;
    }
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("SDL2_ttf cannot start: ") + TTF_GetError();
        return false;
    }
    // Set before the trial font below, so the destructor also shuts the library down when that
    // font fails.
    ttfInitialised_ = true;
    // Opens one size now so that an unreadable file is reported here and not at the first text
    // drawn.
    if (!Font(16, false, false)) {
        error = "the font " + files_[0] + " cannot be opened: " + TTF_GetError();
        return false;
    }
    atlas_.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    return true;
}

// The fonts must be closed before TTF_Quit, which takes away the library they belong to.
TextRenderer::~TextRenderer() {
    for (auto& [key, font] : fonts_)
        TTF_CloseFont(font);
    fonts_.clear();
    if (ttfInitialised_) TTF_Quit();
}

int TextRenderer::PixelSize(float fontSizePx) {
    // Written as a negation so that NaN, which fails every comparison, also ends up at the
    // minimum.
    if (!(fontSizePx > 0)) return kMinPx;
    return std::clamp(static_cast<int>(std::lround(fontSizePx)), kMinPx, kMaxPx);
}

TTF_Font* TextRenderer::Font(int px, bool bold, bool italic) const {
    int style = Style(bold, italic);
    auto key = std::make_tuple(px, style);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(files_[style].c_str(), px);
    if (!f && style != 0) f = TTF_OpenFont(files_[0].c_str(), px);
    if (f) {
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        TTF_SetFontKerning(f, 1);
    }
    // A failure is cached as null too, so a font that cannot be opened is not tried again on each
    // call.
    fonts_[key] = f;
    return f;
}

// Decodes one UTF-8 sequence; `i` must be inside the text and advances by at least one byte, so
// loops over it end. The bytes E2 82 AC give 2, then 0x82, then 0x20AC.
std::uint32_t TextRenderer::NextCodePoint(std::string_view s, size_t& i) {
    auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    std::uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so C3 41 yields the replacement character and then a
        // normal "A".
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

float TextRenderer::Kerning(std::uint32_t prev, std::uint32_t cp, int px, bool bold, bool italic) const {
    TTF_Font* f = Font(px, bold, italic);
    // A `prev` of 0 marks the start of the text, where there is no pair to kern.
    if (!f || !prev) return 0;
    return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(f, prev, cp));
}

float TextRenderer::Width(std::string_view text, float fontSizePx, bool bold) const {
    int px = PixelSize(fontSizePx);
    TTF_Font* f = Font(px, bold, false);
    if (!f) return 0;
    float w = 0;
    std::uint32_t prev = 0;
    for (size_t i = 0; i < text.size();) {
        std::uint32_t cp = NextCodePoint(text, i);
        int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
        if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv) == 0) w += static_cast<float>(adv);
        w += Kerning(prev, cp, px, bold, false);
        prev = cp;
    }
    // Sizes beyond the font limits work through this factor: 300 is measured at 200 and multiplied
    // by 1.5.
    return w * fontSizePx / static_cast<float>(px);
}

float TextRenderer::LineHeight(float fontSizePx) const {
    int px = PixelSize(fontSizePx);
    TTF_Font* f = Font(px, false, false);
    return f ? static_cast<float>(TTF_FontLineSkip(f)) * fontSizePx / static_cast<float>(px)
             : fontSizePx * 1.2f;
}

float TextRenderer::Ascent(float fontSizePx) const {
    int px = PixelSize(fontSizePx);
    TTF_Font* f = Font(px, false, false);
    return f ? static_cast<float>(TTF_FontAscent(f)) * fontSizePx / static_cast<float>(px) : fontSizePx;
}

// Fills shelves from left to right, with an empty pixel around each glyph to keep neighbours apart
// under filtering. GlyphOf answers a failure by clearing the atlas.
bool TextRenderer::Allocate(int w, int h, int& x, int& y) {
    const int pw = w + 2, ph = h + 2;
    if (shelfX_ + pw > kAtlasSize) {
        shelfY_ += shelfH_;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    if (shelfY_ + ph > kAtlasSize || pw > kAtlasSize) return false;
    x = shelfX_ + 1;
    y = shelfY_ + 1;
    shelfX_ += pw;
    shelfH_ = std::max(shelfH_, ph);
    return true;
}

// Every reference returned by GlyphOf and every stored atlas coordinate becomes invalid here; the
// raised generation_ is the sign of it. The open fonts are kept.
void TextRenderer::ClearAtlas() {
    std::fill(atlas_.begin(), atlas_.end(), 0);
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfH_ = 0;
    ++generation_;
    dirty = true;
}

const Glyph& TextRenderer::GlyphOf(std::uint32_t cp, int px, bool bold, bool italic) {
    auto key = std::make_tuple(cp, px, Style(bold, italic));
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    TTF_Font* f = Font(px, bold, italic);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    // The failure is cached as well, so a character without metrics is not looked up again.
    if (!f || TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv) != 0) return glyphs_[key] = g;
    g.valid = true;
    g.advance = static_cast<float>(adv);
    SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
    if (!s) return glyphs_[key] = g;
    // This format puts the bytes in the order R, G, B, A on every platform, so the alpha is at
    // offset 3 as alphaAt expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return glyphs_[key] = g;
    // Crop to the inked pixels; the surface's top-left sits at the ascent line
    // above the pen (moved left by a negative left bearing).
    int cx0 = rgba->w, cy0 = rgba->h, cx1 = -1, cy1 = -1;
    auto alphaAt = [&](int x, int y) {
        return static_cast<const std::uint8_t*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3];
    };
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x)
            if (alphaAt(x, y)) {
                cx0 = std::min(cx0, x);
                cy0 = std::min(cy0, y);
                cx1 = std::max(cx1, x);
                cy1 = std::max(cy1, y);
            }
    // With no inked pixel, as for a space, cx1 is still -1: the glyph takes no room but keeps its
    // advance.
    if (cx1 >= 0) {
        int w = cx1 - cx0 + 1, h = cy1 - cy0 + 1;
        int ax = 0, ay = 0;
        // `g` enters glyphs_ only at the end, so clearing here does not lose it.
        if (!Allocate(w, h, ax, ay)) {
            ClearAtlas();
            Allocate(w, h, ax, ay);
        }
        // Rows are flipped, because the surface starts at the top and the atlas at the bottom.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                atlas_[static_cast<size_t>(ay + (h - 1 - y)) * kAtlasSize + ax + x] =
                    alphaAt(cx0 + x, cy0 + y);
        float ascent = static_cast<float>(TTF_FontAscent(f));
        float originX = static_cast<float>(std::min(0, minx));
        g.x0 = originX + static_cast<float>(cx0);
        g.x1 = g.x0 + static_cast<float>(w);
        // Heights count up from the baseline: an ascent of 15 with 4 empty rows and 11 inked ones
        // gives y1 = 11 and y0 = 0.
        g.y1 = ascent - static_cast<float>(cy0);
        g.y0 = g.y1 - static_cast<float>(h);
        g.u0 = static_cast<float>(ax) / kAtlasSize;
        g.u1 = static_cast<float>(ax + w) / kAtlasSize;
        g.v0 = static_cast<float>(ay) / kAtlasSize;
        g.v1 = static_cast<float>(ay + h) / kAtlasSize;
        g.empty = false;
        dirty = true;
    }
    SDL_FreeSurface(rgba);
    return glyphs_[key] = g;
}

}  // namespace engine::sdl
