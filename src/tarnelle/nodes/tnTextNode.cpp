/*
 * Keeps a text field as the node's content and measures its text. usingText makes the field,
 * applies defaults, options and format in that order, then sets the text. It ends in fit, as do
 * the later changes of text, size, font and alignment; fit resizes an auto-sized field and
 * refreshes the node. Measurements lay the text out anew on each call, from the field's present
 * font, size and wrap width. Without a field, getters give empty or zero results and setters leave
 * things as they are.
 */
#include "tarnelle/nodes/tnTextNode.h"

#include <algorithm>
#include <cmath>

#include "platform/TextLayout.h"
#include "platform/display/DisplayObject.h"
#include "platform/gpu2d/Fonts.h"
#include "tarnelle/tnTemplate.h"

ZV_REGISTER(tnTextNode, "tarnelle.nodes", 0)

void tnTextNode::bind(zv::Binder<tnTextNode>& b) {
    b.ZV_METHOD(tnTextNode, text)
        .ZV_METHOD(tnTextNode, setText)
        .ZV_METHOD(tnTextNode, setHtmlText)
        .ZV_METHOD(tnTextNode, size)
        .ZV_METHOD(tnTextNode, setSize)
        .ZV_METHOD(tnTextNode, setFont)
        .ZV_METHOD(tnTextNode, setAlign)
        .ZV_METHOD(tnTextNode, textWidth)
        .ZV_METHOD(tnTextNode, textHeight)
        .ZV_METHOD(tnTextNode, gutter)
        .ZV_METHOD(tnTextNode, antiAliasForAnimation)
        .method<&tnTextNode::usingText>("usingText");
}

namespace {
zvp::Font* fontOf(const zvp::TextField& f) {
    // Fonts are fetched at whole sizes of at least 1, so a field of size 11.4 is measured at 11
    // and one of 0.3 at 1.
    return zvp::g2d::Fonts::shared().font(f.font, f.bold, std::max(1, static_cast<int>(std::lround(f.size))));
}

zvp::TextLayout layoutOf(const zvp::TextField& f, zvp::Font& font) {
    zvp::TextStyle s;
    // Without word wrap the style keeps its own default, and the field's width plays no part in
    // the layout.
    if (f.wordWrap) s.wrapWidth = f.width;
    return zvp::TextLayout::build(font, f.text, s);
}
}  // namespace

bool tnTextNode::isEmbeddedFont(const std::string& name) {
    zvp::g2d::Fonts& fonts = zvp::g2d::Fonts::shared();
    // Device fonts fall back to the default family; a registered one has a file of its own.
    return name != "_sans" && fonts.fileFor(name, false) != fonts.fileFor("_sans", false);
}

std::shared_ptr<zvp::TextField> tnTextNode::field() const { return std::dynamic_pointer_cast<zvp::TextField>(content()); }

bool tnTextNode::setOption(const std::string& name, const zv::Value& v) {
    // The field must already be the content, since it is used without a null check. An unknown
    // name returns false so that the caller can log it. For autoSize, "none" and the empty text
    // turn it off and other texts turn it on.
    zvp::TextField& f = *field();
    if (name == "selectable") f.selectable = v.toBool();
    else if (name == "multiline") f.multiline = v.toBool();
    else if (name == "wordWrap") f.wordWrap = v.toBool();
    else if (name == "width") f.width = static_cast<float>(v.toNumber());
    else if (name == "height") f.height = static_cast<float>(v.toNumber());
    else if (name == "background") f.background = v.toBool();
    else if (name == "backgroundColor") f.backgroundColor = v.toUInt();
    else if (name == "maxChars") f.maxChars = v.toInt();
    else if (name == "password" || name == "displayAsPassword") f.password = v.toBool();
    else if (name == "textColor") f.color = v.toUInt();
    else if (name == "embedFonts") embedFonts_ = v.toBool();
    else if (name == "autoSize") autoSize_ = v.toString() != "none" && !v.toString().empty();
    else if (name == "sharpness") sharpness_ = v.toNumber();
    else if (name == "thickness") thickness_ = v.toNumber();
    else if (name == "antiAliasType") antiAlias_ = v.toString();
    else if (name == "alpha") f.alpha = static_cast<float>(v.toNumber());
    else return false;
    return true;
}

