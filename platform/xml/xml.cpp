// The XML reader: pugixml does the parsing; the checks here refuse what pugixml
// would let through but a well-formed document may not contain.
#include "platform/xml.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <pugixml.hpp>
#include <vector>

namespace engine {

// Turns text into a pugixml tree in four passes: a check of bytes and characters, the pugixml
// parse, a walk over the raw markup and a search of the tree for repeated attributes. Parse runs
// them in that order and stops at the first failure, keeping one message and its position. Later
// passes lean on earlier ones: the markup walk counts depth without comparing tag names, because
// pugixml has matched them by then. Element and attribute handles are bare pointers into the tree
// that XmlDocument owns, and an empty handle answers with empty results.
std::string XmlError::ToString() const {
    return fmt::format("line {}, column {}: {}", line, column, message);
}

// Copies the input in runs: `start` marks the first character not yet written, and a special
// character flushes the run before it. For "a<b", i = 1 appends "a" and "&lt;" and sets start to
// 2; the final append adds "b". `value` must not view `out` itself, because growing `out` can move
// those bytes.
void AppendXmlMarkup(std::string& out, std::string_view value) {
    size_t start = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        const char* entity = nullptr;
        switch (value[i]) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            default:
                continue;
        }
        out.append(value.data() + start, i - start);
        out.append(entity);
        start = i + 1;
    }
    out.append(value.data() + start, value.size() - start);
}

std::string XmlMarkup(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    AppendXmlMarkup(out, value);
    return out;
}

// ============================================================================
// HANDLES
// ============================================================================

std::string_view XmlAttribute::name() const {
    return a_ ? pugi::xml_attribute(a_).name() : std::string_view();
}
std::string_view XmlAttribute::value() const {
    return a_ ? pugi::xml_attribute(a_).value() : std::string_view();
}
XmlAttribute XmlAttribute::next() const {
    return a_ ? XmlAttribute(pugi::xml_attribute(a_).next_attribute().internal_object()) : XmlAttribute();
}

namespace {
// Returns n itself when it is an element, so callers pass the first candidate, not the node to
// move on from. When no element is left the result is a null node, which becomes the empty handle
// that ends a range-for.
pugi::xml_node NextElement(pugi::xml_node n) {
    while (n && n.type() != pugi::node_element)
        n = n.next_sibling();
    return n;
}
}  // namespace

std::string_view XmlElement::name() const {
    return n_ ? pugi::xml_node(n_).name() : std::string_view();
}
XmlElement XmlElement::firstChild() const {
    return n_ ? XmlElement(NextElement(pugi::xml_node(n_).first_child()).internal_object()) : XmlElement();
}
XmlElement XmlElement::nextSibling() const {
    return n_ ? XmlElement(NextElement(pugi::xml_node(n_).next_sibling()).internal_object()) : XmlElement();
}
XmlAttribute XmlElement::firstAttribute() const {
    return n_ ? XmlAttribute(pugi::xml_node(n_).first_attribute().internal_object()) : XmlAttribute();
}
XmlAttribute XmlElement::attribute(std::string_view name) const {
    if (!n_) return XmlAttribute();
    for (pugi::xml_attribute a = pugi::xml_node(n_).first_attribute(); a; a = a.next_attribute())
        if (name == a.name()) return XmlAttribute(a.internal_object());
    return XmlAttribute();
}
size_t XmlElement::offset() const {
    if (!n_) return 0;
    std::ptrdiff_t off = pugi::xml_node(n_).offset_debug();
    // offset_debug() gives -1 when pugixml cannot tell the offset; that becomes 0, the same answer
    // as for an empty handle.
    return off < 0 ? 0 : static_cast<size_t>(off);
}

// ============================================================================
// CHECKS
// ============================================================================

