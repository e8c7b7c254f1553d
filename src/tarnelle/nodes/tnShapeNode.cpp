/*
 * Draws vector figures onto one surface that sits inside a container sprite, the node's content.
 * onCreate builds the pair. Each figure method then sets fill or line style, adds its figure to
 * what is already there and calls refresh so the placement follows the new bounds. Figure methods
 * return without effect while the surface is null, that is, before onCreate and after _release,
 * and they return the node so calls can be chained.
 */
#include "tarnelle/nodes/tnShapeNode.h"

#include "tarnelle/tnTemplate.h"

ZV_REGISTER(tnShapeNode, "tarnelle.nodes", 0)

// Outlines given by name arrive as lists of points.
template <>
struct zv::ValueCast<std::vector<zvp::Point>> {
    // C++ needs this specialization declared before any use that would instantiate the general
    // template, so it stands ahead of bind.
    static std::vector<zvp::Point> from(const zv::Value& v) { return tnShapeNode::points(v); }
};

void tnShapeNode::bind(zv::Binder<tnShapeNode>& b) {
    using S = tnShapeNode;
    // The values after each name line up with the method's last parameters, because a member
    // pointer carries no default arguments. They repeat the header's defaults where it has them,
    // so the two must change together. asShape has five parameters and four values here: its point
    // list stays required.
    b.ZV_METHOD(tnShapeNode, onCreate)
        .method<&S::asRect>("asRect", 0.0, -1.0, 0xFFFFFFu, 1.0, 0.0, 0xFFFFFFu, 1.0)
        .method<&S::asRoundedRect>("asRoundedRect", 0.0, -1.0, 0.0, 0xFFFFFFu, 1.0, 0.0, 0xFFFFFFu, 1.0)
        .method<&S::asOffsetRect>("asOffsetRect", 0.0, 0.0, 0.0, 0.0, 0xFFFFFFu, 1.0, 0.0, 0xFFFFFFu)
        .method<&S::asCircle>("asCircle", 0.0, 0xFFFFFFu, 1.0, 0.0, 0xFFFFFFu)
        .method<&S::asShape>("asShape", 0xFFFFFFu, 1.0, 0.0, 0xFFFFFFu)
        .method<&S::asLine>("asLine", 0.0, 0.0, 0xFFFFFFu, 1.0)
        .method<&S::asPath>("asPath", 0.0, 0xFFFFFFu, 1.0)
        .method<&tnShapeNode::clear>("clear")
        .method<&S::drop>("drop", 2.0);
}

void tnShapeNode::onCreate() {
    auto box = std::make_shared<zvp::Sprite>();
    graphics_ = std::make_shared<zvp::Shape>();
    // The surface is a child of the box and not the content itself, so other children can share
    // the node with the drawing.
    box->addChild(graphics_);
    setContent(box);
}

zvp::Sprite* tnShapeNode::sprite() const { return dynamic_cast<zvp::Sprite*>(content().get()); }

// Anything but a list gives no points, and entries that are neither a pair nor a record are
// skipped, so the result can be shorter than the input. Extra numbers in an entry are ignored: [3,
// 4, 9] becomes the point 3, 4.
std::vector<zvp::Point> tnShapeNode::points(const zv::Value& v) {
    std::vector<zvp::Point> out;
    if (!v.isList()) return out;
    for (const zv::Value& p : v.asList().items()) {
        if (p.isList() && p.asList().size() >= 2)
            out.push_back({static_cast<float>(p.asList().items()[0].toNumber()),
                           static_cast<float>(p.asList().items()[1].toNumber())});
        else if (p.isRecord())
            out.push_back({static_cast<float>(p.asRecord().get("x").toNumber()),
                           static_cast<float>(p.asRecord().get("y").toNumber())});
    }
    return out;
}

void tnShapeNode::outline(double thickness, uint32_t color, double alpha) {
    // A negative thickness is passed on as 0.
    graphics_->lineStyle(thickness > 0 ? static_cast<float>(thickness) : 0, color, static_cast<float>(alpha));
}

tnShapeNode* tnShapeNode::asRect(double w, double h, uint32_t color, double alpha, double thickness, uint32_t color2,
                                 double alpha2) {
    if (!graphics_) return this;
    // Exactly -1 stands for "same as the width", so asRect(40) draws 40 by 40.
    if (h == -1) h = w;
    // Fill and outline are state of the surface and apply to what is drawn next, so both come
    // before the figure.
    graphics_->beginFill(color, static_cast<float>(alpha));
    outline(thickness, color2, alpha2);
    graphics_->drawRect(0, 0, static_cast<float>(w), static_cast<float>(h));
    refresh();
    return this;
}

