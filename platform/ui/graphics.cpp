// Graphics: images, labels, the rich-text markup and text measuring.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/backend/headless/headless_backend.h"
#include "platform/ui.h"

namespace engine {

// ============================================================================
// TEXT MEASURING
// ============================================================================

namespace {
const TextMeasurer* g_measurer = nullptr;  // null: the headless backend's
// Goes up with each SetMeasurer call. Labels store the value they were laid out with, so a change
// here makes Refresh rebuild their layout.
std::uint64_t g_measurerGeneration = 1;
}  // namespace

namespace TextMeasuring {
// Keeps the bare pointer, so the measurer has to stay alive until another one, or null, is set.
// The generation rises even for the same pointer, so setting it again makes labels measure anew.
void SetMeasurer(const TextMeasurer* measurer) {
    g_measurer = measurer;
    ++g_measurerGeneration;
}
const TextMeasurer& Measurer() {
    return g_measurer ? *g_measurer : HeadlessBackend::Get().measurer();
}
// Counts UTF-8 code points by leaving out continuation bytes, whose top two bits are 10. "é" is
// the bytes C3 A9, of which only C3 counts, giving 1. Nothing is validated, and combining marks
// count separately.
int CodePointCount(std::string_view text) {
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace TextMeasuring

// ============================================================================
// GRAPHIC
// ============================================================================

ENGINE_REGISTER(Graphic) {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
}

// Null when the object has a transform of another kind, so callers check before use.
RectTransform* Graphic::rectTransform() const {
    return dynamic_cast<RectTransform*>(&transform());
}

// White leaves colours unchanged when multiplied in, so it stands for "no selectable tints this".
Color Graphic::tint() const {
    Selectable* s = tintedBy_.get();
    return s ? s->CurrentTint() : Color::white();
}

// Multiplies the alpha of each CanvasGroup from this object up to the root: a group at 0.5 inside
// another at 0.5 gives 0.25. An ancestor without a RectTransform adds nothing, but the walk goes
// on past it.
float Graphic::GroupAlpha() const {
    float a = 1.0f;
    for (GameObject* g = &gameObject(); g; g = g->parent())
        if (auto* rt = dynamic_cast<RectTransform*>(&g->transform()))
            if (CanvasGroup* cg = rt->canvasGroup()) a *= cg->alpha;
    return a;
}

void Graphic::EmitDraw(std::vector<UiDrawItem>&, const Vector2*, float, const Rect*) const {}

// The rect keeps a single graphic, so the one enabled last takes the place.
void Graphic::OnEnable() {
    if (RectTransform* rt = rectTransform()) rt->graphic_ = this;
}

// Clears the link only while it still points here. Otherwise disabling one graphic would unhook
// another that had taken its place on the same rect.
void Graphic::OnDisable() {
    if (RectTransform* rt = rectTransform(); rt && rt->graphic_ == this) rt->graphic_ = nullptr;
}

// ============================================================================
// IMAGE
// ============================================================================

ENGINE_REGISTER(Image) {
    t.Field("sprite", &Image::sprite);
    // Not "type": that key names the component in content.
    t.Field("imageType", &Image::type);
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("fillOrigin", &Image::fillOrigin);
    t.Field("fillClockwise", &Image::fillClockwise);
    // Bound to the member itself rather than to SetFillAmount, so there is no clamping here. The
    // check below reports values out of range, and EmitDraw clamps again.
    t.Field("fillAmount", &Image::fillAmount_);
    t.Check([](const Image& img, CheckContext& ctx) {
        if (img.fillAmount_ < 0 || img.fillAmount_ > 1) ctx.Problem("fillAmount", "needs to be within 0..1");
        // A full radial fill can start from four places (0..3), every other method from two
        // (0..1).
        int maxOrigin = img.fillMethod == Image::FillMethod::Radial360 ? 3 : 1;
        if (img.fillOrigin < 0 || img.fillOrigin > maxOrigin)
            ctx.Problem("fillOrigin", "needs to be within 0.." + std::to_string(maxOrigin));
    });
}

void Image::SetFillAmount(float amount) {
    fillAmount_ = Mathf::Clamp01(amount);
}

namespace {
Vector2 LerpV(Vector2 a, Vector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
}  // namespace

// Adds at most one quad. The corners come in as bottom left, top left, top right, bottom right,
// and the cuts below rely on that order.
void Image::EmitDraw(std::vector<UiDrawItem>& out, const Vector2 corners[4], float groupAlpha,
                     const Rect* clip) const {
    Color c = drawColor();
    c.a *= groupAlpha;
    bool filled = type == Type::Filled;
    float fill = Mathf::Clamp01(fillAmount_);
    // An invisible image adds no item, and neither does a filled one at amount 0.
    if (c.a <= 0 || (filled && fill <= 0)) return;
    UiDrawItem item;
    item.kind = UiDrawItem::Kind::Quad;
    item.color = c;
    item.sprite = sprite;
    if (clip) {
        item.clip = *clip;
        item.clipped = true;
    }
    for (int i = 0; i < 4; ++i)
        item.corners[i] = corners[i];
    // At a fill of 1 nothing is cut away, so a full image goes out as the plain quad.
    if (filled && fill < 1) {
        const Vector2 bl = corners[0], tl = corners[1], tr = corners[2], br = corners[3];
        if (fillMethod == FillMethod::Horizontal) {
            // Origin 0 fills from the left, 1 from the right. A fill of 0.25 from origin 1 gives
            // u0 = 0.75 and u1 = 1, the right quarter. Corners and uv are cut by the same
            // fractions, so the sprite is cropped and not squeezed.
            float u0 = fillOrigin == 1 ? 1 - fill : 0, u1 = fillOrigin == 1 ? 1 : fill;
            item.corners[0] = LerpV(bl, br, u0);
            item.corners[1] = LerpV(tl, tr, u0);
            item.corners[2] = LerpV(tl, tr, u1);
            item.corners[3] = LerpV(bl, br, u1);
            item.uv = {u0, 0, u1, 1};
        } else if (fillMethod == FillMethod::Vertical) {
            // The same cut along the height: origin 0 fills from the bottom, 1 from the top. A
            // fill of 0.25 from origin 1 keeps 0.75..1, the top quarter.
            float v0 = fillOrigin == 1 ? 1 - fill : 0, v1 = fillOrigin == 1 ? 1 : fill;
            item.corners[0] = LerpV(bl, tl, v0);
            item.corners[1] = LerpV(bl, tl, v1);
            item.corners[2] = LerpV(br, tr, v1);
            item.corners[3] = LerpV(br, tr, v0);
            item.uv = {0, v0, 1, v1};
        } else {
            // A radial cut is not a rectangle, so the quad keeps its full corners and the fill
            // settings travel with the item for whoever draws it.
            item.radialFill = true;
            item.fillAmount = fill;
            item.fillOrigin = fillOrigin;
            item.fillClockwise = fillClockwise;
        }
    }
    out.push_back(std::move(item));
}

// ============================================================================
// RICH TEXT
// ============================================================================

namespace {

std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& ch : r)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return r;
}

// Takes off one matching pair of quotes. The size test keeps a lone quote character from counting
// as both ends. Mismatched quotes stay as they are.
std::string Unquote(std::string_view v) {
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// Matches exactly, so the caller lowers the name first. On a miss, out is left untouched.
bool NamedColor(const std::string& name, Color& out) {
    struct Named {
        const char* name;
        Color c;
    };
    static const Named table[] = {
        {"red", {1, 0, 0, 1}},       {"green", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},      {"yellow", {1, 1, 0, 1}},
        {"white", {1, 1, 1, 1}},     {"black", {0, 0, 0, 1}},
        {"orange", {1, 0.5f, 0, 1}}, {"purple", {0.627f, 0.125f, 0.941f, 1}},
    };
    for (const Named& n : table)
        if (name == n.name) {
            out = n.c;
            return true;
        }
    return false;
}

// A leading # means hex, anything else is looked up as a name. False makes Parse treat the whole
// tag as ordinary text.
bool ParseColorValue(std::string_view value, Color& out) {
    std::string v = Unquote(value);
    if (!v.empty() && v[0] == '#') return Color::FromHex(v, out);
    return NamedColor(Lower(v), out);
}

}  // namespace

namespace RichText {

// One pass that gathers characters into the current run and closes it whenever a tag changes the
// style. The text without tags goes to plain, and each link also collects its own text. A tag that
// is not recognised stays visible as written.
ParsedText Parse(std::string_view markup, Color baseColor) {
    ParsedText result;
    std::vector<Color> colorStack;
    TextRun current;
    current.color = baseColor;
    // Only the text is cleared; the style carries over to the next run. Empty runs are not stored,
    // so "<b></b>" leaves none.
    auto flush = [&] {
        if (!current.text.empty()) {
            result.runs.push_back(current);
            current.text.clear();
        }
    };
    // The flush has to come first, or text gathered before the tag would take the new style.
    auto restyle = [&](auto&& change) {
        flush();
        change(current);
    };
    size_t i = 0;
    while (i < markup.size()) {
        char ch = markup[i];
        if (ch == '<') {
            // A < with no > after it is plain text. In "1 < 2 <b>x</b>" the first candidate tag is
            // " 2 <b", which is not handled. Just the < is then emitted and the scan moves on by
            // one character, so the real <b> is still found.
            size_t close = markup.find('>', i + 1);
            if (close != std::string_view::npos) {
                std::string_view tag = markup.substr(i + 1, close - i - 1);
                std::string lower = Lower(tag);
                bool handled = true;
                Color c;
                if (!tag.empty() && tag[0] == '#' && Color::FromHex(std::string(tag), c)) {
                    colorStack.push_back(current.color);
                    restyle([&](TextRun& r) { r.color = c; });
                } else if (lower.rfind("color=", 0) == 0 && ParseColorValue(tag.substr(6), c)) {
                    // Saves the colour being left, so that nested colours return to the enclosing
                    // one when they close.
                    colorStack.push_back(current.color);
                    restyle([&](TextRun& r) { r.color = c; });
                } else if (lower == "/color") {
                    // A closing tag without an opening one falls back to the base colour.
                    Color back = baseColor;
                    if (!colorStack.empty()) {
                        back = colorStack.back();
                        colorStack.pop_back();
                    }
                    restyle([&](TextRun& r) { r.color = back; });
                } else if (lower.rfind("link=", 0) == 0) {
                    // The text starts empty and fills as characters arrive. Runs refer to the link
                    // by its index in this list.
                    result.links.push_back(TextLink{Unquote(tag.substr(5)), ""});
                    int index = static_cast<int>(result.links.size()) - 1;
                    restyle([&](TextRun& r) { r.link = index; });
                } else if (lower == "/link") {
                    // Links do not nest: a second opening tag replaces the first, and a closing
                    // tag ends linking altogether.
                    restyle([&](TextRun& r) { r.link = -1; });
                } else if (lower == "b" || lower == "/b") {
                    // Bold is a flag and not a count, so in "<b><b>x</b>y" the y is no longer
                    // bold. Italic works the same way.
                    bool on = lower == "b";
                    restyle([&](TextRun& r) { r.bold = on; });
                } else if (lower == "i" || lower == "/i") {
                    bool on = lower == "i";
                    restyle([&](TextRun& r) { r.italic = on; });
                } else {
                    handled = false;
                }
                if (handled) {
                    i = close + 1;
                    continue;
                }
            }
        }
        current.text.push_back(ch);
        result.plain.push_back(ch);
        if (current.link >= 0) result.links[current.link].text.push_back(ch);
        ++i;
    }
    flush();
    return result;
}

}  // namespace RichText

// ============================================================================
// LABELS
// ============================================================================

ENGINE_REGISTER(TextGraphic) {
    t.Field("text", &TextGraphic::text);
    t.Field("fontSize", &TextGraphic::fontSize);
    t.Field("alignment", &TextGraphic::alignment);
    t.Field("enableWordWrapping", &TextGraphic::enableWordWrapping);
    t.Check([](const TextGraphic& g, CheckContext& ctx) {
        // Written as a negation so that NaN is reported too.
        if (!(g.fontSize > 0)) ctx.Problem("fontSize", "needs to be above 0");
    });
}

ENGINE_REGISTER(Text) {}

ENGINE_REGISTER(TextMeshProUGUI) {
    t.Field("richText", &TextMeshProUGUI::richText);
}

namespace {

// A stretch of a token that lies in one run; run is an index into the parsed runs, where its style
// is found.
struct Segment {
    int run;
    std::string text;
};
// The unit of wrapping. A word can span several runs: "un<b>do</b>" is one word of two segments,
// so a change of style inside it gives no place to break.
struct Token {
    enum Kind { Word, Space, Newline } kind;
    std::vector<Segment> segments;
};

// Splits the runs into words, spaces and line breaks, joining neighbours of the same kind across
// runs. A tab becomes a single space.
std::vector<Token> Tokenize(const ParsedText& parsed) {
    std::vector<Token> tokens;
    auto add = [&](Token::Kind kind, int run, char ch) {
        // Line breaks are not joined, so two in a row make two tokens and leave a blank line
        // between them.
        bool extend = !tokens.empty() && tokens.back().kind == kind && kind != Token::Newline;
        if (!extend) tokens.push_back(Token{kind, {}});
        auto& segs = tokens.back().segments;
        if (segs.empty() || segs.back().run != run) segs.push_back(Segment{run, {}});
        segs.back().text.push_back(ch);
    };
    for (int r = 0; r < static_cast<int>(parsed.runs.size()); ++r)
        for (char ch : parsed.runs[r].text) {
            if (ch == '\n')
                add(Token::Newline, r, ch);
            else if (ch == ' ' || ch == '\t')
                add(Token::Space, r, ' ');
            else
                add(Token::Word, r, ch);
        }
    return tokens;
}

}  // namespace

// Brings parsed_ and layout_ up to date. The accessors and drawing call it first, so an unchanged
// label costs just the comparison below. A rebuild parses, splits into tokens, breaks lines, then
// positions the runs.
void TextGraphic::Refresh() const {
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    float scale = rt ? std::fabs(rt->lossyScale().y) : 1.0f;
    // The scale is divided by below, so a collapsed or NaN scale is replaced with 1.
    if (!(scale > 0)) scale = 1.0f;
    Vector2 size = r.size();
    int align = static_cast<int>(alignment);
    if (cachedText_ == text && cachedFontSize_ == fontSize && cachedScale_ == scale && cachedSize_ == size &&
        cachedColor_ == color && cachedAlign_ == align && cachedWrap_ == enableWordWrapping &&
        cachedMeasurer_ == g_measurerGeneration)
        return;
    cachedText_ = text;
    cachedFontSize_ = fontSize;
    cachedScale_ = scale;
    cachedSize_ = size;
    cachedColor_ = color;
    cachedAlign_ = align;
    cachedWrap_ = enableWordWrapping;
    cachedMeasurer_ = g_measurerGeneration;

    if (richTextEnabled()) {
        // The label's colour is written into the runs here, which is why a new colour counts as a
        // change above.
        parsed_ = RichText::Parse(text, color);
    } else {
        parsed_ = ParsedText{};
        if (!text.empty()) parsed_.runs.push_back(TextRun{text, color, false, false, -1});
        parsed_.plain = text;
    }

    // Measure at the pixel size the text is drawn at, lay out in local units.
    const TextMeasurer& m = TextMeasuring::Measurer();
    // With a font size of 20 and a scale of 2, text is measured at 40 pixels, and a measured width
    // of 90 becomes 45 local units.
    float px = fontSize * scale;
    auto width = [&](const Segment& s) { return m.Width(s.text, px, parsed_.runs[s.run].bold) / scale; };
    float lineH = m.LineHeight(px) / scale;
    float ascent = m.Ascent(px) / scale;

    // segs and widths run in parallel, so both must grow and shrink together.
    struct Line {
        std::vector<Segment> segs;
        std::vector<float> widths;
        float width = 0;      // without trailing spaces
        float fullWidth = 0;  // with them
    };
    std::vector<Line> lines(1);
    auto place = [&](const Token& tok) {
        for (const Segment& s : tok.segments) {
            float w = width(s);
            Line& l = lines.back();
            l.segs.push_back(s);
            l.widths.push_back(w);
            l.fullWidth += w;
        }
        // Spaces raise only fullWidth. The next word then brings width level with it, so spaces
        // between words count and trailing ones do not.
        if (tok.kind == Token::Word) lines.back().width = lines.back().fullWidth;
    };
    for (const Token& tok : Tokenize(parsed_)) {
        if (tok.kind == Token::Newline) {
            for (size_t k = 0; k < tok.segments[0].text.size(); ++k)
                lines.emplace_back();
            continue;
        }
        if (tok.kind == Token::Space) {
            // The first line keeps its leading spaces. With wrapping on, later lines drop theirs,
            // including those after an explicit line break.
            if (lines.back().segs.empty() && lines.size() > 1 && enableWordWrapping) {
                // Spaces that a wrap moved to the start of a line are not shown.
                continue;
            }
            place(tok);
            continue;
        }
        float w = 0;
        for (const Segment& s : tok.segments)
            w += width(s);
        Line& l = lines.back();
        // With 100 units available and 60 used, a word of 45 wraps and one of 40 stays. Asking for
        // width above 0 lets a word wider than the label stand on a line by itself. The small
        // slack keeps rounding from wrapping text that just fits.
        if (enableWordWrapping && l.width > 0 && l.fullWidth + w > size.x + 1e-3f) {
            // Drop the trailing spaces of the full line, then start a new one.
            while (!l.segs.empty() && l.segs.back().text.find_first_not_of(' ') == std::string::npos) {
                l.fullWidth -= l.widths.back();
                l.segs.pop_back();
                l.widths.pop_back();
            }
            // May move the lines in memory, so l must not be used after this. place() looks up the
            // last line afresh.
            lines.emplace_back();
        }
        place(tok);
    }

    layout_ = TextLayout{};
    layout_.fontSize = fontSize;
    layout_.lineCount = static_cast<int>(lines.size());
    float totalH = lineH * static_cast<float>(lines.size());
    float maxW = 0;
    for (const Line& l : lines)
        maxW = std::fmax(maxW, l.width);
    layout_.preferredSize = {maxW, totalH};
    // Without runs there is still one empty line in the list, so the count and size are set to
    // zero here.
    if (parsed_.runs.empty()) {
        layout_.lineCount = 0;
        layout_.preferredSize = {};
        return;
    }

    // For example, an alignment of 5 gives row 1 and column 2: middle right.
    int row = align / 3;  // 0 top, 1 middle, 2 bottom
    int col = align % 3;  // 0 left, 1 centre, 2 right
    // Y points up. Centring a block 40 high in a rect 100 high puts its top 30 below the upper
    // edge. A block taller than the rect sticks out equally above and below.
    float top = row == 0 ? r.yMax() : (row == 1 ? r.yMax() - (r.height - totalH) * 0.5f : r.yMin() + totalH);
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        float lineTop = top - lineH * static_cast<float>(li);
        float x = col == 0 ? r.xMin() : (col == 1 ? r.center().x - l.width * 0.5f : r.xMax() - l.width);
        for (size_t k = 0; k < l.segs.size(); ++k) {
            const Segment& s = l.segs[k];
            float w = l.widths[k];
            if (!layout_.runs.empty()) {
                TextLayoutRun& prev = layout_.runs.back();
                // Joins words and spaces of one run into a single piece when they touch on the
                // same line, so they are drawn together. The baselines can be compared exactly
                // because pieces of a line compute them from the same values.
                if (prev.run == s.run && prev.baseline == lineTop - ascent &&
                    std::fabs(prev.box.xMax() - x) < 1e-4f) {
                    prev.text += s.text;
                    prev.box.width += w;
                    x += w;
                    continue;
                }
            }
            layout_.runs.push_back(
                TextLayoutRun{s.run, s.text, Rect{x, lineTop - lineH, w, lineH}, lineTop - ascent});
            x += w;
        }
    }
}

// The reference is to the cache, so its contents are replaced when a later Refresh rebuilds.
const ParsedText& TextGraphic::parsed() const {
    Refresh();
    return parsed_;
}

const TextLayout& TextGraphic::layout() const {
    Refresh();
    return layout_;
}

namespace {
// The minimum and maximum put the corners back in order after a negative scale, which would
// otherwise give a negative width or height.
Rect LocalBoxToScreen(const RectTransform* rt, const Rect& box) {
    const Matrix4x4& m = rt->localToWorldMatrix();
    Vector3 a = m.MultiplyPoint3x4({box.xMin(), box.yMin(), 0});
    Vector3 b = m.MultiplyPoint3x4({box.xMax(), box.yMax(), 0});
    float x0 = std::fmin(a.x, b.x), x1 = std::fmax(a.x, b.x), y0 = std::fmin(a.y, b.y),
          y1 = std::fmax(a.y, b.y);
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

// A link that wraps over two lines gives two rectangles in screen space. A link index that does
// not occur gives an empty list.
std::vector<Rect> TextGraphic::LinkRegions(int linkIndex) const {
    std::vector<Rect> out;
    RectTransform* rt = rectTransform();
    if (!rt) return out;
    Refresh();
    float lastBaseline = 0;
    bool have = false;
    for (const TextLayoutRun& lr : layout_.runs) {
        if (parsed_.runs[lr.run].link != linkIndex) continue;
        if (lr.text.find_first_not_of(' ') == std::string::npos) continue;
        Rect s = LocalBoxToScreen(rt, lr.box);
        // Runs are laid out line by line, so pieces on one line follow each other and comparing
        // with the last baseline is enough.
        if (have && lr.baseline == lastBaseline) {
            // One rectangle per line: join the pieces of a line.
            Rect& o = out.back();
            float x0 = std::fmin(o.xMin(), s.xMin()), x1 = std::fmax(o.xMax(), s.xMax());
            o = Rect{x0, o.y, x1 - x0, o.height};
        } else {
            out.push_back(s);
        }
        lastBaseline = lr.baseline;
        have = true;
    }
    return out;
}

int TextGraphic::FindIntersectingLink(Vector2 screenPoint) const {
    RectTransform* rt = rectTransform();
    if (!rt) return -1;
    Refresh();
    // The point is brought into local units, where the layout boxes live, instead of converting
    // each box to the screen.
    Vector2 local = rt->ScreenToLocalPoint(screenPoint);
    for (const TextLayoutRun& lr : layout_.runs) {
        int link = parsed_.runs[lr.run].link;
        if (link < 0) continue;
        const Rect& b = lr.box;
        if (local.x >= b.xMin() && local.x <= b.xMax() && local.y >= b.yMin() && local.y <= b.yMax())
            return link;
    }
    return -1;
}

// Ignores the corners passed in, since each laid-out run has a box of its own and becomes a
// separate item.
void TextGraphic::EmitDraw(std::vector<UiDrawItem>& out, const Vector2*, float groupAlpha,
                           const Rect* clip) const {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Refresh();
    Color tinted = tint();
    float scale = std::fabs(rt->lossyScale().y);
    for (const TextLayoutRun& lr : layout_.runs) {
        if (lr.text.find_first_not_of(' ') == std::string::npos) continue;
        const TextRun& run = parsed_.runs[lr.run];
        // The run's colour already holds the label's colour or that of a tag, so only the tint is
        // multiplied in.
        Color c = run.color * tinted;
        c.a *= groupAlpha;
        if (c.a <= 0) continue;
        UiDrawItem item;
        item.kind = UiDrawItem::Kind::Text;
        item.color = c;
        item.text = lr.text;
        item.box = LocalBoxToScreen(rt, lr.box);
        item.baseline = rt->TransformPoint({lr.box.x, lr.baseline, 0}).y;
        // The layout is in local units, so the font size is scaled back to the size on screen.
        item.fontSize = layout_.fontSize * scale;
        item.bold = run.bold;
        item.italic = run.italic;
        if (clip) {
            item.clip = *clip;
            item.clipped = true;
        }
        item.corners[0] = {item.box.xMin(), item.box.yMin()};
        item.corners[1] = {item.box.xMin(), item.box.yMax()};
        item.corners[2] = {item.box.xMax(), item.box.yMax()};
        item.corners[3] = {item.box.xMax(), item.box.yMin()};
        out.push_back(std::move(item));
    }
}

// A label takes clicks only while its markup contains a link. parsed() refreshes first, so the
// answer follows the current text.
bool TextMeshProUGUI::AcceptsClicks() const {
    return richText && !parsed().links.empty();
}

void TextMeshProUGUI::OnPointerClick(const PointerEventData* data) {
    if (!data) return;
    int link = FindIntersectingLink(data->position);
    if (link < 0) return;
    // A copy, because a click handler may change the text, and the next refresh would then replace
    // the list of links.
    std::string id = parsed().links[static_cast<size_t>(link)].id;
    onLinkClicked(id);
}

}  // namespace engine