namespace {

struct Failure {
    size_t offset;
    std::string message;
};

bool IsXmlChar(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// UTF-8 without overlong forms or surrogates, and only characters XML allows.
bool CheckText(std::string_view s, Failure& f) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size();
    for (size_t i = 0; i < n;) {
        unsigned char b = p[i];
        std::uint32_t c;
        size_t len;
        // The lead byte gives the length and the top bits of the value: C3 A9 starts with c = 3
        // and ends as (3 << 6) | 0x29 = 0xE9. C0 and C1 end in the error branch, since they could
        // only begin overlong forms, and so do stray continuation bytes.
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1F;
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F;
            len = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            c = b & 0x07;
            len = 4;
        } else {
            f = {i, "not UTF-8 text"};
            return false;
        }
        // Must come before the loop below, which reads up to p[i + len - 1] without a bound of its
        // own.
        if (i + len > n) {
            f = {i, "not UTF-8 text (cut short)"};
            return false;
        }
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                f = {i, "not UTF-8 text"};
                return false;
            }
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms show only in the decoded value: E0 80 AF has the right bit patterns but
        // gives 0x2F, which fits in one byte. F4 90 80 80 would be 0x110000 and is stopped here
        // too. Surrogates such as ED A0 80 (0xD800) are left to IsXmlChar.
        if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF))) {
            f = {i, "not UTF-8 text (overlong form)"};
            return false;
        }
        if (!IsXmlChar(c)) {
            f = {i, fmt::format("character U+{:04X} is not allowed in XML", c)};
            return false;
        }
        i += len;
    }
    return true;
}

bool StartsAt(std::string_view s, size_t i, std::string_view what) {
    return s.substr(i, what.size()) == what;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A reference starting at s[i] == '&'; sets `end` past its ';'.
bool CheckReference(std::string_view s, size_t i, size_t& end, Failure& f) {
    size_t semi = s.find(';', i);
    // Leaves at most 11 characters between '&' and ';', so a bare '&' with a ';' far behind it is
    // not reported as a very long entity name. "&#x10FFFF;" has a distance of 9.
    if (semi == std::string_view::npos || semi - i > 12) {
        f = {i, "'&' must start a reference such as &amp;"};
        return false;
    }
    std::string_view body = s.substr(i + 1, semi - i - 1);
    end = semi + 1;
    if (body == "amp" || body == "lt" || body == "gt" || body == "quot" || body == "apos") return true;
    if (body.size() >= 2 && body[0] == '#') {
        bool hex = body[1] == 'x';
        std::string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty()) {
            f = {i, "empty character reference"};
            return false;
        }
        std::uint32_t c = 0;
        for (char d : digits) {
            int v;
            if (d >= '0' && d <= '9')
                v = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                v = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                v = d - 'A' + 10;
            else {
                f = {i, "malformed character reference"};
                return false;
            }
            c = c * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
            // Stops before c can overflow: from this limit one more hexadecimal digit gives at
            // most 0x10FFFFF, which fits in 32 bits. IsXmlChar then refuses the value.
            if (c > 0x10FFFF) break;
        }
        if (!IsXmlChar(c)) {
            f = {i, "character reference to a character XML does not allow"};
            return false;
        }
        return true;
    }
    f = {i, fmt::format("unknown entity &{};", body)};
    return false;
}

