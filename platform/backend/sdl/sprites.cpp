/*
 * Turns a sprite name into a rectangle of one shared RGBA atlas, making the picture on first use.
 * Find answers from its cache or from the set of names that already failed, then tries Generate,
 * which evaluates a recipe of signed distances at each pixel, and last LoadFile, which decodes a
 * PNG. Both reserve room with Allocate, write their pixels bottom row first and then call Place,
 * which works out the atlas coordinates and raises the dirty flag for the next upload. Room is
 * handed out in shelves and not given back, so the atlas only fills up.
 */
#include "platform/backend/sdl/sprites.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/storage.h"

namespace engine::sdl {

// ============================================================================
// SHAPES: signed distances in pixels, negative inside
// ============================================================================

namespace {

// A point or a vector in pixels, with y growing upwards.
struct P {
    float x, y;
};
P operator-(P a, P b) {
    return {a.x - b.x, a.y - b.y};
}
float Len(P a) {
    return std::sqrt(a.x * a.x + a.y * a.y);
}
float Dot(P a, P b) {
    return a.x * b.x + a.y * b.y;
}

float Circle(P p, P c, float r) {
    return Len(p - c) - r;
}
// `r` is the middle of the band, not its outer edge: r = 56 with thick = 12 covers the radii 50 to
// 62.
float Ring(P p, P c, float r, float thick) {
    return std::fabs(Len(p - c) - r) - thick * 0.5f;
}
// `hw` and `hh` are half sizes that include the rounding. The box is shrunk by `r` and the
// distance then grown by `r`, so `r` must not exceed either half size. With hw = hh = 31, r = 20
// and a point 31 right of the centre, qx = 20 and qy = -11, which gives 20 + 0 - 20 = 0, exactly
// on the edge.
float RoundBox(P p, P c, float hw, float hh, float r) {
    float qx = std::fabs(p.x - c.x) - hw + r, qy = std::fabs(p.y - c.y) - hh + r;
    float outside = Len({std::max(qx, 0.0f), std::max(qy, 0.0f)});
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}
// `h` is how far along the line the nearest point lies; clamping it to 0..1 gives the stroke round
// ends. The small floor under the division covers a == b, which then draws a dot.
float Segment(P p, P a, P b, float thick) {
    P pa = p - a, ba = b - a;
    float h = std::clamp(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-6f), 0.0f, 1.0f);
    return Len({pa.x - ba.x * h, pa.y - ba.y * h}) - thick * 0.5f;
}
float Triangle(P p, P a, P b, P c) {
    // Inside when on the same side of all three edges; distance to the nearest edge.
    auto edge = [&](P u, P v) {
        P e = v - u, w = p - u;
        float h = std::clamp(Dot(w, e) / std::max(Dot(e, e), 1e-6f), 0.0f, 1.0f);
        return Len({w.x - e.x * h, w.y - e.y * h});
    };
    auto cross = [](P u, P v, P q) { return (v.x - u.x) * (q.y - u.y) - (v.y - u.y) * (q.x - u.x); };
    float d = std::min({edge(a, b), edge(b, c), edge(c, a)});
    float s1 = cross(a, b, p), s2 = cross(b, c, p), s3 = cross(c, a, p);
    // Accepting all signs positive or all negative makes the winding irrelevant, so recipes may
    // list the corners in either order.
    bool inside = (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
    return inside ? -d : d;
}
float Union(float a, float b) {
    return std::min(a, b);
}
// Keeps what is inside `a` and outside `b`. Away from the edge the value is a bound rather than a
// true distance, which is enough for the one-pixel ramp in Cover.
float Cut(float a, float b) {
    return std::max(a, -b);
}
float Cover(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// What one sprite pixel is: coverage and brightness (the sprite is grey, tinted by the Image).
struct Ink {
    float alpha = 0;
    float light = 1;
};

struct Recipe {
    int w, h;
    float border;                           // nine-slice border on every side, pixels
    // Generate passes the width as `s`, so a recipe that is not square cannot use it for heights;
    // icon_infinity works in fixed pixels for that reason.
    std::function<Ink(P p, float s)> draw;  // p in pixels from the bottom-left, s = size
};

Ink Shape(float d) {
    return {Cover(d), 1};
}

// A shape with a dark outline `o` pixels wide around it.
Ink Outlined(float d, float o) {
    // Subtracting `o` grows the shape by that many pixels. With o = 5 and d = 2 the fill is 0 and
    // the edge 1, so the pixel is opaque at brightness 0.18; inside the shape the brightness is 1.
    float fill = Cover(d), edge = Cover(d - o);
    return {edge, fill + (1 - fill) * 0.18f};
}

float Gear(P p, float s) {
    P c{s / 2, s / 2};
    float ang = std::atan2(p.y - c.y, p.x - c.x);
    // Eight cosine periods around the circle give eight teeth, and the test below splits each
    // period evenly into tooth and gap.
    float teeth = 0.5f + 0.5f * std::cos(ang * 8);
    // The radius jumps between 0.33 s and 0.40 s, so the sides of the teeth get no ramp from
    // Cover; only the four samples a pixel taken in Generate soften them.
    float outer = s * (0.33f + 0.07f * (teeth > 0.5f ? 1.0f : 0.0f));
    return Cut(Len(p - c) - outer, Circle(p, c, s * 0.14f));
}

// Two opposed triangles, one pointing up and one down, joined by a small box that closes the
// middle where they meet.
float Bolt(P p, float s) {
    float a = Triangle(p, {s * 0.58f, s * 0.92f}, {s * 0.22f, s * 0.45f}, {s * 0.52f, s * 0.45f});
    float b = Triangle(p, {s * 0.42f, s * 0.08f}, {s * 0.78f, s * 0.55f}, {s * 0.48f, s * 0.55f});
    float mid = RoundBox(p, {s * 0.5f, s * 0.5f}, s * 0.1f, s * 0.06f, 0);
    return Union(Union(a, b), mid);
}

float Star(P p, float s) {
    P c{s / 2, s * 0.48f};
    float d = 1e9f;
    for (int i = 0; i < 5; ++i) {
        // Angles in radians: the first tip points straight up (90 degrees), the others follow
        // every 72, and the two base corners of each point lie 36 degrees to either side of its
        // tip.
        float a0 = 1.5708f + i * 1.2566f;
        P tip{c.x + std::cos(a0) * s * 0.42f, c.y + std::sin(a0) * s * 0.42f};
        P l{c.x + std::cos(a0 + 0.6283f) * s * 0.17f, c.y + std::sin(a0 + 0.6283f) * s * 0.17f};
        P r{c.x + std::cos(a0 - 0.6283f) * s * 0.17f, c.y + std::sin(a0 - 0.6283f) * s * 0.17f};
        d = Union(d, Triangle(p, tip, l, r));
    }
    // The five triangles leave the middle open. The disc fills it, and its radius of 0.18 s also
    // reaches past their base corners at 0.17 s.
    return Union(d, Circle(p, c, s * 0.18f));
}

float Finger(P p, float s) {
    float index = RoundBox(p, {s * 0.46f, s * 0.66f}, s * 0.085f, s * 0.26f, s * 0.085f);
    float palm = RoundBox(p, {s * 0.56f, s * 0.3f}, s * 0.22f, s * 0.19f, s * 0.09f);
    float thumb = Segment(p, {s * 0.36f, s * 0.34f}, {s * 0.22f, s * 0.5f}, s * 0.14f);
    float knuckles = RoundBox(p, {s * 0.66f, s * 0.44f}, s * 0.13f, s * 0.1f, s * 0.07f);
    return Union(Union(index, palm), Union(thumb, knuckles));
}

// Grey sprites by name. The map is built on the first call and then stays, so references into it
// remain valid. Adding an entry here is enough for both Generate and BuiltInNames to pick it up.
const std::map<std::string, Recipe>& Recipes() {
    static const std::map<std::string, Recipe> r = {
        {"panel",
         {64, 64, 24,
          [](P p, float s) {
              // The corner arc runs from pixel 1 to pixel 21, inside the 24-pixel border, so
              // nine-slicing stretches only straight edges. Keep the radius below the border when
              // changing either.
              return Shape(RoundBox(p, {s / 2, s / 2}, s / 2 - 1, s / 2 - 1, 20));
          }}},
        {"button",
         {64, 64, 24,
          [](P p, float s) {
              Ink ink = Shape(RoundBox(p, {s / 2, s / 2}, s / 2 - 1, s / 2 - 1, 18));
              // A lighter top and a darker lip at the bottom read as a raised button.
              ink.light = p.y < 7 ? 0.72f : 0.86f + 0.14f * (p.y / s);
              return ink;
          }}},
        {"frame",
         {64, 64, 24,
          [](P p, float s) {
              float outer = RoundBox(p, {s / 2, s / 2}, s / 2 - 1, s / 2 - 1, 18);
              // Half sizes 31 and 25 leave a band 6 pixels wide. The radii differ by the same 6,
              // which makes the corner arcs concentric and keeps the band even around them.
              return Shape(Cut(outer, RoundBox(p, {s / 2, s / 2}, s / 2 - 7, s / 2 - 7, 12)));
          }}},
        {"circle",
         {128, 128, 0,
          [](P p, float s) {
              return Shape(Circle(p, {s / 2, s / 2}, s / 2 - 1));
          }}},
        {"button_round",
         {128, 128, 0,
          [](P p, float s) {
              Ink ink = Shape(Circle(p, {s / 2, s / 2}, s / 2 - 1));
              ink.light = 0.82f + 0.18f * (p.y / s);
              return ink;
          }}},
        {"ring",
         {128, 128, 0,
          [](P p, float s) {
              return Shape(Ring(p, {s / 2, s / 2}, s / 2 - 8, 12));
          }}},
        {"badge",
         {128, 128, 0,
          [](P p, float s) {
              float outer = Circle(p, {s / 2, s / 2}, s / 2 - 1);
              Ink ink = Shape(outer);
              // Beyond radius 52 the disc darkens, leaving a rim 11 pixels wide up to its edge at
              // 63.
              if (Circle(p, {s / 2, s / 2}, s / 2 - 12) > 0) ink.light = 0.7f;
              return ink;
          }}},
        {"finger", {128, 128, 0, [](P p, float s) { return Outlined(Finger(p, s), 5); }}},
        {"arrow",
         {128, 128, 0,
          [](P p, float s) {
              float head = Triangle(p, {s * 0.5f, s * 0.94f}, {s * 0.14f, s * 0.52f}, {s * 0.86f, s * 0.52f});
              // The shaft ends at 0.54 s, a little above the base of the head at 0.52 s, so the
              // two overlap and no seam shows.
              float shaft = RoundBox(p, {s * 0.5f, s * 0.3f}, s * 0.14f, s * 0.24f, s * 0.03f);
              return Shape(Union(head, shaft));
          }}},
        {"icon_pause",
         {128, 128, 0,
          [](P p, float s) {
              return Shape(Union(RoundBox(p, {s * 0.35f, s / 2}, s * 0.1f, s * 0.32f, 6),
                                 RoundBox(p, {s * 0.65f, s / 2}, s * 0.1f, s * 0.32f, 6)));
          }}},
        {"icon_play",
         {128, 128, 0,
          [](P p, float s) {
              return Shape(Triangle(p, {s * 0.3f, s * 0.18f}, {s * 0.3f, s * 0.82f}, {s * 0.82f, s * 0.5f}));
          }}},
        {"icon_rewind",
         {128, 128, 0,
          [](P p, float s) {
              return Shape(
                  Union(Triangle(p, {s * 0.5f, s * 0.2f}, {s * 0.5f, s * 0.8f}, {s * 0.1f, s * 0.5f}),
                        Triangle(p, {s * 0.9f, s * 0.2f}, {s * 0.9f, s * 0.8f}, {s * 0.5f, s * 0.5f})));
          }}},
        {"icon_reset",
         {128, 128, 0,
          [](P p, float s) {
              P c{s / 2, s / 2};
              // The wedge cut from this ring starts at the ring's centre and ends well outside it,
              // so it opens the band completely, from about 37 to 81 degrees.
              float arc = Ring(p, c, s * 0.3f, s * 0.11f);
              // Open the ring at the top right and put the arrow head there.
              float gap = Triangle(p, c, {s * 1.1f, s * 0.95f}, {s * 0.6f, s * 1.1f});
              float head = Triangle(p, {s * 0.58f, s * 0.98f}, {s * 0.58f, s * 0.62f}, {s * 0.86f, s * 0.8f});
              return Shape(Union(Cut(arc, gap), head));
          }}},
        {"icon_energy", {128, 128, 0, [](P p, float s) { return Shape(Bolt(p, s)); }}},
        {"icon_settings", {128, 128, 0, [](P p, float s) { return Shape(Gear(p, s)); }}},
        {"icon_home",
         {128, 128, 0,
          [](P p, float s) {
              float roof = Triangle(p, {s * 0.5f, s * 0.88f}, {s * 0.1f, s * 0.52f}, {s * 0.9f, s * 0.52f});
              float body = RoundBox(p, {s * 0.5f, s * 0.35f}, s * 0.28f, s * 0.22f, 4);
              // The door starts at 0.12 s, just below the bottom of the body at 0.13 s, so the cut
              // opens through the lower edge instead of leaving a sill.
              float door = RoundBox(p, {s * 0.5f, s * 0.24f}, s * 0.08f, s * 0.12f, 3);
              return Shape(Cut(Union(roof, body), door));
          }}},
        {"icon_lock",
         {128, 128, 0,
          [](P p, float s) {
              float body = RoundBox(p, {s * 0.5f, s * 0.33f}, s * 0.3f, s * 0.22f, 8);
              float shackle = Cut(Ring(p, {s * 0.5f, s * 0.58f}, s * 0.19f, s * 0.09f),
                                  RoundBox(p, {s * 0.5f, s * 0.4f}, s * 0.4f, s * 0.12f, 0));
              // The hole is cut after the union, so no other part can fill it again.
              float hole = Circle(p, {s * 0.5f, s * 0.35f}, s * 0.06f);
              return Shape(Cut(Union(body, shackle), hole));
          }}},
        {"icon_star", {128, 128, 0, [](P p, float s) { return Shape(Star(p, s)); }}},
        {"icon_check",
         {128, 128, 0,
          [](P p, float s) {
              return Shape(Union(Segment(p, {s * 0.18f, s * 0.52f}, {s * 0.42f, s * 0.26f}, s * 0.13f),
                                 Segment(p, {s * 0.42f, s * 0.26f}, {s * 0.84f, s * 0.76f}, s * 0.13f)));
          }}},
        {"icon_close",
         {128, 128, 0,
          [](P p, float s) {
              return Shape(Union(Segment(p, {s * 0.22f, s * 0.22f}, {s * 0.78f, s * 0.78f}, s * 0.13f),
                                 Segment(p, {s * 0.22f, s * 0.78f}, {s * 0.78f, s * 0.22f}, s * 0.13f)));
          }}},
        {"icon_sound",
         {128, 128, 0,
          [](P p, float s) {
              float box = RoundBox(p, {s * 0.24f, s * 0.5f}, s * 0.1f, s * 0.12f, 3);
              float cone = Triangle(p, {s * 0.22f, s * 0.5f}, {s * 0.52f, s * 0.86f}, {s * 0.52f, s * 0.14f});
              // The box removes everything from 0.04 s to 0.56 s across the full height, which
              // leaves only the right-hand arcs of both rings.
              float waves = Cut(Union(Ring(p, {s * 0.52f, s * 0.5f}, s * 0.16f, s * 0.06f),
                                      Ring(p, {s * 0.52f, s * 0.5f}, s * 0.3f, s * 0.06f)),
                                RoundBox(p, {s * 0.3f, s * 0.5f}, s * 0.26f, s * 0.5f, 0));
              return Shape(Union(Union(box, cone), waves));
          }}},
        {"icon_music",
         {128, 128, 0,
          [](P p, float s) {
              float heads = Union(Circle(p, {s * 0.3f, s * 0.24f}, s * 0.12f),
                                  Circle(p, {s * 0.72f, s * 0.34f}, s * 0.12f));
              float stems = Union(Segment(p, {s * 0.4f, s * 0.26f}, {s * 0.4f, s * 0.8f}, s * 0.07f),
                                  Segment(p, {s * 0.82f, s * 0.36f}, {s * 0.82f, s * 0.9f}, s * 0.07f));
              float beam = Segment(p, {s * 0.4f, s * 0.8f}, {s * 0.82f, s * 0.9f}, s * 0.12f);
              return Shape(Union(Union(heads, stems), beam));
          }}},
        {"icon_video",
         {128, 128, 0,
          [](P p, float s) {
              float body = RoundBox(p, {s * 0.4f, s * 0.5f}, s * 0.3f, s * 0.22f, 8);
              float lens = Triangle(p, {s * 0.66f, s * 0.5f}, {s * 0.94f, s * 0.74f}, {s * 0.94f, s * 0.26f});
              return Shape(Union(body, lens));
          }}},
        {"icon_info",
         {128, 128, 0,
          [](P p, float s) {
              return Shape(Union(Circle(p, {s * 0.5f, s * 0.8f}, s * 0.09f),
                                 RoundBox(p, {s * 0.5f, s * 0.38f}, s * 0.08f, s * 0.26f, 4)));
          }}},
        {"icon_shop",
         {128, 128, 0,
          [](P p, float s) {
              float bag = RoundBox(p, {s * 0.5f, s * 0.38f}, s * 0.32f, s * 0.26f, 8);
              float handle = Cut(Ring(p, {s * 0.5f, s * 0.66f}, s * 0.16f, s * 0.07f),
                                 RoundBox(p, {s * 0.5f, s * 0.5f}, s * 0.4f, s * 0.14f, 0));
              return Shape(Union(bag, handle));
          }}},
        {"icon_infinity",
         {256, 128, 0,
          [](P p, float) {
              // Two loops side by side, drawn on a sprite twice as wide as high.
              float a = Ring(p, {80, 64}, 38, 18), b = Ring(p, {176, 64}, 38, 18);
              return Shape(Union(a, b));
          }}},
        {"icon_noads",
         {128, 128, 0,
          [](P p, float s) {
              // A banner crossed out: the "no" ring and its bar over a small ad.
              P c{s / 2, s / 2};
              float ring = Ring(p, c, s * 0.36f, s * 0.08f);
              float bar = Segment(p, {s * 0.25f, s * 0.75f}, {s * 0.75f, s * 0.25f}, s * 0.08f);
              float ad = RoundBox(p, c, s * 0.2f, s * 0.12f, 4);
              // Same line as the bar but 0.15 s wide instead of 0.08 s. Cutting it from the ad
              // leaves a clear strip of 0.035 s, about 4.5 pixels, on each side of the bar.
              float gap = Segment(p, {s * 0.25f, s * 0.75f}, {s * 0.75f, s * 0.25f}, s * 0.15f);
              return Shape(Union(Union(ring, bar), Cut(ad, gap)));
          }}},
        {"icon_levels",
         {128, 128, 0,
          [](P p, float s) {
              // Starts farther away than any shape, so the first Union simply takes the first box.
              float d = 1e9f;
              for (int i = 0; i < 2; ++i)
                  for (int j = 0; j < 2; ++j)
                      d = Union(d, RoundBox(p, {s * (0.3f + 0.4f * i), s * (0.3f + 0.4f * j)}, s * 0.15f,
                                            s * 0.15f, 6));
              return Shape(d);
          }}},
        {"icon_skip",
         {128, 128, 0,
          [](P p, float s) {
              float a = Triangle(p, {s * 0.12f, s * 0.2f}, {s * 0.12f, s * 0.8f}, {s * 0.46f, s * 0.5f});
              float b = Triangle(p, {s * 0.44f, s * 0.2f}, {s * 0.44f, s * 0.8f}, {s * 0.78f, s * 0.5f});
              float bar = RoundBox(p, {s * 0.84f, s * 0.5f}, s * 0.06f, s * 0.3f, 3);
              return Shape(Union(Union(a, b), bar));
          }}},
        {"icon_timer",
         {128, 128, 0,
          [](P p, float s) {
              P c{s * 0.5f, s * 0.46f};
              float face = Ring(p, c, s * 0.33f, s * 0.09f);
              float hands = Union(Segment(p, c, {c.x, c.y + s * 0.22f}, s * 0.08f),
                                  Segment(p, c, {c.x + s * 0.15f, c.y}, s * 0.08f));
              float knob = RoundBox(p, {s * 0.5f, s * 0.88f}, s * 0.08f, s * 0.05f, 2);
              return Shape(Union(Union(face, hands), knob));
          }}},
    };
    return r;
}

// ---- Pictures in colour: the tutorial's guide, whose Image colour stays white. ----

struct Paint {
    float r = 0, g = 0, b = 0, a = 0;
};

// Paints layers back to front, each a shape filled with one colour.
class Painter {
public:
    void Fill(float d, std::uint32_t rgb, float opacity = 1) {
        // The new layer weighs `c` and what lies beneath weighs 1 - c. A cheek at opacity 0.4 on
        // the opaque head mixes 40 percent blush with 60 percent skin, and the alpha stays 1.
        float c = Cover(d) * opacity;
        if (c <= 0) return;
        const float r = ((rgb >> 16) & 255) / 255.0f, g = ((rgb >> 8) & 255) / 255.0f,
                    b = (rgb & 255) / 255.0f;
        out_.r = r * c + out_.r * (1 - c);
        out_.g = g * c + out_.g * (1 - c);
        out_.b = b * c + out_.b * (1 - c);
        out_.a = c + out_.a * (1 - c);
    }
    // The shape with a dark outline `o` pixels wide, then its fill.
    void Outlined(float d, std::uint32_t rgb, float o) {
        // The order matters: the grown dark shape goes down first and the fill then covers all of
        // it but the rim.
        Fill(d - o, 0x26232e);
        Fill(d, rgb);
    }
    Paint result() const { return out_; }

private:
    Paint out_;
};

// The part of a ring on one side of a horizontal line: above it (`above`) or below.
float Arc(P p, P c, float r, float thick, float lineY, bool above) {
    float ring = Ring(p, c, r, thick);
    // The maximum intersects the ring with a half plane: the second term is negative only on the
    // side of the line that is kept.
    return std::max(ring, above ? lineY - p.y : p.y - lineY);
}

// There is no border here, so a coloured sprite is not nine-sliced.
struct ColourRecipe {
    int w, h;
    std::function<Paint(P p, float s)> draw;
};

enum class Mood { Default, Glad, Sad };

// The guide: a crossing warden in a peaked cap and a high-visibility vest, who talks the
// player through the tutorials, in three moods.
Paint Guide(P p, float s, Mood mood) {
    Painter pt;
    // All measures are fractions of `s`, so the picture scales as a whole; at 256 pixels the
    // outline is about 4.6 pixels wide. Each layer hides those before it, so the order of the
    // calls below is part of the drawing.
    const float o = s * 0.018f;
    auto at = [s](float x, float y) { return P{x * s, y * s}; };
    // Vest over the shoulders, with two reflective bands.
    float vest = RoundBox(p, at(0.5f, 0.13f), s * 0.36f, s * 0.17f, s * 0.14f);
    pt.Outlined(vest, 0xff8a1f, o);
    // Adding `o` to the vest's distance shrinks it by that much, so the bands stop short of the
    // outline; each is 0.036 s high.
    for (float y : {0.1f, 0.19f})
        pt.Fill(std::max(vest + o, std::fabs(p.y - y * s) - s * 0.018f), 0xf1f56e);
    pt.Fill(RoundBox(p, at(0.5f, 0.27f), s * 0.07f, s * 0.05f, s * 0.02f), 0xe9b48f);  // neck
    // Ears, then the head.
    for (float x : {0.27f, 0.73f})
        pt.Outlined(Circle(p, at(x, 0.49f), s * 0.05f), 0xf0bf98, o);
    const float head = Circle(p, at(0.5f, 0.5f), s * 0.235f);
    pt.Outlined(head, 0xf6cda8, o);
    // Cheeks.
    const float blush = mood == Mood::Glad ? 0.75f : 0.4f;
    for (float x : {0.36f, 0.64f})
        pt.Fill(Circle(p, at(x, 0.44f), s * 0.045f), 0xf08a7e, blush);
    // Eyes.
    for (float x : {0.41f, 0.59f}) {
        if (mood == Mood::Glad) {
            // The line passes through the circle's centre, so only the upper half of the ring
            // stays: an eye closed in a smile.
            pt.Fill(Arc(p, at(x, 0.5f), s * 0.035f, s * 0.017f, 0.5f * s, true), 0x26232e);
        } else {
            pt.Fill(Circle(p, at(x, 0.51f), s * 0.03f), 0x26232e);
            // The highlight sits slightly up and to the right in both eyes, so it is shifted and
            // not mirrored.
            pt.Fill(Circle(p, at(x + 0.01f, 0.522f), s * 0.009f), 0xffffff);
        }
    }
    // Brows: level, raised, or lifted at the middle.
    const float browY = mood == Mood::Glad ? 0.595f : 0.578f;
    for (int side = 0; side < 2; ++side) {
        const float outer = side == 0 ? 0.37f : 0.63f, inner = side == 0 ? 0.45f : 0.55f;
        // Only the inner end rises, by 0.025 s or 6.4 pixels at size 256, which tilts the brows
        // into a worried look.
        const float lift = mood == Mood::Sad ? 0.025f : 0;
        pt.Fill(Segment(p, at(outer, browY), at(inner, browY + lift), s * 0.016f), 0x5a3a24);
    }
    // Mouth.
    if (mood == Mood::Glad) {
        // The half plane keeps the part of the disc below 0.43 s, giving an open mouth with a flat
        // top.
        float open = std::max(Circle(p, at(0.5f, 0.43f), s * 0.075f), p.y - 0.43f * s);
        pt.Outlined(open, 0x8e2334, o * 0.6f);
        // The tongue would reach down to 0.33 s while the mouth ends at 0.355 s; the maximum with
        // `open` clips it to the mouth.
        pt.Fill(std::max(Circle(p, at(0.5f, 0.37f), s * 0.04f), open), 0xe86b73);
    } else if (mood == Mood::Sad) {
        // The top of a ring reads as a frown; the default mood below keeps the bottom of one,
        // which reads as a smile.
        pt.Fill(Arc(p, at(0.5f, 0.35f), s * 0.065f, s * 0.017f, 0.37f * s, true), 0x26232e);
    } else {
        pt.Fill(Arc(p, at(0.5f, 0.45f), s * 0.07f, s * 0.017f, 0.43f * s, false), 0x26232e);
    }
    // The cap: its crown over the top of the head, its peak, and a badge.
    float crown = std::max(Circle(p, at(0.5f, 0.62f), s * 0.225f), 0.655f * s - p.y);
    crown = Union(crown, RoundBox(p, at(0.5f, 0.735f), s * 0.2f, s * 0.08f, s * 0.05f));
    pt.Outlined(crown, 0x223e73, o);
    // Comes after the crown because it spans 0.627 s to 0.683 s and so covers the crown's flat
    // lower edge at 0.655 s.
    pt.Outlined(RoundBox(p, at(0.5f, 0.655f), s * 0.26f, s * 0.028f, s * 0.025f), 0x162a50, o);
    pt.Outlined(Circle(p, at(0.5f, 0.74f), s * 0.036f), 0xffd23f, o * 0.6f);
    return pt.result();
}

// Generate looks here before Recipes, so a name present in both maps would be drawn in colour.
const std::map<std::string, ColourRecipe>& ColourRecipes() {
    static const std::map<std::string, ColourRecipe> r = {
        {"guide_default", {256, 256, [](P p, float s) { return Guide(p, s, Mood::Default); }}},
        {"guide_glad", {256, 256, [](P p, float s) { return Guide(p, s, Mood::Glad); }}},
        {"guide_sad", {256, 256, [](P p, float s) { return Guide(p, s, Mood::Sad); }}},
    };
    return r;
}

}  // namespace

// ============================================================================
// ATLAS
// ============================================================================

SpriteAtlas::SpriteAtlas() : pixels_(static_cast<size_t>(kSize) * kSize * 4, 0) {
    int x = 0, y = 0;
    // The atlas is still empty, so this succeeds without a check and gives x = y = 1.
    Allocate(4, 4, x, y);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            std::uint8_t* px = &pixels_[(static_cast<size_t>(y + j) * kSize + x + i) * 4];
            px[0] = px[1] = px[2] = px[3] = 255;
        }
    // Sample the middle of the block so filtering never reaches its edge.
    white_.u0 = white_.u1 = (x + 2.0f) / kSize;
    white_.v0 = white_.v1 = (y + 2.0f) / kSize;
    white_.width = white_.height = 4;
}

const std::vector<std::string>& SpriteAtlas::BuiltInNames() {
    // Collected once from both maps, without drawing anything: the grey names in sorted order,
    // then the coloured ones in sorted order.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [name, r] : Recipes())
            n.push_back(name);
        for (const auto& [name, r] : ColourRecipes())
            n.push_back(name);
        return n;
    }();
    return names;
}

