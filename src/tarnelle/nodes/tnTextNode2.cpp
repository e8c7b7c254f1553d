/*
 * Lays a text out within a width and shows its first line in a text field made for it. The whole
 * text stays in textElement and the shown part in textBlock; a new usingText call resets the
 * format and replaces both along with the field.
 */
#include "tarnelle/nodes/tnTextNode2.h"

#include <cmath>

#include "platform/TextLayout.h"
#include "platform/Utf8.h"
#include "platform/display/DisplayObject.h"
#include "platform/gpu2d/Fonts.h"

ZV_REGISTER(tnTextNode2, "tarnelle.nodes", 0)

void tnTextNode2::bind(zv::Binder<tnTextNode2>& b) {
    b.method<&tnTextNode2::usingText>("usingText", "", 300.0);
}

std::shared_ptr<zvp::TextField> tnTextNode2::line() const { return std::dynamic_pointer_cast<zvp::TextField>(content()); }

tnTextNode2* tnTextNode2::usingText(const std::string& text, double width) {
    format = Format{};
    textElement = text;
    textBlock = text;
    if (zvp::Font* font = zvp::g2d::Fonts::shared().font(format.font, false, static_cast<int>(format.size))) {
        zvp::TextStyle s;
        s.wrapWidth = static_cast<float>(width);
        const zvp::TextLayout l = zvp::TextLayout::build(*font, text, s);
        if (!l.lines().empty()) {
            const zvp::TextLine& first = l.lines().front();
            // Line bounds index the layout's decoded text, not the UTF-8 bytes of the input, so
            // the slice is taken there and encoded back.
            textBlock = zvp::encodeUtf8(l.text().substr(first.begin, first.end - first.begin));
        }
    } else if (const size_t nl = text.find('\n'); nl != std::string::npos) {
        // Without a font nothing can be measured, so the line ends at the first line break and the
        // width is not considered.
        textBlock = text.substr(0, nl);
    }
    auto f = std::make_shared<zvp::TextField>();
    f->text = textBlock;
    f->font = format.font;
    f->size = format.size;
    f->color = format.color;
    f->width = static_cast<float>(width);
    f->height = format.size * 1.5f;
    f->selectable = false;
    setContent(f);
    return this;
}