// Walks the raw text once: text outside the root, a second root, '<' inside an
// attribute value and references that pugixml would leave undecoded.
bool CheckMarkup(std::string_view s, Failure& f) {
    const size_t n = s.size();
    size_t i = 0;
    // The number of open elements: "<a><b/></a>" takes it through 1, 1 and 0. A start tag at depth
    // 0 with seenRoot set is a second root. A text with no element at all needs no test here, as
    // pugixml has already refused it.
    int depth = 0;
    bool seenRoot = false;
    // Moves i behind the terminator; on failure i stays, so the error points at the opening
    // markup. What lies between is not examined, so '&' is an ordinary character there.
    auto skipPast = [&](std::string_view terminator, const char* what) {
        size_t j = s.find(terminator, i);
        if (j == std::string_view::npos) {
            f = {i, fmt::format("unterminated {}", what)};
            return false;
        }
        i = j + terminator.size();
        return true;
    };
    while (i < n) {
        char c = s[i];
        if (c == '<') {
            // The longer openings are tested before "<!", which would otherwise take comments and
            // CDATA sections for declarations.
            if (StartsAt(s, i, "<!--")) {
                if (!skipPast("-->", "comment")) return false;
            } else if (StartsAt(s, i, "<![CDATA[")) {
                if (depth == 0) {
                    f = {i, "text outside the root element"};
                    return false;
                }
                if (!skipPast("]]>", "CDATA section")) return false;
            } else if (StartsAt(s, i, "<?")) {
                if (!skipPast("?>", "processing instruction")) return false;
            } else if (StartsAt(s, i, "<!")) {
                if (depth > 0 || seenRoot) {
                    f = {i, "declaration inside or after the root element"};
                    return false;
                }
                // A document type declaration, with its internal subset.
                char quote = 0;
                // Only a '>' outside quotes and brackets ends the declaration, so the inner one in
                // "<!DOCTYPE a [<!ELEMENT a ANY>]>" is passed over.
                int brackets = 0;
                size_t j = i + 2;
                for (; j < n; ++j) {
                    char d = s[j];
                    if (quote) {
                        if (d == quote) quote = 0;
                    } else if (d == '"' || d == '\'') {
                        quote = d;
                    } else if (d == '[') {
                        ++brackets;
                    } else if (d == ']') {
                        --brackets;
                    } else if (d == '>' && brackets <= 0) {
                        break;
                    }
                }
                if (j >= n) {
                    f = {i, "unterminated declaration"};
                    return false;
                }
                i = j + 1;
            } else if (i + 1 < n && s[i + 1] == '/') {
                size_t j = s.find('>', i);
                if (j == std::string_view::npos) {
                    f = {i, "unterminated end tag"};
                    return false;
                }
                --depth;
                i = j + 1;
            } else {
                if (depth == 0) {
                    if (seenRoot) {
                        f = {i, "more than one root element"};
                        return false;
                    }
                    seenRoot = true;
                }
                size_t j = i + 1;
                bool selfClosing = false;
                bool closed = false;
                // Looks for the '>' that ends the tag. Quoted values are consumed whole by the
                // branch below, so a '>' inside one, as in b="1>2", does not count.
                while (j < n) {
                    char d = s[j];
                    if (d == '"' || d == '\'') {
                        size_t k = j + 1;
                        while (k < n && s[k] != d) {
                            if (s[k] == '<') {
                                f = {k, "'<' inside an attribute value (write &lt;)"};
                                return false;
                            }
                            if (s[k] == '&') {
                                size_t end;
                                if (!CheckReference(s, k, end, f)) return false;
                                k = end;
                                continue;
                            }
                            ++k;
                        }
                        if (k >= n) {
                            f = {j, "unterminated attribute value"};
                            return false;
                        }
                        j = k + 1;
                        continue;
                    }
                    if (d == '>') {
                        // When a quoted value ends in a slash, the character before '>' is the
                        // quote, so the tag still counts as open and raises depth.
                        selfClosing = j > i + 1 && s[j - 1] == '/';
                        closed = true;
                        break;
                    }
                    ++j;
                }
                if (!closed) {
                    f = {i, "unterminated start tag"};
                    return false;
                }
                if (!selfClosing) ++depth;
                i = j + 1;
            }
            continue;
        }
        if (depth == 0 && !IsSpace(c)) {
            f = {i, "text outside the root element"};
            return false;
        }
        if (c == '&') {
            size_t end;
            if (!CheckReference(s, i, end, f)) return false;
            i = end;
            continue;
        }
        ++i;
    }
    return true;
}

