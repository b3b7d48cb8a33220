// Rich-text markup, text layout with the headless measurer, and tappable links.
#include "platform/backend/headless/headless_backend.h"
#include "tests/ui/ui_fixture.h"

using namespace uitest;

namespace {

// A grey that none of the tags below produce, so a run that fell back to the base colour can be
// told from one that a tag coloured.
const Color kBase{0.2f, 0.2f, 0.2f, 1};
const Color kLinkBlue{0, 0x99 / 255.0f, 1, 1};

// One stretch of text with a single colour and link state. `link` is an index into the links in
// the order they open, or -1 outside a link, so a second link in the same string has index 1.
struct ExpectedRun {
    std::string text;
    Color color;
    int link;
};

// `name` ends up in the test's name, so each row needs a unique one made of letters, digits and
// underscores. `linkIds` lists the targets in the order that the runs' link indices refer to.
struct MarkupCase {
    const char* name;
    const char* markup;
    std::vector<ExpectedRun> runs;
    std::vector<std::string> linkIds;
};

// The rows pin where runs break as well as their colours. In the nested row the first closing tag
// uncovers red again, so "c" is red, and the second uncovers the base colour for "d". A closing
// tag with nothing open leaves the base colour in place. Text that is no valid tag stays in the
// run with its brackets, and does not split it.
const MarkupCase kMarkupCases[] = {
    {"plain", "Hello world", {{"Hello world", kBase, -1}}, {}},
    {"short_hex", "a<#ff0000>b</color>c", {{"a", kBase, -1}, {"b", Color::red(), -1}, {"c", kBase, -1}}, {}},
    {"color_tag_hex", "<color=#00ff00>go</color>", {{"go", Color::green(), -1}}, {}},
    {"color_tag_name", "<color=red>stop</color>!", {{"stop", Color::red(), -1}, {"!", kBase, -1}}, {}},
    {"color_tag_quoted", "<color=\"#0000ff\">x</color>", {{"x", Color::blue(), -1}}, {}},
    {"nested_colours_pop_in_order",
     "<#ff0000>a<#00ff00>b</color>c</color>d",
     {{"a", Color::red(), -1}, {"b", Color::green(), -1}, {"c", Color::red(), -1}, {"d", kBase, -1}},
     {}},
    {"stray_close_goes_back_to_base", "</color>x", {{"x", kBase, -1}}, {}},
    {"policy_link_after_text",
     "We care. <link=https://example.org/privacy><#0099ff>Privacy Policy</color></link>",
     {{"We care. ", kBase, -1}, {"Privacy Policy", kLinkBlue, 0}},
     {"https://example.org/privacy"}},
    {"policy_link_first_then_space",
     "<link=https://example.org/p?a=1&b=2><#0099ff>Policy</color></link> text",
     {{"Policy", kLinkBlue, 0}, {" text", kBase, -1}},
     {"https://example.org/p?a=1&b=2"}},
    {"quoted_link",
     "<link=\"id_1\">one</link> <link='id_2'>two</link>",
     {{"one", kBase, 0}, {" ", kBase, -1}, {"two", kBase, 1}},
     {"id_1", "id_2"}},
    {"unknown_tag_is_text", "<foo>bar", {{"<foo>bar", kBase, -1}}, {}},
    {"broken_colour_is_text", "<#zz>x", {{"<#zz>x", kBase, -1}}, {}},
    {"unclosed_bracket_is_text", "a < b", {{"a < b", kBase, -1}}, {}},
    {"upper_case_tags", "<COLOR=RED>x</COLOR>", {{"x", Color::red(), -1}}, {}},
};

class MarkupTable : public ::testing::TestWithParam<MarkupCase> {};

}  // namespace

