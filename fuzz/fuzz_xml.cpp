// XML text of templates and texture descriptions: parsing must never crash, and a parsed document
// must walk (names, attributes, children, text) and turn into values.
#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>
#include <string>

#include "zelvane/tools/helpers/zvXMLDoc.h"

namespace {
size_t walk(const zvXMLNode& n, int depth) {
    size_t seen = n.name().size() + n.text().size();
    for (const auto& [k, v] : n.attributes()) seen += k.size() + v.size() + n.attribute(k).size();
    if (depth < 64)
        for (const zvXMLNode& c : n.children()) seen += walk(c, depth + 1);
    return seen;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::shared_ptr<pugi::xml_document> doc = zvXMLDoc::read(text, error);
    if (!doc) return 0;
    const zvXMLNode root(doc->document_element());
    (void)walk(root, 0);
    (void)root.toValue();
    return 0;
}
