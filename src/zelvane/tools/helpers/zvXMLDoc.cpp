/*
 * Turns XML text into a pugixml tree and lets readers walk it or copy it into plain values. read
 * does the parsing without creating an object, so it can run on a worker; adopt then wraps the
 * finished tree in a zvXMLDoc. The nodes handed out are bare pointers into that tree and do not
 * keep it alive, while toValue makes a copy that stands on its own.
 */
#include "zelvane/tools/helpers/zvXMLDoc.h"

#include <pugixml.hpp>

#include "zelvane/core/zvFactory.h"

ZV_REGISTER(zvXMLDoc, "zelvane.tools.helpers", 0)

void zvXMLDoc::bind(zv::Binder<zvXMLDoc>& b) {
    b.ZV_METHOD(zvXMLDoc, toValue).ZV_METHOD(zvXMLDoc, onRelease);
}

namespace {
// Bounds the recursion of toValueAt. The root is depth 0, so 257 levels of elements are converted;
// an element at depth 256 keeps its attributes and text but loses its child elements.
constexpr int kMaxDepth = 256;

pugi::xml_node nodeOf(void* p) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(p)); }

// For <a x="1">hi<b/>yo</a> the record has the name "a", the attributes x = "1", one child record
// for b and the text "hiyo": the text on both sides of a child is joined, and its position is
// lost.
zv::Value toValueAt(const pugi::xml_node& n, int depth) {
    zv::Record r;
    r.set("name", zv::Value(std::string(n.name())));
    zv::Record attrs;
    for (const pugi::xml_attribute& a : n.attributes()) attrs.set(a.name(), zv::Value(std::string(a.value())));
    r.set("attributes", zv::Value(attrs));
    zv::List children;
    std::string text;
    for (const pugi::xml_node& c : n.children()) {
        if (c.type() == pugi::node_element) {
            if (depth < kMaxDepth) children.push(toValueAt(c, depth + 1));
        } else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            text += c.value();
        }
    }
    r.set("children", zv::Value(children));
    r.set("text", zv::Value(text));
    return zv::Value(r);
}
}  // namespace

// Keeps only the pointer, so the node must not be used once its document is gone; valid() tests
// for null and cannot notice that.
zvXMLNode::zvXMLNode(const pugi::xml_node& n) : node_(n.internal_object()) {}

std::string zvXMLNode::name() const { return valid() ? nodeOf(node_).name() : ""; }

// Tells a missing attribute from an empty one, which attribute() reports alike.
bool zvXMLNode::hasAttribute(const std::string& name) const {
    return valid() && static_cast<bool>(nodeOf(node_).attribute(name.c_str()));
}

std::string zvXMLNode::attribute(const std::string& name) const {
    return valid() ? nodeOf(node_).attribute(name.c_str()).value() : "";
}

std::vector<std::pair<std::string, std::string>> zvXMLNode::attributes() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (!valid()) return out;
    for (const pugi::xml_attribute& a : nodeOf(node_).attributes()) out.emplace_back(a.name(), a.value());
    return out;
}

std::vector<zvXMLNode> zvXMLNode::children() const {
    std::vector<zvXMLNode> out;
    if (!valid()) return out;
    for (const pugi::xml_node& c : nodeOf(node_).children())
        if (c.type() == pugi::node_element) out.emplace_back(c);
    return out;
}

zvXMLNode zvXMLNode::child(const std::string& name) const {
    if (!valid()) return {};
    pugi::xml_node c = nodeOf(node_).child(name.c_str());
    return c ? zvXMLNode(c) : zvXMLNode();
}

std::string zvXMLNode::text() const {
    std::string out;
    if (!valid()) return out;
    for (const pugi::xml_node& c : nodeOf(node_).children())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
    return out;
}

zv::Value zvXMLNode::toValue() const { return valid() ? toValueAt(nodeOf(node_), 0) : zv::Value(nullptr); }

// Starts with an empty tree, so root() is an invalid node until adopt puts a parsed one in.
zvXMLDoc::zvXMLDoc() : doc_(std::make_shared<pugi::xml_document>()) {}
zvXMLDoc::~zvXMLDoc() = default;

zvXMLDoc* zvXMLDoc::parse(zvHolder* creator, const std::string& text, std::string& error) {
    // Parse first, so that a broken text makes no object at all.
    return adopt(creator, read(text, error));
}

std::shared_ptr<pugi::xml_document> zvXMLDoc::read(const std::string& text, std::string& error) {
    // Default parsing skips a DTD and reads nothing outside the text.
    auto doc = std::make_shared<pugi::xml_document>();
    // load_buffer parses a copy of its own, so the tree does not depend on the caller's text
    // afterwards.
    const pugi::xml_parse_result res = doc->load_buffer(text.data(), text.size());
    if (!res) {
        error = std::string(res.description()) + " at offset " + std::to_string(res.offset);
        return nullptr;
    }
    if (!doc->document_element()) {
        error = "no root element";
        return nullptr;
    }
    return doc;
}

// A null document passes straight through as null, which lets parse hand over the result of read
// unchecked and leave its message in place.
zvXMLDoc* zvXMLDoc::adopt(zvHolder* creator, std::shared_ptr<pugi::xml_document> parsed) {
    if (!parsed) return nullptr;
    auto* doc = static_cast<zvXMLDoc*>(zvFactory::create(&staticClass(), creator));
    if (!doc) return nullptr;
    doc->doc_ = std::move(parsed);
    return doc;
}

zvXMLNode zvXMLDoc::root() const {
    if (!doc_) return {};
    pugi::xml_node r = doc_->document_element();
    return r ? zvXMLNode(r) : zvXMLNode();
}

// Drops this object's share of the tree; from then on root() gives an invalid node and toValue() a
// null value.
void zvXMLDoc::onRelease() { doc_.reset(); }