// Packs rectangles left to right on a shelf and opens a new shelf above when the row is full.
// After the white block has taken 6 x 6, a 128-pixel sprite gets x = 7 and moves shelfX_ to 136.
// On failure `x` and `y` keep their values.
bool SpriteAtlas::Allocate(int w, int h, int& x, int& y) {
    // One pixel of gap keeps neighbours out of the filter.
    const int pw = w + 2, ph = h + 2;
    if (shelfX_ + pw > kSize) {
        shelfY_ += shelfH_;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    if (shelfY_ + ph > kSize || pw > kSize) return false;
    x = shelfX_ + 1;
    y = shelfY_ + 1;
    shelfX_ += pw;
    // The tallest sprite sets the height of the shelf, and with it where the next one starts.
    shelfH_ = std::max(shelfH_, ph);
    return true;
}

// Call it after the pixels are written, since it also marks the atlas for upload. The coordinates
// are the outer edges of the rectangle: x = 7 and w = 128 give 7 / 2048 and 135 / 2048. The border
// stays zero unless the caller sets it.
SpriteInfo SpriteAtlas::Place(int x, int y, int w, int h) {
    SpriteInfo s;
    s.u0 = static_cast<float>(x) / kSize;
    s.v0 = static_cast<float>(y) / kSize;
    s.u1 = static_cast<float>(x + w) / kSize;
    s.v1 = static_cast<float>(y + h) / kSize;
    s.width = w;
    s.height = h;
    dirty = true;
    return s;
}

// False means either an unknown name or a full atlas; Find goes on to LoadFile in both cases.
bool SpriteAtlas::Generate(const std::string& name, SpriteInfo& out) {
    if (auto c = ColourRecipes().find(name); c != ColourRecipes().end()) {
        const ColourRecipe& r = c->second;
        int x = 0, y = 0;
        if (!Allocate(r.w, r.h, x, y)) return false;
        for (int j = 0; j < r.h; ++j)
            for (int i = 0; i < r.w; ++i) {
                // Four samples a pixel, averaged with their coverage.
                float sum[4] = {0, 0, 0, 0};
                // The samples sit at 0.25 and 0.75 of the pixel on each axis: the low bit of `k`
                // picks the column, the high bit the row.
                for (int k = 0; k < 4; ++k) {
                    Paint ink = r.draw({i + 0.25f + 0.5f * (k & 1), j + 0.25f + 0.5f * (k >> 1)},
                                       static_cast<float>(r.w));
                    sum[0] += ink.r * ink.a;
                    sum[1] += ink.g * ink.a;
                    sum[2] += ink.b * ink.a;
                    sum[3] += ink.a;
                }
                std::uint8_t* px = &pixels_[(static_cast<size_t>(y + j) * kSize + x + i) * 4];
                for (int k = 0; k < 3; ++k) {
                    const float v = sum[3] > 0 ? sum[k] / sum[3] : 1;
                    px[k] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
                }
                px[3] = static_cast<std::uint8_t>(std::clamp(sum[3] / 4, 0.0f, 1.0f) * 255.0f + 0.5f);
            }
        out = Place(x, y, r.w, r.h);
        return true;
    }
    auto it = Recipes().find(name);
    if (it == Recipes().end()) return false;
    const Recipe& r = it->second;
    int x = 0, y = 0;
    if (!Allocate(r.w, r.h, x, y)) return false;
    for (int j = 0; j < r.h; ++j)
        for (int i = 0; i < r.w; ++i) {
            // Four samples a pixel smooth the edges further than the distance alone.
            float a = 0, l = 0;
            for (int k = 0; k < 4; ++k) {
                P p{i + 0.25f + 0.5f * (k & 1), j + 0.25f + 0.5f * (k >> 1)};
                Ink ink = r.draw(p, static_cast<float>(r.w));
                a += ink.alpha;
                // Brightness is weighted by coverage, so samples outside the shape do not affect
                // the colour of an edge pixel, only its alpha.
                l += ink.light * ink.alpha;
            }
            // Avoids dividing by zero, and leaves clear pixels white so that filtering does not
            // pull a dark fringe into the edge.
            float light = a > 0 ? l / a : 1;
            std::uint8_t* px = &pixels_[(static_cast<size_t>(y + j) * kSize + x + i) * 4];
            auto v = static_cast<std::uint8_t>(std::clamp(light, 0.0f, 1.0f) * 255.0f + 0.5f);
            px[0] = px[1] = px[2] = v;
            // With two of four samples covered, a / 4 is 0.5 and the stored alpha 128; the added
            // half rounds to the nearest value because the cast truncates.
            px[3] = static_cast<std::uint8_t>(std::clamp(a / 4, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    out = Place(x, y, r.w, r.h);
    for (float& b : out.border)
        b = r.border;
    return true;
}

bool SpriteAtlas::LoadFile(const std::string& name, SpriteInfo& out) {
    // Refuses two dots anywhere, even inside a file name, so a name cannot step up out of the
    // folder it is joined to.
    if (name.find("..") != std::string::npos) return false;
    static const std::string kData = "data:";
    std::string path;
    if (name.compare(0, kData.size(), kData) == 0) {
        // Pictures the game made itself (the levels' pictures) live in the data folder.
        path = Application::persistentDataPath() + "/" + name.substr(kData.size());
    } else {
        // The length test keeps size() - 4 from wrapping on short names. "ui/cat.png" is used as
        // it stands, while "cat" becomes "sprites/cat.png".
        std::string rel = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0
                              ? name
                              : "sprites/" + name + ".png";
        path = Application::contentPath() + "/" + rel;
    }
    int w = 0, h = 0, n = 0;
    std::optional<std::string> bytes = Storage::ReadFile(path);
    // The decoder takes its length as an int, so anything larger must stop here before the cast.
    if (!bytes || bytes->size() > INT_MAX) return false;
    // The final 4 asks for RGBA whatever the file holds, which the four-byte copy below relies on;
    // `n` only receives the file's own channel count.
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                                static_cast<int>(bytes->size()), &w, &h, &n, 4);
    if (!data) return false;
    int x = 0, y = 0;
    bool placed = Allocate(w, h, x, y);
    if (placed) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                // Files are stored top row first; the atlas is bottom row first.
                const unsigned char* src = &data[(static_cast<size_t>(h - 1 - j) * w + i) * 4];
                std::uint8_t* px = &pixels_[(static_cast<size_t>(y + j) * kSize + x + i) * 4];
                std::copy(src, src + 4, px);
            }
        out = Place(x, y, w, h);
    } else {
        Debug::LogWarning("Sprite " + name + " (" + std::to_string(w) + "x" + std::to_string(h) +
                          ") does not fit in the sprite atlas");
    }
    // Reached whether or not the picture fitted, so the decoder's buffer is released on both
    // paths.
    stbi_image_free(data);
    return placed;
}

// The pointer stays valid as long as the atlas, because map nodes do not move and no entry is
// erased. A call can change the pixels, so check `dirty` after the lookups of a frame.
const SpriteInfo* SpriteAtlas::Find(const std::string& name) {
    if (name.empty()) return &white_;
    auto it = sprites_.find(name);
    if (it != sprites_.end()) return &it->second;
    if (missing_.count(name)) return nullptr;
    SpriteInfo s;
    if (Generate(name, s) || LoadFile(name, s)) return &(sprites_[name] = s);
    // A failed name is not tried again by this atlas, which also limits the warning to one. A
    // "data:" picture must therefore exist before it is first asked for.
    missing_.insert(name);
    Debug::LogWarning("Sprite \"" + name +
                      "\" is neither built in nor a file in the content folder; drawn plain");
    return nullptr;
}

}  // namespace engine::sdl
