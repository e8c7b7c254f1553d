#pragma once
// The classic display list: a tree of display objects on a stage, in stage pixels, that takes
// pointer input by hit-testing (topmost first) and sends it to listeners as events that bubble
// from the target up to the stage.
#include <cstdint>
#include <functional>
#include <memory>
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

using ListenerId = uint64_t;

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

/// Vector drawing: filled rectangles, rounded rectangles and ellipses.
class Shape : public DisplayObject {
public:
    struct Fill {
        enum Kind : uint8_t { Rect, RoundRect, Ellipse } kind = Rect;
        float x = 0, y = 0, w = 0, h = 0, radius = 0;
        uint32_t color = 0;
        float alpha = 1;
    };
    void beginFill(uint32_t color, float alpha = 1);
    void drawRect(float x, float y, float w, float h);
    void drawRoundRect(float x, float y, float w, float h, float ellipse);
    void drawEllipse(float x, float y, float w, float h);
    void clear();
    const std::vector<Fill>& fills() const { return fills_; }
    bool hitsLocal(Point local) const override;
    float contentWidth() const override;
    float contentHeight() const override;

private:
    uint32_t color_ = 0;
    float fillAlpha_ = 1;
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
