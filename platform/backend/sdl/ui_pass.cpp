// The user-interface pass: the UI system's draw list, in its order, as one
// vertex stream drawn in runs of one shader each. Sprites and glyphs live in two
// atlases; plain sprites and glyphs have a shader each, and only quads with a
// radial fill or a turned quad under a mask take the general one (an upright
// quad is cut to its mask before drawing).
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/backend/sdl/gl_program.h"
#include "platform/backend/sdl/gl_renderer.h"
#include "platform/backend/sdl/text.h"

namespace engine::sdl {

namespace {

// Built once per variant with VARIANT defined in front (0 sprite, 1 glyph, 2 general:
// a clip rectangle and a radial fill).
const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aFill;
layout(location = 5) in vec4 aClip;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
#if VARIANT == 2
out vec2 vLocal;
flat out vec4 vFill;
flat out vec4 vClip;
#endif
void main() {
    vUv = aUv;
    vColor = aColor;
#if VARIANT == 2
    vLocal = aLocal;
    vFill = aFill;
    vClip = aClip;
#endif
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The radial fill takes the pixel's angle round the centre of the quad's own 0..1 square, measures
// how far it lies from the start angle in the fill direction, and wraps that into one turn. With
// fill 0.25, start angle pi/2 and direction 1, a pixel at angle pi/4 is pi/4 away and stays; one
// at angle pi gives -pi/2, wraps to 3pi/2 and is discarded.
const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
#if VARIANT == 2
in vec2 vLocal;
flat in vec4 vFill;   // source (0 sprite, 1 glyph), fill amount, fill start angle, direction
flat in vec4 vClip;   // x min, y min, x max, y max in window pixels
#endif
uniform sampler2D uSprites;
uniform sampler2D uGlyphs;
out vec4 fragColor;
void main() {
#if VARIANT == 0
    fragColor = vColor * texture(uSprites, vUv);
#elif VARIANT == 1
    fragColor = vec4(vColor.rgb, vColor.a * texture(uGlyphs, vUv).r);
#else
    if (gl_FragCoord.x < vClip.x || gl_FragCoord.y < vClip.y || gl_FragCoord.x > vClip.z || gl_FragCoord.y > vClip.w)
        discard;
    vec4 c = vColor;
    if (vFill.x < 0.5) c *= texture(uSprites, vUv);
    else c.a *= texture(uGlyphs, vUv).r;
    if (vFill.y < 1.0) {
        vec2 v = vLocal - 0.5;
        float a = atan(v.y, v.x);
        float d = (vFill.w > 0.0 ? vFill.z - a : a - vFill.z);
        d = mod(d, 6.2831853);
        if (d > vFill.y * 6.2831853) discard;
    }
    if (c.a <= 0.0) discard;
    fragColor = c;
#endif
}
)";

// GLSL wants the #version line before anything else, so the VARIANT define goes between it and the
// body.
std::string UiSource(const char* body, int variant) {
    return "#version 330 core\n#define VARIANT " + std::to_string(variant) + "\n" + body;
}

// The defaults switch every test off: a fill of 2 skips the radial cut, and clip edges at 1e9
// stand for no mask. PushQuad tells a real mask from none by comparing the left edge with -1e8, so
// the default must stay below that.
struct QuadStyle {
    Color color;
    float source = 0;  // 0 sprite atlas, 1 glyph atlas
    float fill = 2;    // radial fill amount; 1 or more draws everything
    float startAngle = 0;
    float clockwise = 1;
    float clip[4] = {-1e9f, -1e9f, 1e9f, 1e9f};
};

// Appends a quad given by a point function over its own 0..1 square, and notes its
// variant in `runs`. A clip rectangle is applied here when the quad is upright (as
// nearly all are): its pixels then need no test.
template <class At>
void PushQuad(std::vector<float>& out, std::vector<GlRenderer::UiRun>& runs, const QuadStyle& given, At at,
              float a0, float b0, float a1, float b1, float u0, float v0, float u1, float v1) {
    // A copy, because a clip applied here is removed from the style while the caller goes on using
    // its own for later quads.
    QuadStyle s = given;
    const bool clipped = s.clip[0] > -1e8f;
    // A partly filled quad needs the general shader anyway, so its clip is left to that shader.
    if (clipped && s.fill >= 1) {
        // Three corners are enough because the point functions are affine. The comparison is
        // exact: a quad turned by even a little, or by 90 degrees, keeps its clip and takes the
        // general shader.
        const Vector2 p00 = at(a0, b0), p10 = at(a1, b0), p01 = at(a0, b1);
        if (p10.y == p00.y && p01.x == p00.x) {
            // x follows a, y follows b: cut both ranges (and the texture's with them).
            auto cut = [](float lo, float hi, float p0, float p1, float& t0, float& t1, float& w0,
                          float& w1) {
                // A quad without extent on this axis would divide by zero below; it is kept when
                // it lies within the clip.
                if (p1 == p0) return lo <= p0 && p0 <= hi;
                // The clip edges become fractions of the quad's edge. A quad from x 100 to 300
                // clipped to 150..250 gives 0.25 and 0.75, so a texture range of 0..1 shrinks to
                // 0.25..0.75 as well.
                float s0 = (lo - p0) / (p1 - p0), s1 = (hi - p0) / (p1 - p0);
                // A mirrored quad runs from high to low, which turns the two fractions round.
                if (s0 > s1) std::swap(s0, s1);
                s0 = std::max(s0, 0.0f);
                s1 = std::min(s1, 1.0f);
                if (s0 >= s1) return false;
                // Both new ends are worked out from the old range before either is stored; writing
                // t0 first would shift t1.
                const float nt0 = t0 + (t1 - t0) * s0, nt1 = t0 + (t1 - t0) * s1;
                const float nw0 = w0 + (w1 - w0) * s0, nw1 = w0 + (w1 - w0) * s1;
                t0 = nt0;
                t1 = nt1;
                w0 = nw0;
                w1 = nw1;
                return true;
            };
            if (!cut(s.clip[0], s.clip[2], p00.x, p10.x, a0, a1, u0, u1) ||
                !cut(s.clip[1], s.clip[3], p00.y, p01.y, b0, b1, v0, v1))
                return;  // wholly outside
            // The cut has done the mask's work, so the clip goes back to none and the quad can
            // take a plain shader below.
            s.clip[0] = s.clip[1] = -1e9f;
            s.clip[2] = s.clip[3] = 1e9f;
        }
    }
    // The general shader wins over the source, since it reads the source from the vertex and can
    // sample either atlas.
    const int variant = s.fill < 1 || s.clip[0] > -1e8f ? GlRenderer::kUiGeneral
                        : s.source > 0.5f               ? GlRenderer::kUiGlyph
                                                        : GlRenderer::kUiSprite;
    const float corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (const auto& k : corners) {
        float a = a0 + (a1 - a0) * k[0], b = b0 + (b1 - b0) * k[1];
        Vector2 p = at(a, b);
        // These 18 floats follow the attribute order set up in InitUiPass: position, texture
        // place, colour, local place, fill, clip. A change here needs the same change in its
        // sizes, its stride and the vertex shader.
        out.insert(out.end(), {p.x, p.y, u0 + (u1 - u0) * k[0], v0 + (v1 - v0) * k[1], s.color.r, s.color.g,
                               s.color.b, s.color.a, a, b, s.source, s.fill, s.startAngle, s.clockwise,
                               s.clip[0], s.clip[1], s.clip[2], s.clip[3]});
    }
    // Only the last run may grow, because quads blend in list order. Sprite, sprite, glyph, sprite
    // makes three runs, not two.
    if (runs.empty() || runs.back().variant != variant) {
        // Each run starts where the one before ends, so the end of the last run is also the total
        // quad count that DrawUi reads.
        const int first = runs.empty() ? 0 : runs.back().firstQuad + runs.back().quads;
        runs.push_back({variant, first, 0});
    }
    ++runs.back().quads;
}

}  // namespace

// Needs a current GL context. It gives up at the first variant that fails to link, before any
// buffer or texture is made.
bool GlRenderer::InitUiPass(std::string& error) {
    for (int v = 0; v < kUiVariants; ++v) {
        uiPrograms_[v] = Link(UiSource(kUiVs, v).c_str(), UiSource(kUiFs, v).c_str(), error);
        if (!uiPrograms_[v]) return false;
        uiScreens_[v] = U(uiPrograms_[v], "uScreen");
        glUseProgram(uiPrograms_[v]);
        // The texture units are fixed once here: DrawUi must bind the sprite atlas to unit 0 and
        // the glyph atlas to unit 1.
        glUniform1i(U(uiPrograms_[v], "uSprites"), 0);
        glUniform1i(U(uiPrograms_[v], "uGlyphs"), 1);
    }
    glUseProgram(0);
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    const GLsizei ustride = 18 * sizeof(float);
    // Component counts by attribute location; their running sum gives float offsets 0, 2, 4, 8, 10
    // and 14 within the 18.
    const int sizes[6] = {2, 2, 4, 2, 4, 4};
    int offset = 0;
    for (int a = 0; a < 6; ++a) {
        glEnableVertexAttribArray(a);
        // The vertex array records the buffer bound at this call, so uiVbo_ has to be bound
        // beforehand.
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, ustride,
                              reinterpret_cast<void*>(static_cast<size_t>(offset) * sizeof(float)));
        offset += sizes[a];
    }
    glBindVertexArray(0);

