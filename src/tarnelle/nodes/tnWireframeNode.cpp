/*
 * Draws a placeholder widget as a vector shape with a text field over it. The style and colour
 * setters store their values and call render(), which repaints the whole shape from the kind, the
 * rectangle, the colours and the label's measured size. Changing the text alone does not repaint.
 */
#include "tarnelle/nodes/tnWireframeNode.h"

#include <cmath>

#include "tarnelle/debug/zvConsoleFont.h"

ZV_REGISTER(tnWireframeNode, "tarnelle.nodes", 0)

void tnWireframeNode::bind(zv::Binder<tnWireframeNode>& b) {
    b.ZV_METHOD(tnWireframeNode, onCreate)
        .ZV_METHOD(tnWireframeNode, setText)
        .ZV_METHOD(tnWireframeNode, setStyle)
        .ZV_METHOD(tnWireframeNode, render)
        .method<static_cast<void (tnWireframeNode::*)(uint32_t)>(&tnWireframeNode::setColor)>("setColor");
}

void tnWireframeNode::onCreate() {
    auto box = std::make_shared<zvp::Sprite>();
    shape_ = std::make_shared<zvp::Shape>();
    label_ = std::make_shared<zvp::TextField>();
    label_->font = "_sans";
    label_->size = 16;
    label_->align = "left";
    label_->selectable = false;
    // The shape goes in before the label, so the text lies over the fill.
    box->addChild(shape_);
    box->addChild(label_);
    setContent(box);
}

uint32_t tnWireframeNode::greyHex(double level) {
    // A level of 0.5 gives 127.5, cut to 127, so the result is 0x7F7F7F. Levels outside 0..1 end
    // as black or white.
    const double g = std::trunc(level * 255);
    const auto c = static_cast<uint32_t>(std::clamp(g, 0.0, 255.0));
    return (c << 16) | (c << 8) | c;
}

tnWireframeNode* tnWireframeNode::setup(const std::string& kind, const zvp::Rect& rect, const std::string& label) {
    kind_ = kind;
    rect_ = rect;
    // The text comes first: setStyle() renders, and the button and text kinds take their size from
    // the label.
    setText(label);
    setStyle(0.2);
    return this;
}

void tnWireframeNode::setText(const std::string& t) {
    if (!label_) return;
    label_->text = t;
    zvFitFieldToText(*label_);  // the label sizes itself from its left edge
}

void tnWireframeNode::setStyle(double level) {
    fill_ = greyHex(level);
    // The secondary colour contrasts with the fill: level 0.2 fills with 0x333333 and outlines
    // with 0xE5E5E5. Exactly 0.5 still gets the light one.
    secondary_ = greyHex(level > 0.5 ? 0.1 : 0.9);
    render();
}

void tnWireframeNode::setColor(uint32_t rgb) {
    signal_ = rgb;
    render();
}

void tnWireframeNode::render() {
    // Before onCreate() there is nothing to draw on; colours set by then are kept for a later
    // render.
    if (!shape_ || !label_) return;
    zvp::Shape& s = *shape_;
    label_->x = rect_.x;
    label_->y = rect_.y;
    label_->color = secondary_;
    s.clear();
    // The outline is the secondary colour showing one pixel around the fill.
    auto rect = [&](float x, float y, float w, float h) {
        s.beginFill(secondary_);
        s.drawRect(x, y, w, h);
        s.beginFill(fill_);
        s.drawRect(x + 1, y + 1, std::max(0.0f, w - 2), std::max(0.0f, h - 2));
    };
    const float lw = label_->width, lh = label_->height;
    if (kind_ == "area") {
        rect(rect_.x, rect_.y, rect_.width, rect_.height);
    } else if (kind_ == "button") {
        // The box wraps the label with 5 pixels on each side and ignores the rectangle's size: a
        // 100 x 20 label at (50, 50) gets a 110 x 30 box at (45, 45).
        const float x = rect_.x - 5, y = rect_.y - 5, w = lw + 10, h = lh + 10, e = lw * 0.05f;
        s.beginFill(secondary_);
        s.drawRoundRect(x, y, w, h, e);
        s.beginFill(fill_);
        s.drawRoundRect(x + 1, y + 1, std::max(0.0f, w - 2), std::max(0.0f, h - 2), e);
    } else if (kind_ == "text") {
        rect(rect_.x - 2, rect_.y - 2, lw + 4, lh + 4);
    } else if (kind_ == "signal") {
        // Here the rectangle's position is the centre and its width the radius; its height is
        // unused. A width of 20 gives a disc 40 across, a label starting 25 to the right of the
        // centre and a dot of radius 12.
        const float r = rect_.width;
        s.beginFill(secondary_);
        s.drawEllipse(rect_.x - r, rect_.y - r, 2 * r, 2 * r);
        s.beginFill(fill_);
        s.drawEllipse(rect_.x - r + 1, rect_.y - r + 1, std::max(0.0f, 2 * r - 2), std::max(0.0f, 2 * r - 2));
        label_->x = rect_.x + r * 1.25f;
        label_->y = rect_.y - lh / 2;
        // The inner dot carries the signal colour, without an outline.
        const float ri = r * 0.6f;
        s.beginFill(signal_);
        s.drawEllipse(rect_.x - ri, rect_.y - ri, 2 * ri, 2 * ri);
    }
}

void tnWireframeNode::_release() {
    if (shape_) shape_->removeFromParent();
    if (label_) label_->removeFromParent();
    tnSceneNode::_release();
}
