/*
 * Draws a tree of nodes by passing transform, alpha and blend mode down from render(). A node
 * combines these with its own values, draws itself and then its children, so children lie above
 * it; a blurred node takes a detour through two render targets. Containers own their children by
 * shared_ptr, and each child's raw parent_ pointer has to be kept in step with the list that holds
 * it. Bounds and tree edits need no renderer, while textures and targets remember which renderer
 * made them and are freed only if it can still be reached.
 */
#include "platform/gpu2d/Display.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "platform/gpu2d/Fonts.h"

namespace zvp::g2d {
namespace {
int g_live = 0;

// None and Normal both end as normal blending, so either one stops a mode inherited from above.
BlendMode resolve(Blend b, BlendMode parent) {
    switch (b) {
        case Blend::Auto: return parent;
        case Blend::None:
        case Blend::Normal: return BlendMode::Normal;
        case Blend::Add: return BlendMode::Add;
        case Blend::Multiply: return BlendMode::Multiply;
        case Blend::Screen: return BlendMode::Screen;
        case Blend::Erase: return BlendMode::Erase;
    }
    return parent;
}

using Box = BoundsOf<RectF>;

// Only the all-zero rectangle counts as empty: a zero-sized one at (5, 0) is still a point that
// widens a union.
bool empty(const RectF& r) { return r.width == 0 && r.height == 0 && r.x == 0 && r.y == 0; }

// The square root of the area factor, one number for an uneven scale: 2 by 8 gives 4. Rotation
// does not change it, and fabs covers mirrored objects, whose determinant is negative.
float matrixScale(const Matrix& m) { return std::sqrt(std::fabs(m.a * m.d - m.b * m.c)); }
}  // namespace

Blend blendFromName(const std::string& n) {
    if (n == "none") return Blend::None;
    if (n == "normal") return Blend::Normal;
    if (n == "add") return Blend::Add;
    if (n == "multiply") return Blend::Multiply;
    if (n == "screen") return Blend::Screen;
    if (n == "erase") return Blend::Erase;
    return Blend::Auto;
}

// ---- Node

Node::Node() { ++g_live; }

Node::~Node() {
    // Inside this destructor the call reaches Node::dispose only, not a subclass's override, so
    // what it frees here is the render targets.
    dispose();
    --g_live;
}

int Node::liveCount() { return g_live; }

void Node::removeFromParent(bool dispose) {
    // The parent may hold the last reference, so this object can be gone when the call returns.
    if (parent_) parent_->removeChild(this, dispose);
}

Matrix Node::localMatrix() const {
    const float c = std::cos(rotation), s = std::sin(rotation);
    Matrix m;
    m.a = c * scaleX;
    m.b = s * scaleX;
    m.c = -s * scaleY;
    m.d = c * scaleY;
    // Places the pivot at (x, y): with scale 2, no rotation, pivotX 10 and x 100, tx is 80, and
    // local 10 lands on 2 * 10 + 80 = 100.
    m.tx = x - (m.a * pivotX + m.c * pivotY);
    m.ty = y - (m.b * pivotX + m.d * pivotY);
    return m;
}

RectF Node::localBounds() const { return ownBounds(); }

RectF Node::bounds() const {
    const RectF l = localBounds();
    // An object without content still has a place in its parent: the point where its local origin
    // lands.
    if (empty(l)) {
        const Point p = localMatrix().apply({0, 0});
        return {p.x, p.y, 0, 0};
    }
    Box b;
    b.add(localMatrix(), l);
    return b.rect();
}

void Node::setWidth(float w) {
    const float now = width();
    // Scaling works by ratio (50 wide at scaleX 2, set to 100, gives scaleX 4), so a zero width
    // would divide by zero and a zero scale could not be multiplied back up.
    if (now == 0 || scaleX == 0) return;
    scaleX *= w / now;
}

void Node::setHeight(float h) {
    const float now = height();
    if (now == 0 || scaleY == 0) return;
    scaleY *= h / now;
}

void Node::dispose() {
    if (Renderer2D* r = targetOwner_.get()) {
        if (targetA_) r->destroyRenderTarget(targetA_);
        if (targetB_) r->destroyRenderTarget(targetB_);
    }
    // Cleared ids and owner make a second call harmless, and make the next filtered draw create
    // its targets again.
    targetA_ = targetB_ = 0;
    targetOwner_ = {};
}

void Node::render(Painter& p, const Matrix& parent, float parentAlpha, BlendMode parentBlend) {
    if (!visible || alpha <= 0 || scaleX == 0 || scaleY == 0) return;
    // The parent stands on the left, so a point goes through the local transform first.
    const Matrix m = parent * localMatrix();
    const float a = parentAlpha * alpha;
    const BlendMode b = resolve(blend, parentBlend);
    if (filter && p.renderer && filter->radius > 0) {
        renderFiltered(p, m, a, b);
        return;
    }
    drawSelf(p, m, a, b);
    drawChildren(p, m, a, b);
}

void Node::renderFiltered(Painter& p, const Matrix& m, float a, BlendMode b) {
    Renderer2D& r = *p.renderer;
    // The subtree goes into a target of half the frame's size (a blur needs no more detail), is
    // blurred into a second one, and that is drawn stretched over the frame.
    const int tw = std::max(1, p.width / 2), th = std::max(1, p.height / 2);
    // Targets are kept from frame to frame and rebuilt only for another renderer or another size.
    if (targetOwner_.get() != &r || targetW_ != tw || targetH_ != th) {
        dispose();
        targetA_ = r.createRenderTarget(tw, th);
        targetB_ = r.createRenderTarget(tw, th);
        targetOwner_ = refOf(&r);
        targetW_ = tw;
        targetH_ = th;
    }
    // If a target could not be made, the subtree is not drawn; creation is tried again only after
    // a change of size or renderer, or after dispose().
    if (!targetA_ || !targetB_) return;
    Matrix half;
    // The true ratio, as the integer halving may round: a frame 801 wide gets a target of 400, so
    // the factor is 400/801.
    half.a = static_cast<float>(tw) / static_cast<float>(p.width);
    half.d = static_cast<float>(th) / static_cast<float>(p.height);
    const Matrix hm = half * m;
    // The copy carries the target's size, from which a blurred node deeper in the subtree derives
    // its own targets.
    Painter hp = p;
    hp.width = tw;
    hp.height = th;
    const BlendMode saved = r.blendMode();
    r.pushTarget(targetA_);
    r.clear({0, 0, 0, 0});
    drawSelf(hp, hm, a, b);
    drawChildren(hp, hm, a, b);
    r.popTarget();
    // The radius is in the node's local units, and hm turns it into target pixels: 8 at scale 1
    // becomes 4 in an exactly halved target.
    r.blur(targetA_, targetB_, filter->radius * matrixScale(hm));
    r.setBlendMode(b);
    // The target already holds the subtree transformed and faded, so it goes over the whole frame
    // with the identity matrix and without `a`.
    p.rect(Matrix{}, {0, 0, static_cast<float>(p.width), static_cast<float>(p.height)}, Rgba{},
           r.targetTexture(targetB_));
    r.setBlendMode(saved);
}

// ---- Container

Container::~Container() {
    // Children held elsewhere outlive the container and must not keep a pointer to it.
    for (auto& c : children_) c->parent_ = nullptr;
}

void Container::addChild(std::shared_ptr<Node> child) { addChildAt(std::move(child), children_.size()); }

namespace {
/// Where a child stands, looked for from the top: what is taken off or raised again was most often
/// put on lately. A container holds a child once, so the first found is the one.
size_t placeOf(const std::vector<std::shared_ptr<Node>>& children, const Node* child) {
    // The test comes before the decrement, so the body sees size - 1 down to 0 although the index
    // is unsigned. A result equal to the size means not found.
    for (size_t i = children.size(); i-- > 0;)
        if (children[i].get() == child) return i;
    return children.size();
}
}  // namespace

void Container::addChildAt(std::shared_ptr<Node> child, size_t index) {
    if (!child || child.get() == this) return;
    // Already there (the top child added to the top again): nothing moves.
    if (child->parent_ == this && index >= children_.size() - 1 && children_.back() == child) return;
    if (child->parent_) {
        Container* old = child->parent_;
        const size_t at = placeOf(old->children_, child.get());
        old->children_.erase(old->children_.begin() + static_cast<std::ptrdiff_t>(at));
        child->parent_ = nullptr;
        // Taking the child out moves later ones down a place: in A, B, C, moving A to index 2
        // gives B, A, C, still just before C.
        if (old == this && at < index) --index;
    }
    index = std::min(index, children_.size());
    // Set before the insert, which moves `child` away and leaves it null.
    child->parent_ = this;
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

void Container::removeChild(Node* child, bool dispose) {
    const size_t at = placeOf(children_, child);
    if (at >= children_.size()) return;
    // Holds the child until the end, as the list may have had the only reference and dispose()
    // still needs the object.
    std::shared_ptr<Node> keep = std::move(children_[at]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(at));
    keep->parent_ = nullptr;
    if (dispose) keep->dispose();
}

void Container::removeChildren(bool dispose) {
    // The list is emptied first, so each child's dispose() runs with the child already detached.
    auto all = std::move(children_);
    children_.clear();
    for (auto& c : all) {
        c->parent_ = nullptr;
        if (dispose) c->dispose();
    }
}

void Container::setChildren(const std::vector<std::shared_ptr<Node>>& children) {
    // Clearing every link first lets parent_ == this mean "already placed in this pass", which is
    // how a child listed twice is skipped. Children not listed again simply stay without a parent.
    for (auto& c : children_) c->parent_ = nullptr;
    size_t n = 0;
    for (const auto& c : children) {
        if (!c || c.get() == this || c->parent_ == this) continue;  // none, itself, or twice
        if (c->parent_) c->parent_->removeChild(c.get());
        c->parent_ = this;
        if (n < children_.size()) {
            // Overwriting lets go of the old child here; if it comes later in `children`, that
            // list keeps it alive until its turn.
            if (children_[n] != c) children_[n] = c;
        } else {
            children_.push_back(c);
        }
        ++n;
    }
    children_.resize(n);
}

size_t Container::indexOf(const Node* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return i;
    return children_.size();
}

RectF Container::localBounds() const {
    Box b;
    const RectF own = ownBounds();
    if (!empty(own)) b.add(Matrix{}, own);
    for (const auto& c : children_) {
        // Two corners are enough, since bounds() is already upright in this space. Hidden children
        // count too, and clipRect does not shrink the result.
        const RectF cb = c->bounds();
        b.add({cb.x, cb.y});
        b.add({cb.x + cb.width, cb.y + cb.height});
    }
    return b.any ? b.rect() : RectF{};
}

void Container::dispose() {
    for (auto& c : children_) c->dispose();
    Node::dispose();
}

void Container::drawChildren(Painter& p, const Matrix& m, float a, BlendMode b) {
    const bool clip = clipRect && p.renderer;
    if (clip) {
        // The clip is the upright box around the transformed rectangle, so a rotated container
        // clips to more than its rectangle. Its own drawSelf has run by now and is not clipped.
        Box box;
        box.add(m, *clipRect);
        p.renderer->pushClip(box.rect());
    }
    // A copy, so that a custom draw may change the tree without breaking the walk.
    const auto kids = children_;
    for (const auto& c : kids) c->render(p, m, a, b);
    if (clip) p.renderer->popClip();
}

// ---- Quad

Quad::Quad(float w, float h, uint32_t color) : quadWidth(w), quadHeight(h) {
    kinds_ |= kQuad;
    for (auto& c : colors) c = color;
}

void Quad::setColor(uint32_t c) {
    for (auto& v : colors) v = c;
}

void Quad::drawSelf(Painter& p, const Matrix& m, float a, BlendMode b) {
    if (!p.renderer) return;
    Rgba c[4];
    for (int i = 0; i < 4; ++i) c[i] = withAlpha(colors[i], alphas[i] * a);
    p.renderer->setBlendMode(b);
    p.quad(m, quadWidth, quadHeight, c);
}

// ---- Texture and Image

std::shared_ptr<Texture> Texture::fromPixels(Renderer2D* renderer, int w, int h, const uint8_t* rgba, bool smooth) {
    auto t = std::make_shared<Texture>();
    t->w_ = w;
    t->h_ = h;
    if (renderer) {
        TextureOptions o;
        o.smooth = smooth;
        t->id_ = renderer->createTexture(w, h, rgba, o);
        t->renderer_ = refOf(renderer);
        // Noted as already set, so that a first setSmoothing or setRepeat with the same value
        // makes no renderer call.
        t->smooth_ = smooth ? 1 : 0;
        t->repeat_ = 0;
    }
    return t;
}

std::shared_ptr<Texture> Texture::view(Renderer2D* renderer, TextureId id, int w, int h) {
    auto t = std::make_shared<Texture>();
    t->w_ = w;
    t->h_ = h;
    t->owned_ = false;
    if (renderer && id != kNoTexture) {
        t->id_ = id;
        t->renderer_ = refOf(renderer);
    }
    return t;
}

Texture::~Texture() {
    if (!owned_) return;
    if (Renderer2D* r = renderer_.get()) r->destroyTexture(id_);
}

void Texture::setSmoothing(bool smooth) {
    Renderer2D* r = renderer_.get();
    // The starting value -1 equals neither true nor false, so an unknown state is always sent.
    if (!r || (owned_ && smooth_ == static_cast<int>(smooth))) return;
    r->setSmoothing(id_, smooth);
    smooth_ = smooth;
}

void Texture::setRepeat(bool repeat) {
    Renderer2D* r = renderer_.get();
    if (!r || (owned_ && repeat_ == static_cast<int>(repeat))) return;
    r->setRepeat(id_, repeat);
    repeat_ = repeat;
}

Image::Image(std::shared_ptr<Texture> t) : texture(std::move(t)) {
    if (texture) {
        imageWidth = static_cast<float>(texture->width());
        imageHeight = static_cast<float>(texture->height());
    }
}

void Image::show(const Picture& pic, bool resize) {
    texture = pic.texture;
    region = pic.region;
    if (!resize) return;
    imageWidth = pic.width;
    imageHeight = pic.height;
    // The offset replaces x and y and is not added to them, so with `resize` a position set
    // earlier is lost.
    x = pic.offsetX;
    y = pic.offsetY;
}

void Image::drawSelf(Painter& p, const Matrix& m, float a, BlendMode b) {
    // A texture id means something only to the renderer that made it.
    if (!p.renderer || !texture || texture->renderer() != p.renderer) return;
    texture->setSmoothing(smoothing != "none");
    texture->setRepeat(repeat);
    const Rgba c = withAlpha(color, a);
    const Rgba cs[4] = {c, c, c, c};
    p.renderer->setBlendMode(b);
    if (region.x == 0 && region.y == 0 && region.width == 1 && region.height == 1) {
        p.quad(m, imageWidth, imageHeight, cs, texture->id(), texCoords);
        return;
    }
    // Texture coordinates run inside the region: with region.x 0.5 and width 0.25, a coordinate of
    // 1 becomes 0.75.
    Point uv[4];
    for (int i = 0; i < 4; ++i)
        uv[i] = {region.x + texCoords[i].x * region.width, region.y + texCoords[i].y * region.height};
    p.quad(m, imageWidth, imageHeight, cs, texture->id(), uv);
}

// ---- TextField

TextField::TextField(float w, float h, std::string t, std::string font, float size, uint32_t c, bool b)
    : fieldWidth(w), fieldHeight(h), text(std::move(t)), fontName(std::move(font)), fontSize(size), color(c), bold(b) {
    kinds_ |= kTextField;
}

// k is layout pixels per field unit; the box grows with the font, so lines break as they would at
// field size. Unknown alignment names mean centred.
TextStyle TextField::style(float k) const {
    TextStyle s;
    s.wrapWidth = fieldWidth * k;
    s.boxWidth = fieldWidth * k;
    s.boxHeight = fieldHeight * k;
    s.align = hAlign == "left" ? HAlign::Left : hAlign == "right" ? HAlign::Right : HAlign::Center;
    s.vAlign = vAlign == "top" ? VAlign::Top : vAlign == "bottom" ? VAlign::Bottom : VAlign::Middle;
    return s;
}

RectF TextField::textBounds() const {
    // Part of the comparison, so bounds measured under an older font generation are not reused.
    const uint64_t generation = Fonts::shared().generation();
    if (const Measured* m = measured_.get();
        m && m->fontsGeneration == generation && m->fieldWidth == fieldWidth && m->fieldHeight == fieldHeight &&
        m->fontSize == fontSize && m->bold == bold && m->text == text && m->fontName == fontName &&
        m->hAlign == hAlign && m->vAlign == vAlign)
        return m->bounds;
    const RectF r = measure();
    if (!measured_) measured_ = std::make_unique<Measured>();
    Measured& m = *measured_;  // field by field, so that the texts reuse their buffers
    m.fontsGeneration = generation;
    m.fieldWidth = fieldWidth;
    m.fieldHeight = fieldHeight;
    m.fontSize = fontSize;
    m.bold = bold;
    m.text = text;
    m.fontName = fontName;
    m.hAlign = hAlign;
    m.vAlign = vAlign;
    m.bounds = r;
    return r;
}

RectF TextField::measure() const {
    const int px = std::max(1, static_cast<int>(std::lround(fontSize)));
    Font* f = Fonts::shared().font(fontName, bold, px);
    if (!f || text.empty()) return {};
    // Makes up for rounding to whole pixels: size 12.4 is measured at 12 px with k about 0.968,
    // and the results are divided by k to return to field units.
    const float k = static_cast<float>(px) / std::max(fontSize, 0.01f);
    const TextStyle st = style(k);
    // Measuring lays the whole text out, and the same texts are measured again and again (a card's
    // title each time it shows): the bounds are kept by font, style and text, a bounded number.
    static std::unordered_map<std::string, RectF> measured;
    std::string key;
    key.reserve(text.size() + 48);
    // Appends the raw bytes of a value. These parts have fixed sizes and the text comes last, so
    // different styles and texts cannot run together into one key.
    const auto add = [&key](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    add(f);
    add(k);
    add(st.wrapWidth);
    add(st.boxWidth);
    add(st.boxHeight);
    add(st.align);
    add(st.vAlign);
    add(st.lineSpacing);
    add(st.kerning);
    key += text;
    if (auto it = measured.find(key); it != measured.end()) return it->second;
    const TextLayout l = TextLayout::build(*f, text, st);
    RectF r{};
    if (!l.lines().empty()) {
        // Alignment can start each line at a different x, so the extent is taken over all lines.
        float x0 = l.lines().front().x, x1 = x0 + l.lines().front().width;
        for (const TextLine& line : l.lines()) {
            x0 = std::min(x0, line.x);
            x1 = std::max(x1, line.x + line.width);
        }
        r = {x0 / k, l.lines().front().top / k, (x1 - x0) / k, l.height() / k};
    }
    if (measured.size() >= 4096) measured.clear();
    measured.emplace(std::move(key), r);
    return r;
}

void TextField::dispose() {
    layout_.reset();
    layoutFont_ = nullptr;
    Node::dispose();
}

const TextLayout& TextField::layoutFor(Font& font, int px, float k) const {
    std::string key = text;
    key += '\x1f';
    key += std::to_string(px) + ' ' + std::to_string(fieldWidth) + ' ' + std::to_string(fieldHeight) + ' ' + hAlign +
           ' ' + vAlign;
    // The returned reference lasts only until the next rebuild or dispose().
    if (!layout_ || layoutFont_ != &font || key != layoutKey_) {
        layout_ = std::make_unique<TextLayout>(TextLayout::build(font, text, style(k)));
        layoutKey_ = std::move(key);
        layoutFont_ = &font;
    }
    return *layout_;
}

void TextField::drawSelf(Painter& p, const Matrix& m, float a, BlendMode b) {
    if (!p.renderer || text.empty() || fontSize <= 0) return;
    // Glyphs are rasterised at the size they appear on screen, then drawn back at field scale.
    const float scale = std::max(matrixScale(m), 0.01f);
    const int px = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    Fonts& fonts = p.fonts ? *p.fonts : Fonts::shared();
    Font* f = fonts.font(fontName, bold, px);
    if (!f) return;
    // For size 12 under a scale of 2.5, px is 30 and k is 2.5: a glyph 50 pixels into the layout
    // is drawn at 20 field units, which m takes back to 50 on screen.
    const float k = static_cast<float>(px) / fontSize;
    const TextLayout& l = layoutFor(*f, px, k);
    f->syncTextures(*p.renderer);
    const Rgba c = withAlpha(color, a);
    p.renderer->setBlendMode(b);
    const float inv = 1.0f / k;
    for (const GlyphQuad& q : l.quads()) {
        if (q.page < 0) continue;
        p.rect(m, {q.rect.x * inv, q.rect.y * inv, q.rect.width * inv, q.rect.height * inv}, c,
               f->pageTexture(q.page), q.uv);
    }
}

// ---- CustomDraw

void CustomDraw::drawSelf(Painter& p, const Matrix& m, float a, BlendMode b) {
    if (!onDraw) return;
    // The callback is handed no blend mode, so it is set on the renderer beforehand. Without a
    // renderer the callback still runs.
    if (p.renderer) p.renderer->setBlendMode(b);
    onDraw(p, m, a);
}

}  // namespace zvp::g2d