bool CheckDuplicateAttributes(pugi::xml_node root, Failure& f) {
    std::vector<std::string_view> names;
    pugi::xml_node n = root;
    while (n) {
        if (n.type() == pugi::node_element) {
            names.clear();
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
                names.emplace_back(a.name());
            std::sort(names.begin(), names.end());
            auto dup = std::adjacent_find(names.begin(), names.end());
            if (dup != names.end()) {
                std::ptrdiff_t off = n.offset_debug();
                f = {off < 0 ? 0 : static_cast<size_t>(off), fmt::format("duplicate attribute \"{}\"", *dup)};
                return false;
            }
        }
        // Depth first without recursion: nesting depth is whatever the text says.
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Climbs to the nearest node that has a further sibling. With a and c inside r, and b
        // inside a, the walk goes r, a, b, climbs to a, moves to c, then climbs to r and ends. The
        // test against root keeps it inside that subtree.
        while (n && n != root && !n.next_sibling())
            n = n.parent();
        if (!n || n == root) break;
        n = n.next_sibling();
    }
    return true;
}

}  // namespace

// ============================================================================
// DOCUMENT
// ============================================================================

XmlDocument::XmlDocument() = default;
XmlDocument::~XmlDocument() = default;
// Moving hands over the pointer while the pugixml document stays where it is on the heap, so
// existing handles remain valid under the new owner.
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

// The order matters: pugixml gets only valid UTF-8 without zero bytes, CheckMarkup needs the
// nesting pugixml has accepted, and the duplicate search needs the tree with its single root. The
// passes count offsets from after the byte-order mark, so bomSkipped_ is added before calling
// fail.
XmlDocument XmlDocument::Parse(std::string_view text) {
    XmlDocument d;
    d.lineStarts_.push_back(0);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') d.lineStarts_.push_back(i + 1);

    auto fail = [&d](size_t offset, std::string message) {
        d.ok_ = false;
        d.doc_.reset();
        d.error_.offset = offset;
        d.error_.line = d.LineOf(offset);
        d.error_.column =
            static_cast<int>(offset - d.lineStarts_[static_cast<size_t>(d.error_.line - 1)]) + 1;
        d.error_.message = std::move(message);
        return std::move(d);
    };

    if (StartsAt(text, 0, "\xEF\xBB\xBF")) d.bomSkipped_ = 3;
    std::string_view body = text.substr(d.bomSkipped_);
    Failure f{0, {}};
    if (!CheckText(body, f)) return fail(f.offset + d.bomSkipped_, f.message);

    d.doc_ = std::make_unique<pugi::xml_document>();
    // load_buffer parses its own copy, so `text` need not outlive the call. Naming the encoding
    // turns detection off, which keeps pugixml's offsets equal to offsets in body. Comments and
    // processing instructions are not requested, so they do not enter the tree.
    pugi::xml_parse_result r =
        d.doc_->load_buffer(body.data(), body.size(),
                            pugi::parse_escapes | pugi::parse_eol | pugi::parse_cdata, pugi::encoding_utf8);
    if (!r) {
        size_t off = r.offset < 0 ? 0 : static_cast<size_t>(r.offset);
        return fail(std::min(off, body.size()) + d.bomSkipped_, r.description());
    }
    if (!CheckMarkup(body, f)) return fail(f.offset + d.bomSkipped_, f.message);
    if (!CheckDuplicateAttributes(d.doc_->document_element(), f))
        return fail(f.offset + d.bomSkipped_, f.message);
    d.ok_ = true;
    return d;
}

XmlElement XmlDocument::root() const {
    // A moved-from document keeps its ok_ value but has lost doc_, hence both tests.
    if (!ok_ || !doc_) return XmlElement();
    return XmlElement(doc_->document_element().internal_object());
}

int XmlDocument::LineOf(size_t offset) const {
    auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    return static_cast<int>(it - lineStarts_.begin());
}

}  // namespace engine