    glGenTextures(1, &spriteTex_);
    glBindTexture(GL_TEXTURE_2D, spriteTex_);
    // Only storage is reserved here; DrawUi fills it when the atlas is marked dirty.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SpriteAtlas::kSize, SpriteAtlas::kSize, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and none are made, so without this line the
    // texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenTextures(1, &glyphTex_);
    glBindTexture(GL_TEXTURE_2D, glyphTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, TextRenderer::kAtlasSize, TextRenderer::kAtlasSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// Layout comes first because it can rasterise new glyphs into the atlas; the uploads follow it,
// and the draw calls come last.
void GlRenderer::DrawUi(int width, int height, const std::vector<UiDrawItem>& items) {
    int quads = 0;
    // Two passes at most, so a list with more glyphs than the atlas can hold cannot loop for ever.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int generation = text_.generation();
        uiVertices_.clear();
        uiRuns_.clear();
        for (const UiDrawItem& item : items) {
            QuadStyle style;
            style.color = item.color;
            if (item.clipped) {
                style.clip[0] = item.clip.xMin();
                style.clip[1] = item.clip.yMin();
                style.clip[2] = item.clip.xMax();
                style.clip[3] = item.clip.yMax();
            }
            if (item.kind == UiDrawItem::Kind::Quad) {
                const SpriteInfo* sprite = sprites_.Find(item.sprite);
                // An unknown sprite falls back to the white one, which leaves a quad of the item's
                // plain colour.
                if (!sprite) sprite = &sprites_.white();
                // Corner 2 is not read: the point function spans a parallelogram from these three,
                // and its far corner follows from them.
                const Vector2 bl = item.corners[0], tl = item.corners[1], br = item.corners[3];
                auto at = [&](float a, float b) { return bl + (br - bl) * a + (tl - bl) * b; };
                auto su = [&](float u) { return sprite->u0 + (sprite->u1 - sprite->u0) * u; };
                auto sv = [&](float v) { return sprite->v0 + (sprite->v1 - sprite->v0) * v; };
                if (item.radialFill) {
                    style.fill = item.fillAmount;
                    // Start angles for origins 0 to 3: bottom, right, top and left of the local
                    // square, with y up. Other origins are clamped into the table.
                    const float starts[4] = {-1.5707963f, 0.0f, 1.5707963f, 3.1415927f};
                    style.startAngle = starts[std::clamp(item.fillOrigin, 0, 3)];
                    style.clockwise = item.fillClockwise ? 1.0f : -1.0f;
                }
                // Slicing applies only when the whole sprite is shown; a partial texture range is
                // stretched as one quad. The size test that follows keeps the divisions by w and h
                // valid.
                const bool fullUv = item.uv.x == 0 && item.uv.y == 0 && item.uv.z == 1 && item.uv.w == 1;
                float w = (br - bl).magnitude(), h = (tl - bl).magnitude();
                if (sprite->sliced() && fullUv && !item.radialFill && w > 0 && h > 0) {
                    // Nine slices: the corners keep their pixel size (shrunk when the quad is
                    // smaller than two borders), the edges and the middle stretch.
                    float bx0 = sprite->border[0], by0 = sprite->border[1];
                    float bx1 = sprite->border[2], by1 = sprite->border[3];
                    // For a quad 30 wide with borders of 20 and 20, sx is 30/40 = 0.75, so both
                    // inner cuts fall at 20 * 0.75 / 30 = 0.5 and the middle column has no width.
                    // The floor of 1e-3 avoids dividing by zero when one axis has no border.
                    float sx = std::min(1.0f, w / std::max(bx0 + bx1, 1e-3f));
                    float sy = std::min(1.0f, h / std::max(by0 + by1, 1e-3f));
                    const float xs[4] = {0, bx0 * sx / w, 1 - bx1 * sx / w, 1};
                    const float ys[4] = {0, by0 * sy / h, 1 - by1 * sy / h, 1};
                    // The texture cuts ignore the shrinking: a 64 pixel wide sprite with borders
                    // of 16 is cut at 0.25 and 0.75 whatever the quad's size.
                    const float us[4] = {0, bx0 / sprite->width, 1 - bx1 / sprite->width, 1};
                    const float vs[4] = {0, by0 / sprite->height, 1 - by1 / sprite->height, 1};
                    for (int j = 0; j < 3; ++j)
                        for (int i = 0; i < 3; ++i) {
                            PushQuad(uiVertices_, uiRuns_, style, at, xs[i], ys[j], xs[i + 1], ys[j + 1],
                                     su(us[i]), sv(vs[j]), su(us[i + 1]), sv(vs[j + 1]));
                        }
                } else {
                    PushQuad(uiVertices_, uiRuns_, style, at, 0, 0, 1, 1, su(item.uv.x), sv(item.uv.y),
                             su(item.uv.z), sv(item.uv.w));
                }
                continue;
            }
            // Text: glyphs along the baseline from the left of the run's box.
            style.source = 1;
            const int px = TextRenderer::PixelSize(item.fontSize);
            // Glyphs exist at whole pixel sizes only, so every metric is scaled to the requested
            // size. If 17.1 were served by size 18, the scale would be 0.95.
            const float scale = item.fontSize / static_cast<float>(px);
            float pen = item.box.xMin();
            std::uint32_t prev = 0;
            // There is no step in the loop header because NextCodePoint moves i on.
            for (size_t i = 0; i < item.text.size();) {
                std::uint32_t cp = TextRenderer::NextCodePoint(item.text, i);
                pen += text_.Kerning(prev, cp, px, item.bold, item.italic) * scale;
                prev = cp;
                const Glyph g = text_.GlyphOf(cp, px, item.bold, item.italic);
                // A space adds no quad, but the pen still advances below.
                if (!g.empty) {
                    const float x0 = pen + g.x0 * scale, x1 = pen + g.x1 * scale;
                    const float y0 = item.baseline + g.y0 * scale, y1 = item.baseline + g.y1 * scale;
                    auto at = [&](float a, float b) {
                        return Vector2{x0 + (x1 - x0) * a, y0 + (y1 - y0) * b};
                    };
                    PushQuad(uiVertices_, uiRuns_, style, at, 0, 0, 1, 1, g.u0, g.v0, g.u1, g.v1);
                }
                pen += g.advance * scale;
            }
        }
        quads = uiRuns_.empty() ? 0 : uiRuns_.back().firstQuad + uiRuns_.back().quads;
        // A full glyph atlas was cleared on the way: lay the list out once more.
        if (text_.generation() == generation) break;
    }
    stats_.uiQuads = quads;
    stats_.uiDrawCalls = 0;
    // The whole atlas is sent, not just the changed part. Both uploads come before the early
    // return, so changed pixels reach the GPU even when no quad is drawn.
    if (sprites_.dirty) {
        glBindTexture(GL_TEXTURE_2D, spriteTex_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, SpriteAtlas::kSize, SpriteAtlas::kSize, GL_RGBA,
                        GL_UNSIGNED_BYTE, sprites_.pixels().data());
        sprites_.dirty = false;
    }
    if (text_.dirty) {
        glBindTexture(GL_TEXTURE_2D, glyphTex_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, TextRenderer::kAtlasSize, TextRenderer::kAtlasSize, GL_RED,
                        GL_UNSIGNED_BYTE, text_.atlas().data());
        text_.dirty = false;
    }
    if (!quads) return;
    // List order alone decides what covers what, so depth is neither tested nor written.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
    // 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, spriteTex_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, glyphTex_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices_.size() * sizeof(float)),
                 uiVertices_.data(), GL_STREAM_DRAW);
    int variant = -1;
    for (const UiRun& run : uiRuns_) {
        if (run.variant != variant) {
            variant = run.variant;
            glUseProgram(uiPrograms_[variant]);
            // Uniforms belong to a program, so the window size is set again after each switch.
            glUniform2f(uiScreens_[variant], static_cast<float>(width), static_cast<float>(height));
        }
        // Six vertices make a quad: a run with firstQuad 3 and 2 quads draws vertices 18 to 29.
        glDrawArrays(GL_TRIANGLES, run.firstQuad * 6, run.quads * 6);
    }
    stats_.uiDrawCalls = static_cast<int>(uiRuns_.size());
    glBindVertexArray(0);
    // Unit 0, blending and depth writes are put back; the depth test is still off and the last
    // program still bound on return.
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

}  // namespace engine::sdl