bool tnTextNode::setFormat(const std::string& name, const zv::Value& v) {
    zvp::TextField& f = *field();
    if (name == "font") f.font = v.toString();
    else if (name == "size") f.size = static_cast<float>(v.toNumber());
    else if (name == "color") f.color = v.toUInt();
    else if (name == "align") f.align = v.toString();
    else if (name == "bold") f.bold = v.toBool();
    else return false;
    return true;
}

tnTextNode* tnTextNode::usingText(const std::string& text, const zv::Record& format, const zv::Record& options) {
    auto f = std::make_shared<zvp::TextField>();
    f->selectable = false;
    f->multiline = true;
    f->wordWrap = true;
    antiAlias_ = "advanced";
    sharpness_ = thickness_ = 0;
    // A given width fixes the field's size; otherwise it follows the text. An autoSize option,
    // applied later, overrides this.
    autoSize_ = !(options && options.has("width"));
    f->font = "_sans";
    f->size = 11;
    f->color = 0;
    // Has to precede the loops below, because setOption and setFormat reach the field through the
    // content.
    setContent(f);
    if (format && format.has("font")) f->font = format.get("font").toString();
    // Worked out before the options are applied, so an explicit embedFonts option wins.
    embedFonts_ = isEmbeddedFont(f->font);
    if (options)
        for (const auto& [name, v] : options.entries())
            if (!setOption(name, v)) log("zvTextNode does not have a", name, "setting");
    // Format comes after options, so its color overrides a textColor option.
    if (format)
        for (const auto& [name, v] : format.entries())
            if (!setFormat(name, v)) log("zvTextNode format does not have a", name, "setting");
    f->text = text;
    fit();
    return this;
}

tnTextNode* tnTextNode::fromTemplateAs(const std::string& id, const std::string& state) {
    zvSceneT* t = tool();
    // With no scene tool or no template, the node is left as it was.
    if (!t || !t->defaultTemplate) {
        log("[Tarnelle] no template to place", id);
        return this;
    }
    const tnTemplate& tpl = *t->defaultTemplate;
    const std::string key = tpl.key(id, state);
    // A missing attribute reads as the empty text, 0 or false, and overrides the default.
    auto num = [&](const char* a) { return tpl.hasAttr(key, a) ? tpl.number(key, a) : 0.0; };
    // Only the exact text "true" counts; "TRUE" or "1" reads as false.
    auto flag = [&](const char* a) { return tpl.attr(key, a) == "true"; };
    zv::Record format{{"font", zv::Value(tpl.attr(key, "font"))},
                      {"size", zv::Value(num("size"))},
                      {"color", zv::Value(tpl.hasAttr(key, "color") ? tpl.color(key, "color") : 0u)},
                      {"align", zv::Value(tpl.attr(key, "align"))}};
    // A width is always present here, even as 0, so usingText turns auto-sizing off for template
    // fields.
    zv::Record options{{"selectable", zv::Value(flag("selectable"))},
                       {"multiline", zv::Value(flag("multiline"))},
                       {"wordWrap", zv::Value(flag("wordWrap"))},
                       {"width", zv::Value(num("width"))},
                       {"height", zv::Value(num("height"))}};
    usingText(tpl.text(key), format, options);
    return static_cast<tnTextNode*>(tnSceneNode::fromTemplateAs(id, state));
}

void tnTextNode::fit() {
    auto f = field();
    if (!f) return;
    if (autoSize_) {
        f->width = static_cast<float>(textWidth()) + 4;
        // Measured after the width is set, so a wrapping field gets the height of its text at the
        // new width. A text measuring 96 wide gives a field 100 wide.
        f->height = static_cast<float>(textHeight()) + 4;
    }
    // Needed for fixed sizes as well: a new text changes the width that setX centres on.
    refresh();
}

std::string tnTextNode::text() const { return field() ? field()->text : std::string(); }

void tnTextNode::setText(const std::string& t) {
    if (auto f = field()) {
        f->text = t;
        fit();
    }
}

