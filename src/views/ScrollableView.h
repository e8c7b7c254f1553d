#pragma once
// A vertical list of equal-height rows inside a clipped frame: dragged, thrown and wheeled by a
// kinetic scroller, with a thin scroll bar at the frame's right edge, and a pick callback that
// names a method of the list's owner. Each row has its pictures on the GPU side and its hit
// rectangle on the classic side; both sit in containers that the scroll offset moves together, and
// both are cut to the frame, so a row scrolled out of the frame can neither be seen nor clicked.
//
// Rows are only appended (`addCustomRow`, `autoFill`) or all removed (`clearList`), so a row's
// index always equals its place in `listVector`. Adding a row lays out only that row.
//
// Drawing: the scrolled GPU container holds `kRowLayers` layers, lowest first; rows put each kind
// of picture into its own layer (bands, rules, texts, marks), so that the same kind of every row is
// drawn in one run and the list costs a few draw calls whatever its length. Rows scrolled wholly
// out of the frame are hidden (`ListItem::setShown`); only rows that cross the frame's edges change.
#include <string>
#include <vector>

#include "zelvane/core/Value.h"
#include "zelvane/zvElement.h"

class ListItem;
class tnSceneNode;
class zvScroller;

class ScrollableView : public zvElement {
    ZV_CLASS(ScrollableView, zvElement)
public:
    struct Frame {
        double x = 0, y = 0, width = 0, height = 0;
    };

    /// Scroll offset in design units: 0 shows the first row at the top, negative scrolls up.
    double virtualScroll = 0;
    /// Rows x itemHeight.
    double listHeight = 0;
    /// Height of every row; corrected for the stage height once at creation. An owner may set its
    /// own before it adds rows.
    double itemHeight = 22;
    Frame listFrame;
    int32_t listX = 0, listY = 0;
    const zv::ClassInfo* itemClass = nullptr;
    std::string callback;
    std::vector<ListItem*> listVector;

    void onCreate();
    void onPreRelease();

    /// Called once on an empty view: keeps the frame, place, row class and callback name, and
    /// adds one row per item of the list (when one is given).
    ScrollableView* ConfigureScrollView(const zv::Value& items, const zv::ClassInfo* rowClass, int32_t x, int32_t y,
                                        const Frame& frame, const std::string& callbackName = "");
    /// Puts the GPU part under `gpu` and the input part under `input` (the scroll bar stays).
    ScrollableView* setParentTransform(tnSceneNode* gpu, tnSceneNode* input);
    void updateFrame(double x, double y, const Frame& frame);
    /// Appends one row of that class set up with the item; the row is returned (null when the class
    /// makes no row).
    ListItem* addCustomRow(const zv::ClassInfo* rowClass, const zv::Value& item);
    /// Appends blank rows (item "") until the list holds n rows.
    void autoFill(const zv::ClassInfo* rowClass, int32_t n = 0);
    /// Clears and releases every row; the scroll offset stays.
    void clearList();
    /// Reports row `index` (or none, for -1) to the owner's callback method.
    void itemSelected(int32_t index);
    /// Lays the whole list out: frame, clip, scroll range, bar, then every row.
    void refreshTransform();
    void refreshScroll(double fraction);

    double scrollY() const { return virtualScroll; }
    void setScrollY(double v);
    const Frame& frame() const { return listFrame; }
    tnSceneNode* scrollTransform() const;
    static constexpr int kRowLayers = 4;
    /// A drawing layer of the rows inside the scrolled container (0 lowest); the container itself
    /// for a depth outside the layers.
    tnSceneNode* rowLayer(int depth) const;
    /// The rows [first, last) that show in the frame.
    size_t firstShown() const { return shownFrom_; }
    size_t lastShown() const { return shownTo_; }
    tnSceneNode* iscrollTransform() const;
    zvScroller* scroller() const;
    /// The row at an index, or null.
    ListItem* row(size_t i) const { return i < listVector.size() ? listVector[i] : nullptr; }

    static Frame frameOf(const zv::Value& v);
    static zv::Value frameValue(const Frame& f);

private:
    ListItem* makeRow(const zv::ClassInfo* rowClass, const zv::Value& item);
    /// Everything of a layout but the rows.
    void layoutFrame();
    void placeBar(double y, double height);
    /// Shows the rows inside the frame and hides the others, touching only rows that change.
    void cull(bool all = false);
    size_t shownFrom_ = 0, shownTo_ = 0;
};
