/*
 * Keeps a tree of display objects, places them with 2D affine matrices, finds the object under the
 * pointer, calls pointer listeners and records vector drawings. Each matrix maps an object's space
 * to its parent's: measuring carries boxes up the tree, while hit testing carries the point down
 * through the inverses. Containers share ownership of their children, which point back with a raw
 * pointer, so both sides must change together. The id counters are plain statics without locks, so
 * the tree belongs to one thread.
 */
#include "platform/display/DisplayObject.h"

#include <algorithm>
#include <cmath>

namespace zvp {
namespace {
ListenerId nextListenerId() {
    static ListenerId n = 0;
    return ++n;
}
// Climbs from `of` to the root; addChildAt uses it to refuse cycles.
bool isAncestorOrSelf(const DisplayObject* a, const DisplayObject* of) {
    for (const DisplayObject* p = of; p; p = p->parent())
        if (p == a) return true;
    return false;
}
}  // namespace

// The right operand applies first: a scale by 2 times a move by (3, 0) yields tx = 6.
Matrix Matrix::operator*(const Matrix& m) const {
    return Matrix{a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d, b * m.c + d * m.d,
                  a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
}

Point Matrix::apply(Point p) const { return Point{a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

Matrix Matrix::inverted() const {
    const float det = a * d - b * c;
    // A scale of 0 has no inverse; the zero matrix sends every point to (0, 0) instead of dividing
    // by zero.
    if (det == 0) return Matrix{0, 0, 0, 0, 0, 0};
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return Matrix{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

namespace {
uint64_t nextInstance() {
    static uint64_t n = 0;
    return ++n;
}

using Box = BoundsOf<Rect>;
}  // namespace

Filter Filter::glow(uint32_t color, float alpha, float blurX, float blurY, float strength) {
    Filter f;
    f.kind = Kind::Glow;
    f.distance = 0;
    f.color = color;
    f.alpha = alpha;
    f.blurX = blurX;
    f.blurY = blurY;
    f.strength = strength;
    return f;
}

Filter Filter::blur(float blurX, float blurY) {
    Filter f;
    f.kind = Kind::Blur;
    f.distance = 0;
    f.blurX = blurX;
    f.blurY = blurY;
    return f;
}

DisplayObject::DisplayObject() : name("instance" + std::to_string(nextInstance())) {}

DisplayObject::~DisplayObject() = default;

// A single nonzero dimension is enough to count as content.
Rect DisplayObject::localBounds() const {
    const float w = contentWidth(), h = contentHeight();
    return w > 0 || h > 0 ? Rect{0, 0, w, h} : Rect{};
}

// Measures in the parent's space. An object with no local box still reports its position, with
// zero size.
Rect DisplayObject::bounds() const {
    const Rect l = localBounds();
    if (l.width == 0 && l.height == 0 && l.x == 0 && l.y == 0) return {x, y, 0, 0};
    Box b;
    b.add(localMatrix(), l);
    return b.rect();
}

// Adjusts the scale by a ratio: going from 50 to 100 doubles scaleX. A current width or scale of 0
// offers no ratio, so the call does nothing.
void DisplayObject::setWidth(float w) {
    const float now = width();
    if (now == 0 || scaleX == 0) return;
    scaleX *= w / now;
}

void DisplayObject::setHeight(float h) {
    const float now = height();
    if (now == 0 || scaleY == 0) return;
    scaleY *= h / now;
}

// Joins the container's own content with its children's bounds, which are already in this
// container's space; nested containers recurse through the virtual localBounds.
Rect Container::localBounds() const {
    Box b;
    const Rect own = DisplayObject::localBounds();
    if (own.width > 0 || own.height > 0) b.add(Matrix{}, own);
    for (const auto& c : children_) {
        const Rect cb = c->bounds();
        // An empty child would otherwise stretch the box to its position. One with content but
        // flattened by its scale still counts as a point.
        if (cb.width == 0 && cb.height == 0 && c->localBounds().width == 0 && c->localBounds().height == 0) continue;
        b.add({cb.x, cb.y});
        b.add({cb.x + cb.width, cb.y + cb.height});
    }
    return b.rect();
}

// Scales, then rotates by degrees, then moves: at 90 degrees and scale 1, local (10, 0) lands at
// (x, y + 10). The unrotated case skips the trigonometry.
Matrix DisplayObject::localMatrix() const {
    if (rotation == 0) return Matrix{scaleX, 0, 0, scaleY, x, y};
    const float r = rotation * static_cast<float>(M_PI) / 180.0f;
    const float cs = std::cos(r), sn = std::sin(r);
    return Matrix{cs * scaleX, sn * scaleX, -sn * scaleY, cs * scaleY, x, y};
}

Matrix DisplayObject::globalMatrix() const {
    Matrix m = localMatrix();
    // Ancestors multiply from the left because their transforms apply after the child's.
    for (const Container* p = parent_; p; p = p->parent()) m = p->localMatrix() * m;
    return m;
}

Point DisplayObject::globalToLocal(Point stage) const { return globalMatrix().inverted().apply(stage); }
Point DisplayObject::localToGlobal(Point local) const { return globalMatrix().apply(local); }

bool DisplayObject::hitsLocal(Point local) const {
    return local.x >= 0 && local.y >= 0 && local.x < contentWidth() && local.y < contentHeight();
}

ListenerId DisplayObject::addListener(PointerEventType type, std::function<void(PointerEvent&)> fn) {
    const ListenerId id = nextListenerId();
    listeners_.push_back(Listener{id, type, std::move(fn)});
    return id;
}

void DisplayObject::removeListener(ListenerId id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

bool DisplayObject::hasListener(PointerEventType type) const {
    return std::any_of(listeners_.begin(), listeners_.end(), [type](const Listener& l) { return l.type == type; });
}

// Runs this object's own listeners for the event's type, in the order they were added; parents are
// not visited. Listeners added meanwhile wait for the next dispatch.
void DisplayObject::dispatch(PointerEvent& e) {
    // Listeners may remove themselves or others: walk the ids as they were.
    std::vector<ListenerId> ids;
    for (const Listener& l : listeners_)
        if (l.type == e.type) ids.push_back(l.id);
    const Point local = globalToLocal(Point{e.stageX, e.stageY});
    e.currentTarget = this;
    e.localX = local.x;
    e.localY = local.y;
    for (ListenerId id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; });
        // An earlier listener in this round removed it. The search is repeated each time because
        // additions and removals can move the entries.
        if (it == listeners_.end()) continue;
        auto fn = it->fn;  // the listener may go while it runs
        fn(e);
    }
}

// The parent may hold the last reference, so this object can be gone when the call returns.
void DisplayObject::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

// Children owned elsewhere outlive the container and must not keep a dangling parent.
Container::~Container() {
    for (auto& c : children_) c->parent_ = nullptr;
}

void Container::addChild(std::shared_ptr<DisplayObject> child) { addChildAt(std::move(child), children_.size()); }

void Container::addChildAt(std::shared_ptr<DisplayObject> child, size_t index) {
    // Putting an ancestor inside its descendant would make the parent walks endless and the
    // ownership circular.
    if (!child || child.get() == this || isAncestorOrSelf(child.get(), this)) return;
    if (child->parent_) child->parent_->removeChild(child.get());
    child->parent_ = this;
    // The index is clamped after the child left its old parent. Re-adding the first of three
    // children to the same container asks for index 3, but only two remain, so it goes in at 2,
    // the end.
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(std::min(index, children_.size())),
                     std::move(child));
}

// The back pointer is cleared before the erase, which may destroy the child.
void Container::removeChild(DisplayObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return;
    (*it)->parent_ = nullptr;
    children_.erase(it);
}

void Container::removeChildren() {
    for (auto& c : children_) c->parent_ = nullptr;
    children_.clear();
}

// Gives the largest size_t when the object is not a direct child.
size_t Container::indexOf(const DisplayObject* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return i;
    return static_cast<size_t>(-1);
}

DisplayObject* Container::hitTest(Point stage) {
    // Bring the point into this container's parent space once; each level below then applies
    // only its own transform.
    const Point p = parent_ ? parent_->globalToLocal(stage) : stage;
    return hitTestFromParent(p);
}

// Takes a point in the parent's space and returns the deepest hit, trying children before the
// container's own area, which lies behind them.
DisplayObject* Container::hitTestFromParent(Point inParent) {
    if (!visible) return nullptr;
    const Point local = localMatrix().inverted().apply(inParent);
    // Right and bottom edges are exclusive, so neighbouring rectangles never both claim a point.
    const bool inside = !scrollRect || (local.x >= scrollRect->x && local.y >= scrollRect->y &&
                                        local.x < scrollRect->x + scrollRect->width &&
                                        local.y < scrollRect->y + scrollRect->height);
    // Topmost first: the last child is drawn last.
    if (mouseChildren && inside)
        for (size_t i = children_.size(); i-- > 0;) {
            DisplayObject* c = children_[i].get();
            if (!c->visible) continue;
            if (c->isContainer()) {
                // A hit inside a child container whose mouseEnabled is off ends this loop with
                // null: neither the siblings beneath it nor this container are tried. A miss moves
                // on to the next sibling.
                if (DisplayObject* hit = static_cast<Container*>(c)->hitTestFromParent(local))
                    return c->mouseEnabled ? hit : nullptr;
                continue;
            }
            // A leaf with the mouse disabled is passed over, so what lies beneath can be hit.
            if (c->mouseEnabled && c->hitsLocal(c->localMatrix().inverted().apply(local))) return c;
        }
    if (mouseEnabled && hitsLocal(local)) return this;
    return nullptr;
}

void Shape::beginFill(uint32_t color, float alpha) {
    color_ = color;
    fillAlpha_ = alpha;
}

void Shape::lineStyle(float thickness, uint32_t color, float alpha) {
    lineWidth_ = thickness > 0 ? thickness : 0;
    lineColor_ = color;
    lineAlpha_ = alpha;
}

// Copies the current fill and line style into the record, so later style changes leave earlier
// drawings as they are.
Shape::Fill Shape::make(Fill::Kind kind, float x0, float y0, float w, float h) const {
    Fill f;
    f.kind = kind;
    f.x = x0;
    f.y = y0;
    f.w = w;
    f.h = h;
    f.color = color_;
    f.alpha = fillAlpha_;
    f.lineWidth = lineWidth_;
    f.lineColor = lineColor_;
    f.lineAlpha = lineAlpha_;
    return f;
}

void Shape::drawRect(float x0, float y0, float w, float h) { fills_.push_back(make(Fill::Rect, x0, y0, w, h)); }

void Shape::drawRoundRect(float x0, float y0, float w, float h, float ellipse) {
    Fill f = make(Fill::RoundRect, x0, y0, w, h);
    // The argument is the full width of the corner ellipse: 20 gives a radius of 10.
    f.radius = ellipse / 2;
    fills_.push_back(std::move(f));
}

void Shape::drawEllipse(float x0, float y0, float w, float h) { fills_.push_back(make(Fill::Ellipse, x0, y0, w, h)); }

namespace {
Rect boxOf(const std::vector<Point>& pts) {
    if (pts.empty()) return {};
    // Starting from the first point rather than zero keeps the origin out of the box.
    float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
    for (const Point& p : pts) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

// Fewer than three points enclose no area and are ignored. The box is stored so that measuring
// treats polygons like rectangles.
void Shape::drawPolygon(const std::vector<Point>& pts) {
    if (pts.size() < 3) return;
    const Rect b = boxOf(pts);
    Fill f = make(Fill::Polygon, b.x, b.y, b.width, b.height);
    f.points = pts;
    fills_.push_back(std::move(f));
}

void Shape::drawPolyline(const std::vector<Point>& pts) {
    if (pts.size() < 2) return;
    const Rect b = boxOf(pts);
    Fill f = make(Fill::Stroke, b.x, b.y, b.width, b.height);
    f.points = pts;
    // A stroke has no interior, so its main colour and alpha come from the line style.
    f.color = lineColor_;
    f.alpha = lineAlpha_;
    fills_.push_back(std::move(f));
}

void Shape::clear() { fills_.clear(); }

bool Shape::hitsLocal(Point p) const {
    // Invisible fills (alpha 0) still catch the pointer: input rectangles are drawn that way.
    for (const Fill& f : fills_) {
        if (f.kind == Fill::Stroke) continue;
        if (f.kind == Fill::Ellipse) {
            const float rx = f.w / 2, ry = f.h / 2;
            if (rx <= 0 || ry <= 0) continue;
            // Dividing by the radii turns the ellipse into a unit circle: for 100 by 50 at the
            // origin, (75, 25) gives dx 0.5 and dy 0, which is inside.
            const float dx = (p.x - f.x - rx) / rx, dy = (p.y - f.y - ry) / ry;
            if (dx * dx + dy * dy <= 1) return true;
        } else if (f.kind == Fill::Polygon) {
            bool in = false;  // even-odd rule
            // j trails i and starts at the last point, so the closing edge is tested too.
            // drawPolygon guarantees at least three points, so size() - 1 cannot wrap.
            for (size_t i = 0, j = f.points.size() - 1; i < f.points.size(); j = i++) {
                const Point a = f.points[i], b = f.points[j];
                // Only edges with ends on different sides of the point's height count, which also
                // excludes horizontal edges and their division by zero. Each crossing to the right
                // flips the result.
                if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
            }
            if (in) return true;
        } else if (p.x >= f.x && p.y >= f.y && p.x < f.x + f.w && p.y < f.y + f.h) {
            return true;
        }
    }
    return false;
}

// Measures from the origin to the furthest right edge: a rectangle at x = 5 with width 10 gives
// 15, while localBounds reports 10.
float Shape::contentWidth() const {
    float w = 0;
    for (const Fill& f : fills_) w = std::max(w, f.x + f.w);
    return w;
}

float Shape::contentHeight() const {
    float h = 0;
    for (const Fill& f : fills_) h = std::max(h, f.y + f.h);
    return h;
}

Rect Shape::localBounds() const {
    // The drawing's own box: a rectangle drawn from (5, 5) does not reach back to the origin.
    if (fills_.empty()) return {};
    float x0 = fills_[0].x, y0 = fills_[0].y, x1 = x0 + fills_[0].w, y1 = y0 + fills_[0].h;
    for (const Fill& f : fills_) {
        x0 = std::min(x0, f.x);
        y0 = std::min(y0, f.y);
        x1 = std::max(x1, f.x + f.w);
        y1 = std::max(y1, f.y + f.h);
    }
    // A flat horizontal or vertical line keeps its box; only a drawing without extent in both
    // directions is empty.
    if (x1 - x0 <= 0 && y1 - y0 <= 0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The whole field box catches the pointer, including places without text.
bool TextField::hitsLocal(Point p) const { return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height; }

}  // namespace zvp