// Both counts are asserted before any indexing, so a wrong number of runs or links ends the case
// instead of reading past the end of a vector.
TEST_P(MarkupTable, Parses) {
    const MarkupCase& c = GetParam();
    ParsedText p = RichText::Parse(c.markup, kBase);
    ASSERT_EQ(p.runs.size(), c.runs.size());
    std::string plain;
    for (size_t i = 0; i < c.runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.runs[i].text, c.runs[i].text);
        // Colours are compared with a tolerance because the parser turns hex digits into floats.
        // Alpha is left out of the comparison.
        EXPECT_NEAR(p.runs[i].color.r, c.runs[i].color.r, 1e-3f);
        EXPECT_NEAR(p.runs[i].color.g, c.runs[i].color.g, 1e-3f);
        EXPECT_NEAR(p.runs[i].color.b, c.runs[i].color.b, 1e-3f);
        EXPECT_EQ(p.runs[i].link, c.runs[i].link);
        // Joining the expected runs gives the text without its markup, which `plain` has to match,
        // so the table needs no separate column for it.
        plain += c.runs[i].text;
    }
    EXPECT_EQ(p.plain, plain);
    ASSERT_EQ(p.links.size(), c.linkIds.size());
    for (size_t i = 0; i < c.linkIds.size(); ++i)
        EXPECT_EQ(p.links[i].id, c.linkIds[i]);
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkupTable, ::testing::ValuesIn(kMarkupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The spaces between the tags are runs of their own: "big" is run 0, the plain space run 1 and
// "slanted" run 2. The colour tag splits the link into two runs, yet its text is still the joined
// "go now".
TEST(RichText, BoldAndItalicAndLinkText) {
    ParsedText p = RichText::Parse("<b>big</b> <i>slanted</i> <link=x>go <#ff0000>now</color></link>", kBase);
    ASSERT_GE(p.runs.size(), 4u);
    EXPECT_TRUE(p.runs[0].bold);
    EXPECT_FALSE(p.runs[1].bold);
    EXPECT_TRUE(p.runs[2].italic);
    ASSERT_EQ(p.links.size(), 1u);
    EXPECT_EQ(p.links[0].text, "go now");
}

// The Cyrillic word has six letters but takes twelve bytes in UTF-8. At size 20 each code point is
// 10 wide, so the width is 60; counting bytes would give 120.
TEST(TextMeasuring, CountsCodePointsNotBytes) {
    FixedAdvanceMeasurer m;
    EXPECT_EQ(TextMeasuring::CodePointCount("Привет"), 6);
    EXPECT_FLOAT_EQ(m.Width("Привет", 20, false), 60);
    EXPECT_FLOAT_EQ(m.Width("Hi", 20, false), 20);
}

namespace {

class LabelTest : public UiFixture {
protected:
    // A 400x100 label at (100, 500) (lower-left), font size 20: 10 units per character,
    // lines 25 units high, baseline 20 below the top of a line.
    TextMeshProUGUI* MakeLabel(const std::string& text,
                               TextAlignmentOptions align = TextAlignmentOptions::TopLeft) {
        // Zero anchors and a zero pivot make the position the label's lower-left corner, so its
        // top edge is at 500 + 100 = 600 and its first line covers 575 to 600.
        RectTransform* rt = MakeRect("Label", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 500}, {400, 100});
        auto* label = rt->gameObject().AddComponent<TextMeshProUGUI>();
        label->fontSize = 20;
        label->alignment = align;
        label->text = text;
        return label;
    }
};

}  // namespace

TEST_F(LabelTest, LinkRegionIsWhereItsWordsAre) {
    TextMeshProUGUI* label =
        MakeLabel("Read the <link=https://example.org><#0099ff>policy</color></link> now");
    std::vector<Rect> regions = label->LinkRegions(0);
    ASSERT_EQ(regions.size(), 1u);
    // "Read the " is 9 characters: the link starts 90 units in, on the first line.
    ExpectRectNear(regions[0], {190, 575, 60, 25});
    // The first point lies inside the link, which spans x 190 to 250. The second is on the same
    // line but over the plain words before it, and -1 means no link there.
    EXPECT_EQ(label->FindIntersectingLink({220, 590}), 0);
    EXPECT_EQ(label->FindIntersectingLink({150, 590}), -1);
}

TEST_F(LabelTest, TappingALinkReportsItsAddress) {
    TextMeshProUGUI* label =
        MakeLabel("Read the <link=https://example.org><#0099ff>policy</color></link> now");
    std::vector<std::string> opened;
    label->onLinkClicked.Add([&](const std::string& id) { opened.push_back(id); });
    // Two taps and a single recorded id show that the callback fires for the link's own region and
    // not for the whole label.
    Tap(220, 590);
    Tap(120, 590);  // on the label, not on the link
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.org");
}