// One pass over the text, replacing tags and entities as they come, with line breaks at the end
// trimmed so a closing paragraph leaves no empty line. For example, "a<br>B &amp; c</p>" becomes
// "a", a line break, then "B & c".
void tnTextNode::setHtmlText(const std::string& html) {
    std::string out;
    for (size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            const size_t end = html.find('>', i);
            // A "<" that is never closed ends the reading, and the rest is dropped: "5 < 6" gives
            // "5 ".
            if (end == std::string::npos) break;
            std::string tag = html.substr(i + 1, end - i - 1);
            // The unsigned char parameter matters: tolower is undefined for negative values, which
            // bytes of UTF-8 text can be where char is signed.
            std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return std::tolower(c); });
            if (tag == "br" || tag == "br/" || tag == "/p") out += '\n';
            i = end + 1;
        } else if (html[i] == '&') {
            static const std::pair<const char*, const char*> kEntities[] = {
                {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", " "}};
            bool hit = false;
            for (const auto& [name, ch] : kEntities)
                if (html.compare(i, std::char_traits<char>::length(name), name) == 0) {
                    out += ch;
                    // Skipping the whole entity keeps its result from being decoded again, so
                    // "&amp;lt;" ends as "&lt;".
                    i += std::char_traits<char>::length(name);
                    hit = true;
                    break;
                }
            // An unknown entity stays as written: the "&" is copied and the characters after it
            // follow as plain text.
            if (!hit) out += html[i++];
        } else {
            out += html[i++];
        }
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    setText(out);
}

double tnTextNode::size() const { return field() ? field()->size : 0; }

void tnTextNode::setSize(double s) {
    if (auto f = field()) {
        f->size = static_cast<float>(s);
        fit();
    }
}

void tnTextNode::setFont(const std::string& font) {
    if (auto f = field()) {
        f->font = font;
        // Replaces the earlier value, including one set by an embedFonts option.
        embedFonts_ = isEmbeddedFont(font);
        fit();
    }
}

void tnTextNode::setAlign(const std::string& align) {
    if (auto f = field()) {
        f->align = align;
        fit();
    }
}

void tnTextNode::setColor(uint32_t rgb) {
    // Colour does not affect measurement, so no fit is needed.
    if (auto f = field()) f->color = rgb;
}

void tnTextNode::antiAliasForAnimation() { antiAlias_ = "normal"; }

void tnTextNode::antiAliasForReadability(double sharpness, double thickness) {
    // These settings are kept on the node for its getters; the field itself is not touched.
    antiAlias_ = "advanced";
    sharpness_ = sharpness;
    thickness_ = thickness;
}

double tnTextNode::textWidth() const {
    auto f = field();
    // Empty text measures 0 in both directions, so an auto-sized empty field comes out 4 by 4.
    if (!f || f->text.empty()) return 0;
    zvp::Font* font = fontOf(*f);
    return font ? layoutOf(*f, *font).width() : 0;
}

double tnTextNode::textHeight() const {
    auto f = field();
    if (!f || f->text.empty()) return 0;
    zvp::Font* font = fontOf(*f);
    return font ? layoutOf(*f, *font).height() : 0;
}

tnTextNode::LineMetrics tnTextNode::metrics() const {
    LineMetrics m;
    auto f = field();
    if (!f) return m;
    zvp::Font* font = fontOf(*f);
    if (!font) return m;
    m.ascent = font->ascender();
    // The font gives its descender as a negative number below the baseline; the sign is turned so
    // descent is positive. With ascender 9, descender -3 and line height 14, descent is 3 and
    // leading 2.
    m.descent = -font->descender();
    // Held at 0 for fonts whose line height is less than ascent plus descent.
    m.leading = std::max(0.0, font->lineHeight() - (m.ascent + m.descent));
    m.height = font->lineHeight();
    if (!f->text.empty()) {
        const zvp::TextLayout l = layoutOf(*f, *font);
        // The first line's width only, unlike textWidth, which measures the whole layout.
        if (!l.lines().empty()) m.width = l.lines().front().width;
    }
    return m;
}

tnSceneNode* tnTextNode::setX(double v) {
    x_ = v;
    // With v at 100, no offset and a text 60 wide, a centred field lands at 70. Without content
    // the position is still remembered in x_.
    if (content()) content()->x = static_cast<float>(x_ + offsetX() - (centered_ ? textWidth() * 0.5 : 0));
    return this;
}