tnShapeNode* tnShapeNode::asRoundedRect(double w, double h, double round, uint32_t color, double alpha,
                                        double thickness, uint32_t color2, double alpha2) {
    if (!graphics_) return this;
    if (h == -1) h = w;
    graphics_->beginFill(color, static_cast<float>(alpha));
    outline(thickness, color2, alpha2);
    graphics_->drawRoundRect(0, 0, static_cast<float>(w), static_cast<float>(h), static_cast<float>(round));
    refresh();
    return this;
}

tnShapeNode* tnShapeNode::asOffsetRect(double rx, double ry, double w, double h, uint32_t color, double alpha,
                                       double thickness, uint32_t color2) {
    if (!graphics_) return this;
    // Here 0, not -1, asks for a square: asOffsetRect(5, 5, 20) draws 20 by 20 with its corner at
    // 5, 5.
    if (h == 0) h = w;
    graphics_->beginFill(color, static_cast<float>(alpha));
    outline(thickness, color2, 1);
    graphics_->drawRect(static_cast<float>(rx), static_cast<float>(ry), static_cast<float>(w), static_cast<float>(h));
    refresh();
    return this;
}

tnShapeNode* tnShapeNode::asCircle(double radius, uint32_t color, double alpha, double thickness, uint32_t color2) {
    if (!graphics_) return this;
    graphics_->beginFill(color, static_cast<float>(alpha));
    outline(thickness, color2, 1);
    // The ellipse is given by its width and height, so a radius of 10 becomes 20 by 20, drawn from
    // 0, 0 like the rectangles.
    const float d = static_cast<float>(radius * 2);
    graphics_->drawEllipse(0, 0, d, d);
    refresh();
    return this;
}

tnShapeNode* tnShapeNode::asShape(const std::vector<zvp::Point>& pts, uint32_t color, double alpha, double thickness,
                                  uint32_t color2) {
    if (!graphics_) return this;
    graphics_->beginFill(color, static_cast<float>(alpha));
    outline(thickness, color2, 1);
    graphics_->drawPolygon(pts);
    refresh();
    return this;
}

tnShapeNode* tnShapeNode::asLine(double length, double thickness, uint32_t color, double alpha) {
    return asPath({{0, 0}, {static_cast<float>(length), 0}}, thickness, color, alpha);
}

tnShapeNode* tnShapeNode::asPath(const std::vector<zvp::Point>& pts, double thickness, uint32_t color, double alpha) {
    if (!graphics_) return this;
    // A stroke of thickness 0 is the runtime's hairline: one pixel whatever the scale.
    graphics_->lineStyle(static_cast<float>(thickness), color, static_cast<float>(alpha));
    graphics_->drawPolyline(pts);
    graphics_->lineStyle(0);
    refresh();
    return this;
}

// Empties the surface but keeps it in place, so drawing can go on. It does not refresh; the next
// figure does.
tnShapeNode* tnShapeNode::clear() {
    if (graphics_) graphics_->clear();
    return this;
}

tnShapeNode* tnShapeNode::drop(double dist) {
    if (!content()) return this;
    zvp::DropShadow d;
    d.distance = static_cast<float>(dist);
    d.angle = 49;
    d.color = 0x777777;
    d.alpha = 0.8f;
    d.blurX = d.blurY = 4;
    d.strength = 0.7f;
    d.quality = 1;
    // Assigning the whole list means a second drop replaces the first shadow instead of adding to
    // it, and also removes other filters on the content. The shadow belongs to the container, so
    // its other children cast it too.
    content()->filters = {d};
    return this;
}

tnSceneNode* tnShapeNode::fromTemplateAs(const std::string& id, const std::string& state) {
    zvSceneT* t = tool();
    if (t && t->defaultTemplate) {
        const tnTemplate& tpl = *t->defaultTemplate;
        const std::string key = tpl.key(id, state);
        // Only the size comes from the template; the fill is asRect's default, opaque white.
        // Without the key nothing is drawn, and the base placement below still runs.
        if (tpl.has(key)) asRect(tpl.number(key, "width"), tpl.number(key, "height"));
    }
    return tnSceneNode::fromTemplateAs(id, state);
}

void tnShapeNode::_release() {
    tnSceneNode::_release();
    graphics_.reset();
}
