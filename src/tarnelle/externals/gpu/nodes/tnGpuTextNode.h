#pragma once
// A GPU text field: made by `usingText` with options by name, or from a template text element
// (font, size, colour, bold with the bold fix-up of the font name, alignment, box and text). Not
// pooled; always made with a node id, since it has no content before its field.
#include <string>

#include "platform/Renderer2D.h"
#include "tarnelle/externals/gpu/tnGpuSceneNode.h"
#include "zelvane/core/Value.h"

namespace zvp::g2d {
class TextField;
}

class tnGpuTextNode : public tnGpuSceneNode {
    ZV_CLASS(tnGpuTextNode, tnGpuSceneNode)
public:
    /// The field, or null before `usingText`.
    zvp::g2d::TextField* field() const;
    std::string text() const;
    void setText(const std::string& text);
    double textWidth() const;
    double textHeight() const;
    /// Bounds of the drawn text in the field's units.
    zvp::RectF bounds() const;
    int32_t size() const;
    void setSize(int32_t size);
    void setColor(uint32_t color) override;

    /// A new field of w x h with the text; `options` gets the defaults written into it and every
    /// entry is set on the field by name (an entry the field has no property for is logged).
    tnGpuTextNode* usingText(const std::string& text, double w = 100, double h = 20, zv::Record options = nullptr);
    tnSceneNode* fromTemplateAs(const std::string& id, const std::string& state = "") override;

    /// The font name a template's bold flag asks for: " Bold" appended unless the name has it
    /// (logged for a font other than plain "Helvetica").
    std::string boldFontName(const std::string& fontName);
};
