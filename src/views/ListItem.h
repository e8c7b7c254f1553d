#pragma once
// Base of the rows of a ScrollableView: it owns the row's invisible hit rectangle (on the view's
// classic scrolled container) and reports a click, or the end of a touch, on it to the view.
// Subclasses build their pictures and texts on the view's GPU scrolled container, among them the
// text node "label" that this base places, and end their `setup` by calling this one.
#include <cstdint>

#include "zelvane/core/Value.h"
#include "zelvane/zvElement.h"

class ScrollableView;

class ListItem : public zvElement {
    ZV_CLASS(ListItem, zvElement)
public:
    int32_t id() const { return _id; }
    /// The view the row belongs to (its creator), or null.
    ScrollableView* view() const;

    virtual ListItem* setup(int32_t id, const zv::Value& item);
    virtual void refreshTransform();
    virtual void clear() {}
    virtual void onClick(zvObject* clickable, const zv::Value& event);
    virtual void onTouchEnd(zvObject* touchable, const zv::Value& event);
    /// Shows or hides the row's pictures and input while it lies inside or outside the frame.
    virtual void setShown(bool shown);
    bool isShown() const { return shown_; }

protected:
    /// The view's row height and frame width (0 without a view).
    double rowHeight() const;
    double frameWidth() const;
    /// Whether a touch event comes from the primary touch point.
    static bool primaryTouch(const zv::Value& event);

    int32_t _id = 0;
    /// Options of the row's text nodes (left-aligned from creation).
    zv::Record setting{{"hAlign", "left"}};

private:
    bool shown_ = true;
    double hitWidth_ = -1, hitHeight_ = -1;  // the size the hit rectangle was drawn at
};
