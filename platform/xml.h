// XML documents read from text: the root element, child elements, attributes in
// document order, and attribute values either decoded or in markup form.
//
// A small reader over pugixml that is stricter than pugixml alone: a document
// must be UTF-8 text with exactly one root element, no text outside it, no
// duplicate attributes, no '<' inside attribute values and no entity references
// beyond the five predefined ones and character references. A document that
// breaks any rule does not parse, and the error says where (offset, line,
// column) and what. Handles are cheap views into their document and must not
// outlive it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
struct xml_node_struct;
struct xml_attribute_struct;
class xml_document;
}  // namespace pugi

namespace engine {

// Where and why a document did not parse. Lines and columns count from 1; the
// column counts bytes.
struct XmlError {
    size_t offset = 0;
    int line = 0;
    int column = 0;
    std::string message;
    // "line 3, column 7: Start-end tags mismatch"
    std::string ToString() const;
};

// Appends `value` with '&', '<' and '>' written as "&amp;", "&lt;" and "&gt;";
// every other character, line breaks included, as it is.
void AppendXmlMarkup(std::string& out, std::string_view value);
std::string XmlMarkup(std::string_view value);

class XmlAttribute {
public:
    XmlAttribute() = default;
    explicit operator bool() const { return a_ != nullptr; }
    std::string_view name() const;
    // The value with entity and character references decoded.
    std::string_view value() const;
    // The value in markup form (see XmlMarkup).
    std::string markup() const { return XmlMarkup(value()); }
    // The next attribute of the same element, in document order.
    XmlAttribute next() const;
    bool operator==(const XmlAttribute&) const = default;

private:
    friend class XmlElement;
    explicit XmlAttribute(pugi::xml_attribute_struct* a) : a_(a) {}
    pugi::xml_attribute_struct* a_ = nullptr;
};

class XmlElement {
public:
    XmlElement() = default;
    explicit operator bool() const { return n_ != nullptr; }
    std::string_view name() const;
    // First child element (text, comments and instructions are skipped).
    XmlElement firstChild() const;
    // Next sibling element.
    XmlElement nextSibling() const;
    XmlAttribute firstAttribute() const;
    // The attribute with exactly this name, or an empty handle.
    XmlAttribute attribute(std::string_view name) const;
    // Byte offset of the element in the parsed text after its byte-order mark
    // (XmlDocument::LineOf turns it into a line).
    size_t offset() const;
    bool operator==(const XmlElement&) const = default;

    // Range-for over child elements or attributes.
    template <class H, H (H::*Next)() const>
    class Range {
    public:
        class iterator {
        public:
            explicit iterator(H h) : h_(h) {}
            H operator*() const { return h_; }
            iterator& operator++() {
                h_ = (h_.*Next)();
                return *this;
            }
            bool operator!=(const iterator& o) const { return !(h_ == o.h_); }

        private:
            H h_;
        };
        explicit Range(H first) : first_(first) {}
        iterator begin() const { return iterator(first_); }
        iterator end() const { return iterator(H()); }

    private:
        H first_;
    };
    Range<XmlElement, &XmlElement::nextSibling> children() const {
        return Range<XmlElement, &XmlElement::nextSibling>(firstChild());
    }
    Range<XmlAttribute, &XmlAttribute::next> attributes() const {
        return Range<XmlAttribute, &XmlAttribute::next>(firstAttribute());
    }

private:
    friend class XmlDocument;
    explicit XmlElement(pugi::xml_node_struct* n) : n_(n) {}
    pugi::xml_node_struct* n_ = nullptr;
};

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // Parses `text` (a leading UTF-8 byte-order mark is skipped). Check ok().
    static XmlDocument Parse(std::string_view text);

    bool ok() const { return ok_; }
    // Meaningful when !ok().
    const XmlError& error() const { return error_; }
    // The root element; empty when the document did not parse.
    XmlElement root() const;
    // 1-based line of a byte offset of the parsed text, or of an element.
    int LineOf(size_t offset) const;
    int LineOf(const XmlElement& element) const { return LineOf(element.offset() + bomSkipped_); }

private:
    std::unique_ptr<pugi::xml_document> doc_;
    std::vector<size_t> lineStarts_;
    size_t bomSkipped_ = 0;
    bool ok_ = false;
    XmlError error_;
};

}  // namespace engine
