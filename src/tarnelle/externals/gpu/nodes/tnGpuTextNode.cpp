/*
 * Builds a text field from named options and makes it the node's content. usingText fills in
 * defaults, constructs the field and then applies each option through a table of setters;
 * fromTemplateAs turns a template element into such options and goes the same way. The getters and
 * setters work on the current field and fall back to empty or zero values, or do nothing, when
 * there is none. A further usingText replaces the whole field, so changes made through setText,
 * setSize or setColor do not carry over.
 */
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"

#include <cmath>

#include "platform/gpu2d/Display.h"
#include "tarnelle/tnTemplate.h"

ZV_REGISTER(tnGpuTextNode, "tarnelle.externals.gpu.nodes", 0)

namespace {

using Setter = void (*)(zvp::g2d::TextField&, const zv::Value&);
// Pairs an option name with a captureless lambda, which converts to a plain function pointer, so
// the table needs no per-entry state. Supporting a further option takes one more row.
struct Property {
    const char* name;
    Setter set;
};
float real(const zv::Value& v) { return static_cast<float>(v.toNumber()); }
// The field's properties that options may name; anything else is not a property of a text field.
const Property kProperties[] = {
    {"text", [](zvp::g2d::TextField& f, const zv::Value& v) { f.text = v.toString(); }},
    {"fontName", [](zvp::g2d::TextField& f, const zv::Value& v) { f.fontName = v.toString(); }},
    {"fontSize", [](zvp::g2d::TextField& f, const zv::Value& v) { f.fontSize = real(v); }},
    {"color", [](zvp::g2d::TextField& f, const zv::Value& v) { f.color = v.toUInt(); }},
    {"bold", [](zvp::g2d::TextField& f, const zv::Value& v) { f.bold = v.toBool(); }},
    {"hAlign", [](zvp::g2d::TextField& f, const zv::Value& v) { f.hAlign = v.toString(); }},
    {"vAlign", [](zvp::g2d::TextField& f, const zv::Value& v) { f.vAlign = v.toString(); }},
    {"width", [](zvp::g2d::TextField& f, const zv::Value& v) { f.fieldWidth = real(v); }},
    {"height", [](zvp::g2d::TextField& f, const zv::Value& v) { f.fieldHeight = real(v); }},
    {"x", [](zvp::g2d::TextField& f, const zv::Value& v) { f.x = real(v); }},
    {"y", [](zvp::g2d::TextField& f, const zv::Value& v) { f.y = real(v); }},
    {"alpha", [](zvp::g2d::TextField& f, const zv::Value& v) { f.alpha = real(v); }},
    {"visible", [](zvp::g2d::TextField& f, const zv::Value& v) { f.visible = v.toBool(); }},
    {"touchable", [](zvp::g2d::TextField& f, const zv::Value& v) { f.touchable = v.toBool(); }},
    {"name", [](zvp::g2d::TextField& f, const zv::Value& v) { f.name = v.toString(); }},
    {"rotation", [](zvp::g2d::TextField& f, const zv::Value& v) { f.rotation = real(v); }},
    {"scaleX", [](zvp::g2d::TextField& f, const zv::Value& v) { f.scaleX = real(v); }},
    {"scaleY", [](zvp::g2d::TextField& f, const zv::Value& v) { f.scaleY = real(v); }},
    {"pivotX", [](zvp::g2d::TextField& f, const zv::Value& v) { f.pivotX = real(v); }},
    {"pivotY", [](zvp::g2d::TextField& f, const zv::Value& v) { f.pivotY = real(v); }},
    {"blendMode", [](zvp::g2d::TextField& f, const zv::Value& v) { f.blend = zvp::g2d::blendFromName(v.toString()); }},
};
// Linear search by exact, case-sensitive name: "fontSize" is found, "fontsize" gives null and is
// logged by usingText.
const Property* property(const std::string& name) {
    for (const Property& p : kProperties)
        if (name == p.name) return &p;
    return nullptr;
}

// Repackages the rectangle as a record of doubles for the "bounds" binding, while C++ callers use
// the RectF from bounds() directly.
zv::Record boundsRecord(tnGpuTextNode& n) {
    const zvp::RectF r = n.bounds();
    return zv::Record{{"x", double(r.x)}, {"y", double(r.y)}, {"width", double(r.width)}, {"height", double(r.height)}};
}
}  // namespace

void tnGpuTextNode::bind(zv::Binder<tnGpuTextNode>& b) {
    b.property<&tnGpuTextNode::text, &tnGpuTextNode::setText>("text")
        .method<&tnGpuTextNode::textWidth>("textWidth")
        .method<&tnGpuTextNode::textHeight>("textHeight")
        .method<&boundsRecord>("bounds")
        .property<&tnGpuTextNode::size, &tnGpuTextNode::setSize>("size")
        .method<&tnGpuTextNode::usingText>("usingText", "", 100.0, 20.0, zv::Record(nullptr));
}

