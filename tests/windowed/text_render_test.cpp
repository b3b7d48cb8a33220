// Text through SDL2_ttf: Russian and Latin labels have ink in every glyph's box,
// the measurer the labels lay out with is the font's own, and markup colours runs.
#include <algorithm>
#include <set>

#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/sdl/text.h"
#include "windowed/offscreen.h"
#include "windowed/support.h"

using namespace engine;
using namespace windowed_test;

namespace {

class TextRender : public Offscreen {
protected:
    void SetUp() override { Open(900, 200); }
    // Builds a fresh canvas per call, with a 10 pixel margin inside the 900 x 200 window. Both
    // text components come back as their common base, so a test sets them up alike and `rich`
    // alone picks the one used for markup.
    TextGraphic* Label(const std::string& text, float size, bool rich = false) {
        GameObject* c = AddCanvas();
        GameObject* go = AddWidget(c, "Label", 10, 10, 880, 180);
        TextGraphic* t = rich ? static_cast<TextGraphic*>(go->AddComponent<TextMeshProUGUI>())
                              : static_cast<TextGraphic*>(go->AddComponent<Text>());
        t->text = text;
        t->fontSize = size;
        t->color = Color::white();
        t->alignment = TextAlignmentOptions::Left;
        return t;
    }
};

// Pixel bounds with y growing upwards; x1 and y1 are exclusive, as the loops that read them stop
// before them.
struct GlyphBox {
    std::string letter;
    int x0, y0, x1, y1;
};

// Every visible glyph's box, from the draw list's runs and the installed measurer.
std::vector<GlyphBox> GlyphBoxes() {
    std::vector<GlyphBox> out;
    // The draw list is that of the last frame run, so a test must run a frame after changing its
    // label and before asking for boxes.
    const TextMeasurer& m = TextMeasuring::Measurer();
    for (const UiDrawItem& item : Engine::Current().System<UiSystem>().drawList()) {
        if (item.kind != UiDrawItem::Kind::Text) continue;
        float pen = item.box.xMin();
        for (size_t i = 0; i < item.text.size();) {
            size_t start = i;
            // Moves i past one whole UTF-8 character. A Cyrillic letter takes two bytes, so for
            // "Съ" the first turn cuts bytes 0 to 2; stepping by single bytes would measure broken
            // halves.
            sdl::TextRenderer::NextCodePoint(item.text, i);
            std::string letter = item.text.substr(start, i - start);
            float adv = m.Width(letter, item.fontSize, item.bold);
            // Spaces, commas and full stops get no box, having little or no ink to find, but the
            // pen still moves past them to keep later boxes in place.
            if (letter != " " && letter != "," && letter != ".")
                out.push_back({letter, static_cast<int>(pen),
                               static_cast<int>(item.baseline - 0.25f * item.fontSize),
                               static_cast<int>(pen + adv + 1),
                               static_cast<int>(item.baseline + m.Ascent(item.fontSize))});
            pen += adv;
        }
    }
    return out;
}

// Flattens the box into one string, row by row from the bottom, so two glyphs can be compared as
// set keys. The brightest channel decides, so pure red text counts as ink just as white does. The
// box is clipped to the picture, and one wholly outside it gives an empty mask and no lit pixels.
std::string InkOf(const PixelImage& img, const GlyphBox& b, int& lit) {
    std::string mask;
    lit = 0;
    for (int y = std::max(0, b.y0); y < std::min(img.height, b.y1); ++y)
        for (int x = std::max(0, b.x0); x < std::min(img.width, b.x1); ++x) {
            Color c = PixelAt(img, x, y);
            bool on = std::max({c.r, c.g, c.b}) > 0.35f;
            lit += on;
            mask += on ? '#' : '.';
        }
    return mask;
}

TEST_F(TextRender, EveryGlyphOfARussianLabelHasInk) {
    const std::string text = "Съешь же ещё этих мягких французских булок, да выпей чаю";
    Label(text, 36);
    engine->Frame(1.0 / 60.0);
    PixelImage img = Shot();
    std::vector<GlyphBox> boxes = GlyphBoxes();
    // The sentence has 46 letters once spaces and the comma are left out. The check also keeps the
    // loop below from passing on an empty list and back() from being called on one.
    ASSERT_GE(boxes.size(), 40u);
    std::set<std::string> letters, patterns;
    for (const GlyphBox& b : boxes) {
        int lit = 0;
        std::string mask = InkOf(img, b, lit);
        EXPECT_GT(lit, 4) << "no ink for " << b.letter << " at " << b.x0 << ".." << b.x1;
        // Only a letter's first occurrence adds its mask: a repeat may sit at another fraction of
        // a pixel and give a second pattern, which would hide a pair of letters that look the
        // same. With 34 different characters here, 34 * 9 / 10 asks for at least 30 patterns.
        if (letters.insert(b.letter).second) patterns.insert(mask);
    }
    // Missing glyphs would all draw the same empty box; real letters differ.
    EXPECT_GE(patterns.size(), letters.size() * 9 / 10);
    // And nothing is drawn past the end of the text on its last line.
    int after = 0;
    // Starts 4 pixels past the last box, so that the soft edge of the last letter is not taken for
    // stray ink, and runs to the window's right edge.
    GlyphBox tail{"", boxes.back().x1 + 4, boxes.back().y0, 900, boxes.back().y1};
    InkOf(img, tail, after);
    EXPECT_EQ(after, 0);
}

TEST_F(TextRender, TheMeasurerIsTheFontsAndWiderForBold) {
    const TextMeasurer& m = TextMeasuring::Measurer();
    // A null cast shows that the fixed-advance measurer is not the one installed; with it, the
    // widths below would say nothing about the real font.
    EXPECT_EQ(dynamic_cast<const FixedAdvanceMeasurer*>(&m), nullptr);
    float narrow = m.Width("iiii", 40, false), wide = m.Width("WWWW", 40, false);
    EXPECT_GT(wide, narrow * 2);  // a proportional font
    EXPECT_GT(m.Width("Привет", 40, true), m.Width("Привет", 40, false));
    // Twice the size should give twice the width; the 2 pixels allow for rounding of the advances.
    EXPECT_NEAR(m.Width("Привет", 80, false), 2 * m.Width("Привет", 40, false), 2.0f);
    EXPECT_GT(m.LineHeight(40), 40);
    EXPECT_GT(m.Ascent(40), 25);
    EXPECT_LT(m.Ascent(40), m.LineHeight(40));
}

TEST_F(TextRender, RichTextColoursItsRuns) {
    Label("<#ff0000>КРАСНЫЙ</color> <#00ff00>ЗЕЛЁНЫЙ</color>", 48, true);
    engine->Frame(1.0 / 60.0);
    PixelImage img = Shot();
    int red = 0, green = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            Color c = PixelAt(img, x, y);
            // The second condition keeps white and yellow pixels out of both counts, so a label
            // drawn without its markup colours scores nothing.
            red += c.r > 0.5f && c.g < 0.2f;
            green += c.g > 0.5f && c.r < 0.2f;
        }
    EXPECT_GT(red, 200);
    EXPECT_GT(green, 200);
    // Red comes first, left of the green run.
    std::vector<GlyphBox> boxes = GlyphBoxes();
    ASSERT_FALSE(boxes.empty());
    // Sums the lit pixels without clipping to the picture, so the boxes must lie inside it.
    auto inkColour = [&](const GlyphBox& b) {
        Color sum{0, 0, 0, 0};
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x) {
                Color c = PixelAt(img, x, y);
                if (std::max({c.r, c.g, c.b}) > 0.35f) sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, 0};
            }
        return sum;
    };
    // The first and last boxes belong to the two differently coloured words. The factor of 4
    // leaves room for blended edges but not for a swapped or missing colour.
    Color first = inkColour(boxes.front()), last = inkColour(boxes.back());
    EXPECT_GT(first.r, first.g * 4);
    EXPECT_GT(last.g, last.r * 4);
}

}  // namespace