TEST_F(LabelTest, WrappedLinkHasOneRegionPerLine) {
    // 400 units hold 40 characters; the link's second word goes to the next line.
    TextMeshProUGUI* label = MakeLabel("aaaaaaaaaa bbbbbbbbbb cccccccc <link=l>dddddd eeeeeeeeee</link> f");
    const TextLayout& layout = label->layout();
    EXPECT_EQ(layout.lineCount, 2);
    std::vector<Rect> regions = label->LinkRegions(0);
    ASSERT_EQ(regions.size(), 2u);
    // 31 characters come before the link, so it starts 310 in. "dddddd" ends at character 37, and
    // the next word with its space would reach 48, past the 40 that fit. The region is 60 wide, so
    // the space at the break is not part of it.
    ExpectRectNear(regions[0], {100 + 310, 575, 60, 25});
    ExpectRectNear(regions[1], {100, 550, 100, 25});
}

TEST_F(LabelTest, AlignmentPlacesLines) {
    struct Case {
        TextAlignmentOptions align;
        Rect firstRun;
    };
    // "abcd" is 40 wide and 25 high. Centred, it starts at 100 + (400 - 40) / 2 = 280 and 500 +
    // (100 - 25) / 2 = 537.5. At the bottom right it starts at 500 - 40 = 460.
    const Case cases[] = {
        {TextAlignmentOptions::TopLeft, {100, 575, 40, 25}},
        {TextAlignmentOptions::Center, {280, 537.5f, 40, 25}},
        {TextAlignmentOptions::BottomRight, {460, 500, 40, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        TextMeshProUGUI* label = MakeLabel("abcd", c.align);
        std::vector<UiDrawItem> items;
        label->EmitDraw(items, nullptr, 1, nullptr);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].kind, UiDrawItem::Kind::Text);
        ExpectRectNear(items[0].box, c.firstRun);
        EXPECT_NEAR(items[0].baseline, c.firstRun.yMax() - 20, 1e-3f);
        EXPECT_FLOAT_EQ(items[0].fontSize, 20);
        // Each row builds its own label at the same place, so the old one goes before the next is
        // made.
        DestroyImmediate(&label->gameObject());
    }
}

// The plain `Text` component keeps the tag as characters, in one run, where the label class used
// in the other tests would take it as a colour.
TEST_F(LabelTest, PlainLabelsShowMarkupAsWritten) {
    RectTransform* rt = MakeRect("Plain", nullptr, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 100});
    auto* label = rt->gameObject().AddComponent<Text>();
    label->text = "<#ff0000>x";
    ASSERT_EQ(label->parsed().runs.size(), 1u);
    EXPECT_EQ(label->parsed().runs[0].text, "<#ff0000>x");
}

TEST_F(LabelTest, AReplacedMeasurerLaysOutAgain) {
    // Advances a full font size per code point, twice the default measurer's half, so a stale
    // layout shows up as a wrong width.
    struct Wide : FixedAdvanceMeasurer {
        float Width(std::string_view text, float px, bool) const override {
            return float(TextMeasuring::CodePointCount(text)) * px;
        }
    } wide;
    TextMeshProUGUI* label = MakeLabel("<link=a>ab</link>");
    ExpectRectNear(label->LinkRegions(0)[0], {100, 575, 20, 25});
    // Neither the text nor the frame changes between these checks, so the label itself has to
    // notice the new measurer and drop its old layout. Passing null brings the default widths
    // back, and it must happen before `wide`, a local, goes out of scope.
    TextMeasuring::SetMeasurer(&wide);
    ExpectRectNear(label->LinkRegions(0)[0], {100, 575, 40, 25});
    TextMeasuring::SetMeasurer(nullptr);
    ExpectRectNear(label->LinkRegions(0)[0], {100, 575, 20, 25});
}

TEST_F(LabelTest, ScaledCanvasMeasuresAtPixelSize) {
    UiScreen::SetSize(960, 540);  // scale 0.5
    TextMeshProUGUI* label = MakeLabel("<link=a>abcd</link>");
    // Everything halves: the label's box becomes (50, 250) with size 200x50, its top is at 300,
    // and a line is 12.5 high, which puts the first line at 287.5. Four characters at 5 each are
    // 20 wide.
    ExpectRectNear(label->LinkRegions(0)[0], {50, 287.5f, 20, 12.5f});
    std::vector<UiDrawItem> items;
    label->EmitDraw(items, nullptr, 1, nullptr);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].fontSize, 10);
}
