#pragma once
// The classic display list: a tree of display objects on a stage, in stage pixels, that takes
// pointer input by hit-testing (topmost first) and sends it to listeners as events that bubble
// from the target up to the stage.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zvp {

class DisplayObject;
class Container;

enum class PointerEventType : uint8_t {
    Click, RollOver, RollOut, MouseDown, MouseUp, MouseMove, MouseWheel,
    Tap, TouchBegin, TouchEnd, TouchMove, TouchRollOver, TouchRollOut,
};

struct PointerEvent {
    PointerEventType type = PointerEventType::Click;
    DisplayObject* target = nullptr;         // the object hit
    DisplayObject* currentTarget = nullptr;  // the object whose listener runs
    float stageX = 0, stageY = 0;
    float localX = 0, localY = 0;            // in the current target's space
    bool buttonDown = false;
    int delta = 0;                           // wheel steps
    int touchPointId = 0;
    bool primary = true;
    bool stopped = false;
    void stopPropagation() { stopped = true; }
};

struct Point {
    float x = 0, y = 0;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
};

/// An affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct Matrix {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Matrix operator*(const Matrix& inner) const;  // this after inner
    Point apply(Point p) const;
    Matrix inverted() const;
};

/// The axis-aligned box round points and transformed rectangles (of either rectangle type).
template <class R>
struct BoundsOf {
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    void add(Point p) {
        if (!any) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            any = true;
            return;
        }
        x0 = p.x < x0 ? p.x : x0;
        y0 = p.y < y0 ? p.y : y0;
        x1 = p.x > x1 ? p.x : x1;
        y1 = p.y > y1 ? p.y : y1;
    }
    void add(const Matrix& m, const R& r) {
        add(m.apply({r.x, r.y}));
        add(m.apply({r.x + r.width, r.y}));
        add(m.apply({r.x, r.y + r.height}));
        add(m.apply({r.x + r.width, r.y + r.height}));
    }
    R rect() const { return any ? R{x0, y0, x1 - x0, y1 - y0} : R{}; }
};

using ListenerId = uint64_t;

/// A filter as the runtime describes it: a drop shadow (the default), a glow (a shadow that is
/// not moved away) or a blur of the object itself. Angle in degrees, quality 1 = lowest.
struct Filter {
    enum class Kind : uint8_t { DropShadow, Glow, Blur };
    Kind kind = Kind::DropShadow;
    float distance = 4, angle = 45;
    uint32_t color = 0;
    float alpha = 1, blurX = 4, blurY = 4, strength = 1;
    int quality = 1;
    static Filter glow(uint32_t color, float alpha = 1, float blurX = 6, float blurY = 6, float strength = 2);
    static Filter blur(float blurX = 4, float blurY = 4);
};
using DropShadow = Filter;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    /// Every object gets a name of its own at birth ("instance" and a process-wide number).
    DisplayObject();
    virtual ~DisplayObject();
    std::string name;
    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;  // degrees
    float alpha = 1;
    bool visible = true;
    bool mouseEnabled = true;
    std::vector<Filter> filters;

    Container* parent() const { return parent_; }
    Matrix localMatrix() const;
    Matrix globalMatrix() const;
    Point globalToLocal(Point stage) const;
    Point localToGlobal(Point local) const;
    /// Whether a stage point lies on this object's own content (children aside).
    virtual bool hitsLocal(Point local) const;
    /// Containers answer for their children too.
    virtual bool isContainer() const { return false; }
    /// The object's own bounds in its own space (width and height before scaling).
    virtual float contentWidth() const { return 0; }
    virtual float contentHeight() const { return 0; }
    /// Own content and children, in the object's own space.
    virtual Rect localBounds() const;
    /// The same in the parent's space (after position, scale and rotation).
    Rect bounds() const;
    float width() const { return bounds().width; }
    float height() const { return bounds().height; }
    /// Scales so that the object is that wide (high) in its parent; nothing when it has no size.
    void setWidth(float w);
    void setHeight(float h);

    ListenerId addListener(PointerEventType type, std::function<void(PointerEvent&)> fn);
    void removeListener(ListenerId id);
    bool hasListener(PointerEventType type) const;
    size_t listenerCount() const { return listeners_.size(); }
    void dispatch(PointerEvent& e);
    /// Detaches from the parent, if any.
    void removeFromParent();