zvp::g2d::TextField* tnGpuTextNode::field() const { return zvp::g2d::asTextField(gpu_.get()); }

std::string tnGpuTextNode::text() const {
    zvp::g2d::TextField* f = field();
    return f ? f->text : std::string();
}

void tnGpuTextNode::setText(const std::string& text) {
    if (zvp::g2d::TextField* f = field()) f->text = text;
}

// Without a field the result is a default rectangle, which textWidth and textHeight then read
// from.
zvp::RectF tnGpuTextNode::bounds() const {
    zvp::g2d::TextField* f = field();
    return f ? f->textBounds() : zvp::RectF{};
}

double tnGpuTextNode::textWidth() const { return bounds().width; }
double tnGpuTextNode::textHeight() const { return bounds().height; }

int32_t tnGpuTextNode::size() const {
    zvp::g2d::TextField* f = field();
    // The field stores a float size, so it is rounded to the nearest whole number, halves away
    // from zero: 11.5 reads back as 12.
    return f ? static_cast<int32_t>(std::lround(f->fontSize)) : 0;
}

void tnGpuTextNode::setSize(int32_t size) {
    zvp::g2d::TextField* f = field();
    if (!f) return;
    f->fontSize = static_cast<float>(size);
    refresh();
}

void tnGpuTextNode::setColor(uint32_t color) {
    zvp::g2d::TextField* f = field();
    if (!f) return;
    f->color = color;
    refresh();
}

tnGpuTextNode* tnGpuTextNode::usingText(const std::string& text, double w, double h, zv::Record options) {
    // A null record, the default argument, is swapped for an empty one so that the defaults below
    // have somewhere to go.
    if (!options) options = zv::Record();
    if (!options.has("fontName")) options.set("fontName", "_sans");
    if (!options.has("fontSize")) options.set("fontSize", 11);
    if (!options.has("color")) options.set("color", 0u);
    // The constructor needs font, size and colour up front, which is why the defaults are settled
    // first. The loop then sets these three again with the same values.
    auto f = std::make_shared<zvp::g2d::TextField>(static_cast<float>(w), static_cast<float>(h), text,
                                                   options.get("fontName").toString(),
                                                   static_cast<float>(options.get("fontSize").toNumber()),
                                                   options.get("color").toUInt());
    // Options come after the constructor and so win over the arguments: a "width" of 200 replaces
    // a `w` of 100, and a "text" entry replaces `text`. An unknown name is logged and skipped, and
    // the rest still apply.
    for (const auto& [name, value] : options.entries()) {
        if (const Property* p = property(name)) p->set(*f, value);
        else log(className(), "style does not have a", name, "setting");
    }
    // A second field replaces the first.
    disposeContent();
    setGpuContent(std::move(f));
    return this;
}

// "Helvetica" becomes "Helvetica Bold", while a name that contains "Bold" anywhere, such as "Arial
// Bold", comes back unchanged. The log line does not stop the suffix from being added to other
// fonts.
std::string tnGpuTextNode::boldFontName(const std::string& fontName) {
    if (fontName.find("Bold") != std::string::npos) return fontName;
    if (fontName != "Helvetica") log("fixing a font that is not helvetica!!!");
    return fontName + " Bold";
}

tnSceneNode* tnGpuTextNode::fromTemplateAs(const std::string& id, const std::string& state) {
    zvSceneT* t = tool();
    // Without a template or a matching element no field is made, and content from an earlier call
    // stays.
    if (!t || !t->defaultTemplate || !t->defaultTemplate->has(t->defaultTemplate->key(id, state)))
        return tnGpuSceneNode::fromTemplateAs(id, state);  // logs what is missing
    const tnTemplate& tpl = *t->defaultTemplate;
    const std::string key = tpl.key(id, state);
    zv::Record options;
    std::string font = tpl.attr(key, "font");
    // The option is set only when the element has the attribute; otherwise the field keeps its own
    // default. An explicit false is passed on but leaves the font name alone.
    if (tpl.hasAttr(key, "bold")) {
        const bool bold = tpl.flag(key, "bold");
        options.set("bold", bold);
        if (bold) font = boldFontName(font);
    }
    options.set("fontName", font);
    options.set("fontSize", tpl.number(key, "size"));
    options.set("color", tpl.color(key, "color"));
    options.set("hAlign", tpl.attr(key, "align"));
    options.set("vAlign", tpl.hasAttr(key, "vAlign") ? tpl.attr(key, "vAlign") : std::string("top"));
    // The field must exist before the base call, which would otherwise place a node without its
    // new content.
    usingText(tpl.text(key), tpl.number(key, "width"), tpl.number(key, "height"), options);
    return tnGpuSceneNode::fromTemplateAs(id, state);
}
