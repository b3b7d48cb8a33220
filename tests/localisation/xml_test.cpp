/*
 * Checks the XML reader against literal documents written in the test source. Each text goes
 * through XmlDocument::Parse, and the test then either walks down from root() through children,
 * siblings and attributes, or reads the line, column and message of error(). Parse reports failure
 * through ok(), so the tests that read a document's contents assert it first. The larger tests are
 * tables whose rows carry a name that is printed when a check fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/xml.h"

using engine::XmlAttribute;
using engine::XmlDocument;
using engine::XmlElement;

// The sample mixes elements with a comment and loose text, and nests one element deeper, so that
// children() has something to leave out: "deeper" is a grandchild of the root and must not be
// listed.
TEST(XmlDocument, ReadsChildElementsAndAttributesInDocumentOrder) {
    XmlDocument doc = XmlDocument::Parse(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<!-- texts -->\n"
        "<Texts>\n"
        "  <first EN=\"One\" context=\"menu\" RU=\"Один\"/>\n"
        "  text between entries\n"
        "  <!-- a comment -->\n"
        "  <second RU=\"Два\" EN=\"Two\"><deeper EN=\"x\"/></second>\n"
        "</Texts>\n");
    ASSERT_TRUE(doc.ok()) << doc.error().ToString();
    XmlElement root = doc.root();
    EXPECT_EQ(root.name(), "Texts");
    std::vector<std::string> names;
    for (XmlElement e : root.children())
        names.emplace_back(e.name());
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));

    std::vector<std::string> attributes;
    for (XmlAttribute a : root.firstChild().attributes())
        attributes.emplace_back(a.name());
    EXPECT_EQ(attributes, (std::vector<std::string>{"EN", "context", "RU"}));
    EXPECT_EQ(root.firstChild().attribute("RU").value(), "Один");
    EXPECT_FALSE(root.firstChild().attribute("ru"));  // names are case-sensitive
    EXPECT_EQ(doc.LineOf(root.firstChild()), 4);
    EXPECT_EQ(doc.LineOf(root.firstChild().nextSibling()), 7);
}

// markup() is not the source text but the decoded value with only &, < and > escaped. A bare >
// therefore comes out as &gt;, while &quot; comes out as a plain quote.
TEST(XmlDocument, MarkupFormKeepsEntitiesForAmpersandAndAngleBrackets) {
    struct Case {
        const char* name;
        const char* attribute;  // as written in the document
        const char* value;      // decoded
        const char* markup;     // markup form
    };
    // Standard XML attribute normalisation turns a literal line break or tab into a space. These
    // rows pin that the reader keeps them, with \r\n reduced to \n. In the hex row &#x41; is A and
    // decimal 1071 is U+042F, the letter Я.
    const Case cases[] = {
        {"plain", "Play", "Play", "Play"},
        {"ampersand", "Salt &amp; pepper", "Salt & pepper", "Salt &amp; pepper"},
        {"tags", "&lt;b&gt;Go&lt;/b&gt;", "<b>Go</b>", "&lt;b&gt;Go&lt;/b&gt;"},
        {"bare greater-than", "a > b", "a > b", "a &gt; b"},
        {"quotes", "&quot;hi&quot; &apos;you&apos;", "\"hi\" 'you'", "\"hi\" 'you'"},
        {"literal line break", "one\ntwo", "one\ntwo", "one\ntwo"},
        {"windows line break", "one\r\ntwo", "one\ntwo", "one\ntwo"},
        {"character reference line break", "one&#10;two", "one\ntwo", "one\ntwo"},
        {"tab kept", "a\tb", "a\tb", "a\tb"},
        {"hex reference", "&#x41;&#1071;", "AЯ", "AЯ"},
        {"cyrillic", "Привет, мир", "Привет, мир", "Привет, мир"},
    };
    for (const Case& c : cases) {
        // The value is placed between double quotes, so a row must write a double quote as &quot;
        // or the attribute would end early.
        XmlDocument doc = XmlDocument::Parse(std::string("<r><e EN=\"") + c.attribute + "\"/></r>");
        ASSERT_TRUE(doc.ok()) << c.name << ": " << doc.error().ToString();
        XmlAttribute a = doc.root().firstChild().attribute("EN");
        EXPECT_EQ(a.value(), c.value) << c.name;
        EXPECT_EQ(a.markup(), c.markup) << c.name;
    }
}

TEST(XmlDocument, RefusesWhatIsNotWellFormedAndSaysWhere) {
    struct Case {
        const char* name;
        // A std::string rather than a char pointer, because two rows contain NUL bytes and a C
        // string would end at the first one.
        std::string text;
        int line;
        const char* message;  // part of the message
    };
    const Case cases[] = {
        {"empty", "", 1, "No document element"},
        {"only spaces", "  \n ", 2, "No document element"},
        {"unclosed element", "<r>\n<e EN=\"x\">\n</r>", 3, "mismatch"},
        {"element name starting with a digit", "<r>\n  <1st EN=\"x\"/>\n</r>", 2, ""},
        {"two roots", "<a/>\n<b/>", 2, "more than one root"},
        {"text before the root", "hello <r/>", 1, "text outside the root"},
        {"text after the root", "<r/>\ntrailing", 2, "text outside the root"},
        {"unknown entity", "<r>\n<e EN=\"a&nbsp;b\"/></r>", 2, "unknown entity &nbsp;"},
        {"bare ampersand", "<r><e EN=\"fish & chips\"/></r>", 1, "'&' must start a reference"},
        {"angle bracket in a value", "<r><e EN=\"a<b\"/></r>", 1, "'<' inside an attribute value"},
        {"reference to NUL", "<r><e EN=\"&#0;\"/></r>", 1, "does not allow"},
        {"reference to a surrogate", "<r><e EN=\"&#xD800;\"/></r>", 1, "does not allow"},
        {"duplicate attribute", "<r>\n\n<e EN=\"a\" RU=\"b\" EN=\"c\"/></r>", 3,
         "duplicate attribute \"EN\""},
        {"NUL byte", std::string("<r><e EN=\"a\0b\"/></r>", 20), 1, "not allowed"},
        {"invalid UTF-8", "<r><e EN=\"\xC3\x28\"/></r>", 1, "not UTF-8"},
        {"overlong UTF-8", "<r><e EN=\"\xE0\x80\xAF\"/></r>", 1, "overlong"},
        {"cut UTF-8", "<r/>\xD0", 1, "cut short"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 1, "not"},
    };
    for (const Case& c : cases) {
        XmlDocument doc = XmlDocument::Parse(c.text);
        EXPECT_FALSE(doc.ok()) << c.name;
        EXPECT_FALSE(doc.root()) << c.name;
        EXPECT_EQ(doc.error().line, c.line) << c.name << ": " << doc.error().ToString();
        // An empty expected message is found at position 0 of whatever text there is, so such a
        // row checks only that parsing fails and on which line.
        EXPECT_NE(doc.error().message.find(c.message), std::string::npos)
            << c.name << ": " << doc.error().message;
        EXPECT_GE(doc.error().column, 1) << c.name;
    }
}

TEST(XmlDocument, SkipsAByteOrderMarkAndToleratesADocumentType) {
    XmlDocument doc = XmlDocument::Parse("\xEF\xBB\xBF<!DOCTYPE r>\n<r><e EN=\"x\"/></r>");
    ASSERT_TRUE(doc.ok()) << doc.error().ToString();
    EXPECT_EQ(doc.root().name(), "r");
    EXPECT_EQ(doc.LineOf(doc.root().firstChild()), 2);
}

// 200000 open and close tags make 1.4 million characters. One call frame per level, in parsing or
// in freeing the tree, could exhaust the stack, so a crash here points to recursion as well as a
// failed check does.
TEST(XmlDocument, HandlesDeepNestingWithoutRecursing) {
    std::string text;
    const int depth = 200000;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    XmlDocument doc = XmlDocument::Parse(text);
    EXPECT_TRUE(doc.ok()) << doc.error().ToString();
}

TEST(XmlMarkup, EscapesOnlyAmpersandAndAngleBrackets) {
    EXPECT_EQ(engine::XmlMarkup("a & b < c > d \" ' \n"), "a &amp; b &lt; c &gt; d \" ' \n");
    EXPECT_EQ(engine::XmlMarkup(""), "");
}