protected:
    friend class Container;
    Container* parent_ = nullptr;

private:
    struct Listener {
        ListenerId id;
        PointerEventType type;
        std::function<void(PointerEvent&)> fn;
    };
    std::vector<Listener> listeners_;
};

class Container : public DisplayObject {
public:
    ~Container() override;
    bool isContainer() const override { return true; }
    void addChild(std::shared_ptr<DisplayObject> child);
    void addChildAt(std::shared_ptr<DisplayObject> child, size_t index);
    void removeChild(DisplayObject* child);
    void removeChildren();
    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
    size_t numChildren() const { return children_.size(); }
    size_t indexOf(const DisplayObject* child) const;
    /// Whether children take pointer input.
    bool mouseChildren = true;
    /// When set, children are seen and hit only inside this rectangle of the container's own
    /// space (a scrolled list shows and takes input only within its frame).
    std::optional<Rect> scrollRect;
    /// The topmost object under a stage point, or null.
    DisplayObject* hitTest(Point stage);
    /// The same for a point given in this container's parent's space.
    DisplayObject* hitTestFromParent(Point inParent);
    Rect localBounds() const override;

private:
    std::vector<std::shared_ptr<DisplayObject>> children_;
};

/// A container with a hand cursor option (button mode).
class Sprite : public Container {
public:
    bool buttonMode = false;
    bool useHandCursor = true;
};

/// Vector drawing: filled rectangles, rounded rectangles, ellipses and polygons, each with an
/// optional outline, and open strokes (lines and paths) that do not scale with the object.
class Shape : public DisplayObject {
public:
    struct Fill {
        enum Kind : uint8_t { Rect, RoundRect, Ellipse, Polygon, Stroke } kind = Rect;
        float x = 0, y = 0, w = 0, h = 0, radius = 0;  // for polygons and strokes: their box
        uint32_t color = 0;
        float alpha = 1;
        float lineWidth = 0;  // outline (fills) or stroke thickness; 0: no outline
        uint32_t lineColor = 0;
        float lineAlpha = 1;
        std::vector<Point> points;  // polygons and strokes
    };
    void beginFill(uint32_t color, float alpha = 1);
    /// Outlines of the fills that follow (thickness 0: none); also the pen of strokes.
    void lineStyle(float thickness, uint32_t color = 0, float alpha = 1);
    void drawRect(float x, float y, float w, float h);
    void drawRoundRect(float x, float y, float w, float h, float ellipse);
    void drawEllipse(float x, float y, float w, float h);
    void drawPolygon(const std::vector<Point>& points);
    void drawPolyline(const std::vector<Point>& points);
    void clear();
    const std::vector<Fill>& fills() const { return fills_; }
    bool hitsLocal(Point local) const override;
    float contentWidth() const override;
    float contentHeight() const override;
    Rect localBounds() const override;

private:
    Fill make(Fill::Kind kind, float x, float y, float w, float h) const;
    uint32_t color_ = 0;
    float fillAlpha_ = 1;
    float lineWidth_ = 0;
    uint32_t lineColor_ = 0;
    float lineAlpha_ = 1;
    std::vector<Fill> fills_;
};

/// A text field: the text, its box and its format. Layout and drawing come from the text engine.
class TextField : public DisplayObject {
public:
    std::string text;
    float width = 100, height = 100;
    std::string font = "_sans";
    float size = 12;
    uint32_t color = 0;
    bool bold = false;
    std::string align = "left";
    bool multiline = false;
    bool wordWrap = false;
    bool selectable = true;
    bool input = false;  // editable
    bool password = false;
    int maxChars = 0;    // 0: no limit
    std::string refusedChars;  // characters that typing never inserts
    bool background = false;   // the box filled with backgroundColor under the text
    uint32_t backgroundColor = 0xFFFFFF;
    bool differenceBlend = false;  // drawn with the difference blend (readable on any backdrop)
    bool hitsLocal(Point local) const override;
    float contentWidth() const override { return width; }
    float contentHeight() const override { return height; }
};

}  // namespace zvp
