#pragma once
// A parsed XML document, as the loaders hand it over: an object that readers walk through
// zvXMLNode (element name, attributes, child elements, text). It is created under the tool that
// parsed it and goes with that tool's element, or earlier when released.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zelvane/zvObject.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

/// A light handle on one element of a document; an invalid one reads as empty.
class zvXMLNode {
public:
    zvXMLNode() = default;
    explicit zvXMLNode(const pugi::xml_node& n);
    bool valid() const { return node_ != nullptr; }
    std::string name() const;
    bool hasAttribute(const std::string& name) const;
    /// The attribute's text, or the empty text when the element lacks it.
    std::string attribute(const std::string& name) const;
    std::vector<std::pair<std::string, std::string>> attributes() const;
    /// The child elements, in document order.
    std::vector<zvXMLNode> children() const;
    /// The first child element of that name, or an invalid node.
    zvXMLNode child(const std::string& name) const;
    /// The text and CDATA directly inside the element, joined.
    std::string text() const;
    /// The element as a record: name, attributes (a record), children (a list of such records), text.
    zv::Value toValue() const;

private:
    void* node_ = nullptr;  // pugixml's node handle, kept opaque to readers
};

class zvXMLDoc : public zvObject {
    ZV_CLASS(zvXMLDoc, zvObject)
public:
    zvXMLDoc();
    ~zvXMLDoc() override;
    /// Parses the text into a new document created under `creator`; null and a message when the
    /// text is no well-formed XML (or has no root element).
    static zvXMLDoc* parse(zvHolder* creator, const std::string& text, std::string& error);
    /// The parse alone, which touches nothing shared (a loader's worker runs it): the document,
    /// or null and a message.
    static std::shared_ptr<pugi::xml_document> read(const std::string& text, std::string& error);
    /// A new document object under `creator` holding a document that `read` made.
    static zvXMLDoc* adopt(zvHolder* creator, std::shared_ptr<pugi::xml_document> doc);
    /// The document element.
    zvXMLNode root() const;
    zv::Value toValue() const { return root().toValue(); }
    void onRelease();

private:
    std::shared_ptr<pugi::xml_document> doc_;
};
