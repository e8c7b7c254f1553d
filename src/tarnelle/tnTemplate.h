#pragma once
// A screen template: an XML document `template` with one child per node id (and "<id>_<state>"
// variants), whose attributes place nodes in design units. Numbers read as the runtime reads them
// (decimal with sign and fraction, or "0x" hexadecimal; empty or absent is 0); a value that is not
// a number reads as 0 and is logged.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_document;
}

class tnTemplate {
public:
    /// Null (with a logged reason) when the text is not well-formed XML.
    static std::shared_ptr<tnTemplate> parse(std::string_view xml, const std::string& label = "template");
    static std::shared_ptr<tnTemplate> load(const std::string& path);
    ~tnTemplate();

    /// Whether the template has a child of that name.
    bool has(const std::string& element) const;
    /// The element name for an id and a state: "<id>_<state>" when the state is not empty and
    /// that variant exists, else the id.
    std::string key(const std::string& id, const std::string& state) const;
    /// The attribute's text, or "" when the element or attribute is missing.
    std::string attr(const std::string& element, const std::string& name) const;
    bool hasAttr(const std::string& element, const std::string& name) const;
    double number(const std::string& element, const std::string& name) const;
    uint32_t color(const std::string& element, const std::string& name) const;
    /// True only for the exact text "true".
    bool flag(const std::string& element, const std::string& name) const;
    /// The element's text content (line breaks kept).
    std::string text(const std::string& element) const;
    /// The element as XML text, or its text when it holds only text.
    std::string elementText(const std::string& element) const;
    /// The names of the children whose attribute has that value, in document order.
    std::vector<std::string> elementsWith(const std::string& name, const std::string& value) const;

    /// The runtime's text-to-number rule; NaN for a text that is not a number.
    static double toNumber(std::string_view s);

private:
    tnTemplate();
    std::unique_ptr<pugi::xml_document> doc_;
    std::string label_;
};
